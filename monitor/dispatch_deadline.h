// How long a dispatch may take, whatever the printer: a printer that never answers must neither
// hold the monitor nor keep the program from ending.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "monitor/dispatch_wait.h"
#include "monitor/platform.h"

namespace kalvero {

// The end of one dispatch's time: `timeout` from its start, cut to `endGrace` from the moment the
// program is first seen to be asked to end.
class DispatchDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  DispatchDeadline(const UiThread& ui, std::chrono::milliseconds timeout,
                   std::chrono::milliseconds endGrace)
      : ui_(ui), timeout_(timeout), endGrace_(endGrace), end_(Clock::now() + timeout) {}

  // What is left, zero once passed.
  std::chrono::milliseconds Remaining() {
    const Clock::time_point now = Clock::now();
    if (!endSeen_ && ui_.Terminated()) {
      endSeen_ = true;
      end_ = std::min(end_, now + endGrace_);
    }
    if (now >= end_) return std::chrono::milliseconds::zero();
    // Rounded up: a deadline a fraction of a millisecond away has not passed.
    return std::chrono::ceil<std::chrono::milliseconds>(end_ - now);
  }
  bool Passed() { return Remaining() == std::chrono::milliseconds::zero(); }
  // The next wait: one slice, or what is left when that is less.
  std::chrono::milliseconds NextSlice() { return std::min(Remaining(), kEventSlice); }

  // Why the dispatch was given up, naming what did not answer ("a porta COM3").
  std::string GiveUpReason(std::string_view subject) const {
    if (endSeen_) {
      return std::string(subject) + " não terminou em " + Seconds(endGrace_) +
             " depois do pedido para sair";
    }
    return std::string(subject) + " não respondeu em " + Seconds(timeout_);
  }

  static std::string Seconds(std::chrono::milliseconds duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) +
           " s";
  }

 private:
  const UiThread& ui_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds endGrace_;
  Clock::time_point end_;
  bool endSeen_ = false;
};

}  // namespace kalvero

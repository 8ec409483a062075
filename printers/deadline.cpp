#include "printers/deadline.h"

#include <algorithm>

namespace kalvero {

namespace {
constexpr char kAfterEndRequest[] = " depois do pedido para sair";
constexpr char kNotFinished[] = " não terminou em ";
}  // namespace

std::string DurationText(std::chrono::milliseconds duration) {
  if (duration < std::chrono::seconds(1)) return std::to_string(duration.count()) + " ms";
  return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(duration).count()) + " s";
}

Deadline::Deadline(std::chrono::milliseconds timeout, std::chrono::milliseconds endGrace)
    : timeout_(timeout), endGrace_(endGrace), end_(Clock::now() + timeout) {}

void Deadline::RequestEnd() {
  const Clock::time_point now = Clock::now();
  const std::lock_guard lock(mutex_);
  if (endRequested_) return;
  endRequested_ = true;
  end_ = std::min(end_, now + endGrace_);
}

bool Deadline::EndRequested() const {
  const std::lock_guard lock(mutex_);
  return endRequested_;
}

Deadline::Clock::time_point Deadline::At() const {
  const std::lock_guard lock(mutex_);
  return end_;
}

std::chrono::milliseconds Deadline::Remaining() const {
  const Clock::time_point end = At();
  const Clock::time_point now = Clock::now();
  if (now >= end) return std::chrono::milliseconds::zero();
  return std::chrono::ceil<std::chrono::milliseconds>(end - now);
}

std::string Deadline::Late() const {
  if (EndRequested()) return "em " + DurationText(endGrace_) + kAfterEndRequest;
  return "em " + DurationText(timeout_);
}

std::string Deadline::GiveUpReason(std::string_view subject, std::string_view timedOut) const {
  if (EndRequested()) {
    return std::string(subject) + kNotFinished + DurationText(endGrace_) + kAfterEndRequest;
  }
  return std::string(subject) + " " + std::string(timedOut) + " em " + DurationText(timeout_);
}

}  // namespace kalvero

// A stop, as the Win32 waits of a dispatch take it beside what they wait for (a process, a
// printer job's next look).
//
// The request is looked at in short steps, never heard through a std::stop_callback: with
// MinGW's libstdc++ 12 a stop_callback destroyed while the requesting thread still runs it waits
// on a semaphore whose wake-up can be lost (the atomic wait's condition-variable fallback), and
// the waiting thread then never returns. A dispatch stopped that way never ended its copy
// process, which printed on after the program had gone.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <utility>

#include "support/stop_wait.h"

namespace kalvero {

// How often a wait looks at the stop: what a stop waits for at most, besides.
inline constexpr DWORD kStopLookMs = 5;

class StopRequest {
 public:
  explicit StopRequest(std::stop_token stop) : stop_(std::move(stop)) {}

  bool Requested() const { return stop_.stop_requested(); }
  // Holds the calling thread for `wait`, or until the stop is requested.
  void Wait(std::chrono::milliseconds wait) const { WaitUnlessStopped(wait, stop_); }

 private:
  std::stop_token stop_;
};

// Waits at most `wait` milliseconds for `handle` or the stop: WAIT_OBJECT_0 when `handle` is
// signalled (also when the stop came as well), WAIT_OBJECT_0 + 1 for the stop, WAIT_TIMEOUT or
// WAIT_FAILED otherwise.
inline DWORD WaitForHandleOrStop(HANDLE handle, const StopRequest& stop, DWORD wait) {
  const ULONGLONG until = GetTickCount64() + wait;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD step =
        now >= until ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(until - now, kStopLookMs));
    const DWORD result = WaitForSingleObject(handle, step);
    if (result != WAIT_TIMEOUT) return result;
    if (stop.Requested()) return WAIT_OBJECT_0 + 1;
    if (step == 0) return WAIT_TIMEOUT;
  }
}

}  // namespace kalvero

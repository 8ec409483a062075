// A Win32 event set once a stop is requested, so a wait for a process or a job can take the stop
// beside what it waits for and answer it at once.
#pragma once

#include <windows.h>

#include <optional>
#include <stop_token>

#include "support/handle_win.h"

namespace kalvero {

class StopEvent {
 public:
  explicit StopEvent(const std::stop_token& stop)
      : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (event_) callback_.emplace(stop, Setter{event_.get()});
  }
  StopEvent(const StopEvent&) = delete;
  StopEvent& operator=(const StopEvent&) = delete;

  // Null when the system had no event to give: the waits then only end with their time slice.
  HANDLE get() const { return event_.get(); }

 private:
  struct Setter {
    HANDLE event;
    void operator()() const noexcept { SetEvent(event); }
  };

  Handle event_;
  // Gone before the event it sets.
  std::optional<std::stop_callback<Setter>> callback_;
};

// Waits at most `wait` for `handle` or the stop: WAIT_OBJECT_0 when `handle` is signalled,
// WAIT_OBJECT_0 + 1 for the stop, WAIT_TIMEOUT or WAIT_FAILED otherwise.
inline DWORD WaitForHandleOrStop(HANDLE handle, const StopEvent& stop, DWORD wait) {
  const HANDLE handles[] = {handle, stop.get()};
  return WaitForMultipleObjects(stop.get() ? 2 : 1, handles, FALSE, wait);
}

}  // namespace kalvero

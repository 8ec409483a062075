// The event loop and the timer as the portable code sees them. Both shells (Win32 and any other)
// implement these; the label monitor and the program layer use them without knowing which.
#pragma once

#include <chrono>

namespace kalvero {

// The user-interface thread's event loop.
class UiThread {
 public:
  virtual ~UiThread() = default;
  // Handles the window events that wait in the thread's queue until it is empty. A request to end
  // the program met here only marks the loop as terminated.
  virtual void ProcessMessages() = 0;
  // True once the program has been asked to end.
  virtual bool Terminated() const = 0;
  // Holds the calling (user-interface) thread; the window does not react meanwhile.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

// The event loop as the program's controller needs it: it also takes the request to end.
class ProgramLoop : public UiThread {
 public:
  // Asks the program to end: the loop stops when control next returns to it, so a handler under
  // way (a tick inside one of its status changes) finishes first.
  virtual void Terminate() = 0;
};

// The monitor's window timer.
class MonitorTimer {
 public:
  virtual ~MonitorTimer() = default;
  // Switching on starts a fresh count of the full interval (a running timer keeps its count);
  // switching off cancels the count. Throws std::runtime_error when no timer can be had.
  virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace kalvero

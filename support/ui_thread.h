// The event loop and the timer as the portable code sees them. Both shells (Win32 and Qt)
// implement these; the label monitor and the program layer use them without knowing which.
#pragma once

#include <chrono>
#include <functional>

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
  // Runs `task` on the user-interface thread, from its event loop, after the tasks posted before
  // it. May be called from any thread and returns at once; what the task throws is the
  // receiver's to report.
  virtual void Post(std::function<void()> task) = 0;
};

// The event loop as the program's controller needs it: it also takes the request to end.
class ProgramLoop : public UiThread {
 public:
  // Asks the program to end: the loop stops when control next returns to it, so a handler under
  // way finishes first.
  virtual void Terminate() = 0;
  // On the user-interface thread: runs the tasks posted so far, and those they post, now; the
  // program's end runs what its workers left there.
  virtual void RunPosted() = 0;
};

// The monitor's window timer. Belongs to the user-interface thread: the program switches it there.
class MonitorTimer {
 public:
  virtual ~MonitorTimer() = default;
  // Switching on starts a fresh count of the full interval (a running timer keeps its count);
  // switching off cancels the count. Throws std::runtime_error when no timer can be had.
  virtual void SetEnabled(bool enabled) = 0;
};

}  // namespace kalvero

// The Qt event loop and the monitor timer behind the portable interfaces of support/ui_thread.h.
#pragma once

#include <signal.h>

#include <QSocketNotifier>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <optional>

#include "support/fd_posix.h"
#include "support/ui_thread.h"

namespace kalvero {

// The application's event loop. Runs on the user-interface thread.
class QtProgramLoop final : public ProgramLoop {
 public:
  // Handles every event waiting now (posted ones included) and returns.
  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  // A queued call on the application object: it runs from whichever Qt event loop the
  // user-interface thread runs (the program's, a dialog's, a menu's). Without an application
  // object the task is dropped.
  void Post(std::function<void()> task) override;
  // Marks the loop as ended and leaves every running Qt event loop (a modal dialog's too) once
  // control returns to it. Before Run it only marks: Run then returns at once.
  void Terminate() override;
  // The queued calls on the application object, delivered now.
  void RunPosted() override;

  // Runs the events until Terminate; returns the exit code.
  int Run();

 private:
  bool terminated_ = false;
};

// The monitor's timer: a QTimer on the user-interface thread.
class QtMonitorTimer final : public MonitorTimer {
 public:
  QtMonitorTimer(std::chrono::milliseconds interval, std::function<void()> onTick);
  // On: starts the count when the timer is off (a running timer keeps its count). Off: stops.
  void SetEnabled(bool enabled) override;
  bool Enabled() const { return timer_.isActive(); }
  std::chrono::milliseconds Interval() const { return timer_.intervalAsDuration(); }

 private:
  QTimer timer_;
};

// The signals with which the system asks a program to end: SIGTERM (the desktop's logout,
// systemctl stop, kill), SIGHUP (the terminal or the session went), SIGINT (Ctrl+C).
inline constexpr std::array<int, 3> kEndSignals{SIGTERM, SIGHUP, SIGINT};

// Turns kEndSignals into a call on the user-interface thread, the same request to end as "Sair":
// a label being printed gets its grace and is filed before the program ends, where the default
// action would end the process in the middle of the copy. The handler only writes a byte into a
// pipe (async-signal-safe); a socket notifier reads it in the event loop, which also runs while a
// pass waits for the printer. One per process at a time; the handlers it replaced come back when
// it goes.
class QtEndSignals {
 public:
  // `onEndRequested` runs on the user-interface thread, in the event loop; what it throws is
  // shown in the error box.
  explicit QtEndSignals(std::function<void()> onEndRequested);
  ~QtEndSignals();
  QtEndSignals(const QtEndSignals&) = delete;
  QtEndSignals& operator=(const QtEndSignals&) = delete;

 private:
  void Received();

  std::function<void()> onEndRequested_;
  FileDescriptor readEnd_;
  FileDescriptor writeEnd_;
  std::optional<QSocketNotifier> notifier_;
  std::array<struct sigaction, kEndSignals.size()> previous_{};
  int previousWriteEnd_ = -1;
};

}  // namespace kalvero

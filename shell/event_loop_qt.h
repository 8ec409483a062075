// The Qt event loop and the monitor timer behind the portable interfaces of support/ui_thread.h.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

#include "support/ui_thread.h"

namespace kalvero {

// The application's event loop. Runs on the user-interface thread.
class QtProgramLoop final : public ProgramLoop {
 public:
  // Handles every event waiting now (posted ones included) and returns.
  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  // Holds the thread as Sleep does on Windows: nothing is painted or clicked meanwhile.
  void Sleep(std::chrono::milliseconds duration) override;
  // Marks the loop as ended and leaves every running Qt event loop (a modal dialog's too) once
  // control returns to it. Before Run it only marks: Run then returns at once.
  void Terminate() override;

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

}  // namespace kalvero

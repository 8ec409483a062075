// The monitor cycle: each tick of the monitor timer runs one pass of the label job, framed by the
// statuses "Monitorando" and "Dormindo".
#pragma once

#include <chrono>

#include "monitor/label_job.h"
#include "monitor/status.h"

namespace kalvero {

// Ten seconds between the end of one pass and the start of the next.
inline constexpr std::chrono::milliseconds kMonitorInterval{10000};

class MonitorCycle {
 public:
  MonitorCycle(MonitorTimer& timer, UiThread& ui, StatusIndicator& status, LabelJob& job)
      : timer_(timer), ui_(ui), status_(status), job_(job) {}

  // The tick's pass, run on the pass's worker. The timer is switched through tasks posted to the
  // window's thread, whose errors are reported there. An error of the pass is raised again once
  // the timer was asked to run again and the closing status was shown.
  void TimerMonitorArgoxTimer();

 private:
  MonitorTimer& timer_;
  UiThread& ui_;
  StatusIndicator& status_;
  LabelJob& job_;
};

}  // namespace kalvero

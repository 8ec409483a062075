// The monitor cycle: each tick of the monitor timer runs one pass of the label job, framed by the
// statuses "Monitorando" and "Dormindo".
#pragma once

#include <chrono>

#include "monitor/label_job.h"
#include "monitor/platform.h"
#include "monitor/status.h"

namespace kalvero {

// Ten seconds between the end of one pass and the start of the next.
inline constexpr std::chrono::milliseconds kMonitorInterval{10000};

class MonitorCycle {
 public:
  MonitorCycle(MonitorTimer& timer, StatusIndicator& status, LabelJob& job)
      : timer_(timer), status_(status), job_(job) {}

  // The tick handler. An error of the pass is raised again once the timer runs again and the
  // closing status was shown; an error switching the timer on replaces it.
  void TimerMonitorArgoxTimer();

 private:
  MonitorTimer& timer_;
  StatusIndicator& status_;
  LabelJob& job_;
};

}  // namespace kalvero

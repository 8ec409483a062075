// The monitor cycle: each tick of the monitor timer runs one pass of the label job, framed by the
// statuses "Monitorando" and "Dormindo".
#pragma once

#include <chrono>
#include <functional>

#include "monitor/label_job.h"
#include "monitor/pass_request.h"
#include "monitor/status.h"

namespace kalvero {

// Ten seconds between the end of one pass and the start of the next.
inline constexpr std::chrono::milliseconds kMonitorInterval{10000};

class MonitorCycle {
 public:
  MonitorCycle(StatusIndicator& status, LabelJob& job) : status_(status), job_(job) {}

  // The tick's pass over `request`, run on the pass's worker. The request is the one in force when
  // the pass was asked for (its dispatcher null: no printer chosen yet, a label met is not sent): a
  // printer chosen meanwhile takes over from the next pass, so a label is never handed to two
  // printers. `jobEnded` is called once the job is over, failed or not, before the closing status:
  // the owner of the monitor timer switches it on there, so the interval counts from the pass's
  // end. An error of `jobEnded` skips the closing status; an error of the pass is raised again once
  // the closing status was shown.
  void TimerMonitorArgoxTimer(const PassRequest& request, const std::function<void()>& jobEnded);

 private:
  StatusIndicator& status_;
  LabelJob& job_;
};

}  // namespace kalvero

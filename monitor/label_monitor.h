// The label monitor's objects, built in one place: the status indicator, the label job and the
// monitor cycle, wired to each other and to the shell's view and loop. A pass is the cycle's
// (MonitorCycle::TimerMonitorArgoxTimer): it runs on the pass's worker thread, one at a time, each
// given its request; the window's thread only reaches it through tasks the monitor posts.
#pragma once

#include <chrono>

#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/pass_side.h"
#include "monitor/status.h"

namespace kalvero {

// What the shell gives the monitor.
struct LabelMonitorParts {
  StatusView& statusView;
  // The window's thread as the worker sees it: what it shows, and its pauses.
  PassSide& passSide;
  std::chrono::milliseconds statusPause = kStatusPause;
};

class LabelMonitor {
 public:
  explicit LabelMonitor(LabelMonitorParts parts);
  LabelMonitor(const LabelMonitor&) = delete;
  LabelMonitor& operator=(const LabelMonitor&) = delete;

  StatusIndicator& Situacao() { return situacao_; }
  MonitorCycle& Ciclo() { return ciclo_; }
  LabelJob& Job() { return job_; }

 private:
  StatusIndicator situacao_;
  LabelJob job_;
  MonitorCycle ciclo_;
};

}  // namespace kalvero

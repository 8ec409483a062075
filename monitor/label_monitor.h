// The label monitor's objects, built in one place: the status indicator, the label job and the
// monitor cycle, wired to each other and to the shell's view and loop. Its passes run on the
// pass's worker thread, one at a time, each given its request; the window's thread only reaches
// it through tasks the monitor posts.
#pragma once

#include <chrono>
#include <functional>

#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/pass_request.h"
#include "monitor/pass_side.h"
#include "monitor/status.h"
#include "printers/dispatcher.h"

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

  // The monitor timer's tick: one pass of the cycle over `request` (its dispatcher null: no
  // printer chosen yet; a label met is not sent), `jobEnded` called before the closing status.
  // Runs on the pass's worker. The request is the one in force when the pass was asked for: a
  // printer chosen meanwhile takes over from the next pass, so a label is never handed to two
  // printers.
  void RunPass(const PassRequest& request, const std::function<void()>& jobEnded);

 private:
  StatusIndicator situacao_;
  LabelJob job_;
  MonitorCycle ciclo_;
};

}  // namespace kalvero

// The label monitor's objects, built in one place: the status indicator, the dispatcher, the label
// job and the monitor cycle, wired to each other and to the shell's view, loop and timer.
#pragma once

#include <chrono>
#include <memory>

#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/platform.h"
#include "monitor/status.h"

namespace kalvero {

// What the shell gives the monitor.
struct LabelMonitorParts {
  StatusView& statusView;
  UiThread& uiThread;
  MonitorTimer& timer;
  // The printer target; owned by the monitor from now on.
  std::unique_ptr<Dispatcher> dispatcher;
  // The monitored folder, read anew at every pass.
  FolderSource folderSource;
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
  std::unique_ptr<Dispatcher> dispatcher_;
  StatusIndicator situacao_;
  LabelJob job_;
  MonitorCycle ciclo_;
};

}  // namespace kalvero

// The label monitor's objects, built in one place: the status indicator, the dispatcher, the label
// job and the monitor cycle, wired to each other and to the shell's view, loop and timer.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/platform.h"
#include "monitor/status.h"

namespace kalvero {

// Why a label is not sent while no printer has been chosen yet (before the settings are read).
inline constexpr char kReasonNoPrinterYet[] = "nenhuma impressora foi escolhida ainda";

// What the shell gives the monitor.
struct LabelMonitorParts {
  StatusView& statusView;
  UiThread& uiThread;
  MonitorTimer& timer;
  // The printer target; owned by the monitor from now on. Null: none yet (ReplaceDispatcher
  // gives one); a label met meanwhile is not sent.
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

  // The monitor timer's tick: one pass of the cycle. A pass lets window events run (status
  // changes, the wait for the printer), so a tick or a new printer may arrive inside it.
  void RunPass();
  // The printer for the labels from now on. While a pass runs it keeps the dispatcher it started
  // with (which may be waiting for its printer at this moment): the new one takes over once that
  // pass has ended, so a label is never handed to two printers and a dispatcher is never
  // destroyed while in use.
  void ReplaceDispatcher(std::unique_ptr<Dispatcher> next);

 private:
  // What the label job holds: the dispatcher in force.
  class CurrentDispatcher final : public Dispatcher {
   public:
    DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                            const Deadline& deadline) override;
    std::string Subject() const override;
    std::unique_ptr<Dispatcher> inner;
  };

  CurrentDispatcher dispatcher_;
  // Waiting for the pass in progress to end.
  std::unique_ptr<Dispatcher> next_;
  int passesRunning_ = 0;
  StatusIndicator situacao_;
  LabelJob job_;
  MonitorCycle ciclo_;
};

}  // namespace kalvero

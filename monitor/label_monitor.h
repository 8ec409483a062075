// The label monitor's objects, built in one place: the status indicator, the dispatcher, the label
// job and the monitor cycle, wired to each other and to the shell's view, loop and timer. Its
// passes run on the pass's worker thread, one at a time; the window's thread only reaches it
// through tasks the monitor posts.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "monitor/label_job.h"
#include "monitor/monitor_cycle.h"
#include "monitor/status.h"
#include "printers/dispatcher.h"

namespace kalvero {

// Why a label is not sent while no printer has been chosen yet (before the settings are read).
inline constexpr char kReasonNoPrinterYet[] = "nenhuma impressora foi escolhida ainda";

// What the shell gives the monitor.
struct LabelMonitorParts {
  StatusView& statusView;
  // The window's thread as the worker sees it: posts and pauses.
  UiThread& uiThread;
  MonitorTimer& timer;
  // The monitored folder, read anew at every pass (on the worker).
  FolderSource folderSource;
  // The printer's text for the labels the passes report (on the worker).
  PrinterTextSource printerText = {};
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

  // The monitor timer's tick: one pass of the cycle, its labels sent to `dispatcher` (null: no
  // printer chosen yet; a label met is not sent). Runs on the pass's worker. The dispatcher is
  // the one in force when the pass was asked for: a printer chosen meanwhile takes over from the
  // next pass, so a label is never handed to two printers and a dispatcher in use is kept alive
  // by the pass that uses it.
  void RunPass(std::shared_ptr<Dispatcher> dispatcher);

 private:
  // What the label job holds: the pass's dispatcher.
  class CurrentDispatcher final : public Dispatcher {
   public:
    DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                            const Deadline& deadline) override;
    std::string Subject() const override;
    std::shared_ptr<Dispatcher> inner;
  };

  CurrentDispatcher dispatcher_;
  StatusIndicator situacao_;
  LabelJob job_;
  MonitorCycle ciclo_;
};

}  // namespace kalvero

#include "monitor/label_monitor.h"

#include <utility>

namespace kalvero {

DispatchResult LabelMonitor::CurrentDispatcher::Dispatch(const std::filesystem::path& file,
                                                         std::stop_token stop,
                                                         const Deadline& deadline) {
  if (!inner) return {DispatchOutcome::NotStarted, kReasonNoPrinterYet};
  return inner->Dispatch(file, std::move(stop), deadline);
}

std::string LabelMonitor::CurrentDispatcher::Subject() const {
  return inner ? inner->Subject() : Dispatcher::Subject();
}

LabelMonitor::LabelMonitor(LabelMonitorParts parts)
    : situacao_(parts.statusView, parts.uiThread, parts.statusPause),
      job_(std::move(parts.folderSource), situacao_, dispatcher_),
      ciclo_(parts.timer, situacao_, job_) {
  dispatcher_.inner = std::move(parts.dispatcher);
}

void LabelMonitor::RunPass() {
  // Counted, not flagged: a tick that arrives inside a pass runs (and is skipped by the job)
  // inside it.
  struct PassScope {
    LabelMonitor& monitor;
    explicit PassScope(LabelMonitor& m) : monitor(m) { ++monitor.passesRunning_; }
    ~PassScope() {
      if (--monitor.passesRunning_ == 0 && monitor.next_) {
        monitor.dispatcher_.inner = std::move(monitor.next_);
      }
    }
  } scope(*this);
  ciclo_.TimerMonitorArgoxTimer();
}

void LabelMonitor::ReplaceDispatcher(std::unique_ptr<Dispatcher> next) {
  if (passesRunning_ > 0) {
    // A choice made twice during one pass: only the last counts.
    next_ = std::move(next);
    return;
  }
  dispatcher_.inner = std::move(next);
}

}  // namespace kalvero

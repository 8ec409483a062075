#include "monitor/label_monitor.h"

#include <utility>

namespace kalvero {

DispatchResult LabelMonitor::CurrentDispatcher::Dispatch(const std::filesystem::path& file,
                                                         std::stop_token stop,
                                                         const Deadline& deadline) {
  // Held by the call itself: a dispatch given up at its deadline may still run after its pass
  // has ended and a printer chosen meanwhile has replaced this one.
  const std::shared_ptr<Dispatcher> printer = inner;
  if (!printer) return {DispatchOutcome::NotStarted, kReasonNoPrinterYet};
  return printer->Dispatch(file, std::move(stop), deadline);
}

std::string LabelMonitor::CurrentDispatcher::Subject() const {
  return inner ? inner->Subject() : Dispatcher::Subject();
}

LabelMonitor::LabelMonitor(LabelMonitorParts parts)
    : situacao_(parts.statusView, parts.uiThread, parts.statusPause),
      job_(std::move(parts.folderSource), situacao_, dispatcher_),
      ciclo_(parts.timer, parts.uiThread, situacao_, job_) {
  job_.SetPrinterText(std::move(parts.printerText));
}

void LabelMonitor::RunPass(std::shared_ptr<Dispatcher> dispatcher) {
  struct PassScope {
    CurrentDispatcher& current;
    ~PassScope() { current.inner.reset(); }
  } scope{dispatcher_};
  dispatcher_.inner = std::move(dispatcher);
  ciclo_.TimerMonitorArgoxTimer();
}

}  // namespace kalvero

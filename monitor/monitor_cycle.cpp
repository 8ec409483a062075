#include "monitor/monitor_cycle.h"

#include <exception>

namespace kalvero {

void MonitorCycle::TimerMonitorArgoxTimer() {
  // No tick may start while this one runs, although its status changes let events run.
  timer_.SetEnabled(false);
  std::exception_ptr error;
  try {
    status_.AtualizarSituacao(sitMonitorando);
    job_.MonitorarPasta();
  } catch (...) {
    error = std::current_exception();
  }
  timer_.SetEnabled(true);
  status_.AtualizarSituacao(sitDormindo);
  if (error) std::rethrow_exception(error);
}

}  // namespace kalvero

#include "monitor/monitor_cycle.h"

#include <exception>

namespace kalvero {

void MonitorCycle::TimerMonitorArgoxTimer() {
  // The timer belongs to the window's thread. Off while the pass runs: the interval counts from
  // the pass's end.
  ui_.Post([&timer = timer_] { timer.SetEnabled(false); });
  std::exception_ptr error;
  try {
    status_.AtualizarSituacao(sitMonitorando);
    job_.MonitorarPasta();
  } catch (...) {
    error = std::current_exception();
  }
  ui_.Post([&timer = timer_] { timer.SetEnabled(true); });
  status_.AtualizarSituacao(sitDormindo);
  if (error) std::rethrow_exception(error);
}

}  // namespace kalvero

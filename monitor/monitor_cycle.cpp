#include "monitor/monitor_cycle.h"

#include <exception>

namespace kalvero {

void MonitorCycle::TimerMonitorArgoxTimer(const PassRequest& request,
                                          const std::function<void()>& jobEnded) {
  std::exception_ptr error;
  try {
    status_.AtualizarSituacao(sitMonitorando);
    job_.MonitorarPasta(request);
  } catch (...) {
    error = std::current_exception();
  }
  if (jobEnded) jobEnded();
  status_.AtualizarSituacao(sitDormindo);
  if (error) std::rethrow_exception(error);
}

}  // namespace kalvero

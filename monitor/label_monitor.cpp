#include "monitor/label_monitor.h"

namespace kalvero {

LabelMonitor::LabelMonitor(LabelMonitorParts parts)
    : situacao_(parts.statusView, parts.passSide, parts.statusPause),
      job_(situacao_),
      ciclo_(situacao_, job_) {}

}  // namespace kalvero

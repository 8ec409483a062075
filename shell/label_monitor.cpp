/*
 * Builds the parts in member order, because the job needs the dispatcher and indicator, and the
 * cycle the job.
 */
#include "shell/label_monitor.h"

#include <utility>

namespace kalvero {

LabelMonitor::LabelMonitor(LabelMonitorParts parts)
    : dispatcher_(std::move(parts.dispatcher)),
      situacao_(parts.statusView, parts.uiThread, parts.statusPause),
      job_(std::move(parts.folderSource), situacao_, *dispatcher_),
      ciclo_(parts.timer, situacao_, job_) {}

}  // namespace kalvero

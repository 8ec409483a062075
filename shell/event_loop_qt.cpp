#include "shell/event_loop_qt.h"

#include <QCoreApplication>

#include <thread>
#include <utility>

namespace kalvero {

namespace {
// The code the program ends with after a request to end: a normal end.
constexpr int kCodigoFimNormal = 0;
}  // namespace

void QtProgramLoop::ProcessMessages() {
  // Posted events included: a click queued before a status change is handled before its pause.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtProgramLoop::Sleep(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

void QtProgramLoop::Terminate() {
  terminated_ = true;
  QCoreApplication::exit(kCodigoFimNormal);
}

int QtProgramLoop::Run() {
  if (terminated_) return kCodigoFimNormal;
  return QCoreApplication::exec();
}

QtMonitorTimer::QtMonitorTimer(std::chrono::milliseconds interval, std::function<void()> onTick) {
  timer_.setInterval(interval);
  // The pace need not be exact to the millisecond: coarse timing lets the system batch wake-ups.
  timer_.setTimerType(Qt::CoarseTimer);
  QObject::connect(&timer_, &QTimer::timeout, std::move(onTick));
}

void QtMonitorTimer::SetEnabled(bool enabled) {
  if (!enabled) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start();
  }
}

}  // namespace kalvero

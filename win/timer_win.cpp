#include "win/timer_win.h"

#include <stdexcept>

namespace kalvero {

WindowTimer::~WindowTimer() {
  if (enabled_) KillTimer(owner_, id_);
}

void WindowTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    KillTimer(owner_, id_);
    return;
  }
  if (!SetTimer(owner_, id_, static_cast<UINT>(interval_.count()), nullptr)) {
    throw std::runtime_error(kNoTimerMessage);
  }
}

}  // namespace kalvero

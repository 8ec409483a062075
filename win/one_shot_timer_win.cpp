#include "win/one_shot_timer_win.h"

namespace kalvero {

namespace {
// The window is the timer's own, so one id is enough.
constexpr UINT_PTR kTimerId = 1;
}  // namespace

WindowOneShotTimer::WindowOneShotTimer(std::function<void()> onFire)
    : onFire_(std::move(onFire)), window_([this](UINT message, WPARAM, LPARAM) {
        if (message == WM_TIMER) OnTimer();
      }) {}

WindowOneShotTimer::~WindowOneShotTimer() {
  KillTimer(window_.Get(), kTimerId);
}

void WindowOneShotTimer::Start(std::chrono::milliseconds delay) {
  // USER_TIMER_MINIMUM: shorter delays are raised to it anyway.
  const auto milliseconds = std::max<long long>(delay.count(), USER_TIMER_MINIMUM);
  armed_ = SetTimer(window_.Get(), kTimerId, static_cast<UINT>(milliseconds), nullptr) != 0;
}

void WindowOneShotTimer::Cancel() {
  // A WM_TIMER already in the queue stays there; the flag makes it do nothing.
  armed_ = false;
  KillTimer(window_.Get(), kTimerId);
}

void WindowOneShotTimer::OnTimer() {
  KillTimer(window_.Get(), kTimerId);
  if (!armed_) return;
  armed_ = false;
  if (onFire_) onFire_();
}

}  // namespace kalvero

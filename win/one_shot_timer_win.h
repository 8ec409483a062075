// The pick-up's one-shot timer on Windows: a window timer on its own message-only window, killed
// when it fires.
#pragma once

#include <windows.h>

#include <functional>

#include "pickup/pickup.h"
#include "win/message_window_win.h"

namespace kalvero {

class WindowOneShotTimer final : public OneShotTimer {
 public:
  // `onFire` runs on the creating thread from its message loop; see MessageWindow::Handler for
  // its errors.
  explicit WindowOneShotTimer(std::function<void()> onFire);
  ~WindowOneShotTimer() override;

  void Start(std::chrono::milliseconds delay) override;
  void Cancel() override;

 private:
  void OnTimer();

  std::function<void()> onFire_;
  bool armed_ = false;
  MessageWindow window_;
};

}  // namespace kalvero

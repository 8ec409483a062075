#include "win/event_loop_win.h"

namespace kalvero {

void EventLoop::Handle(MSG& msg) {
  if (dialogWindow_ && IsWindow(dialogWindow_) && IsDialogMessageW(dialogWindow_, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void EventLoop::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      continue;
    }
    Handle(msg);
  }
}

void EventLoop::Sleep(std::chrono::milliseconds duration) {
  ::Sleep(static_cast<DWORD>(duration.count()));
}

void EventLoop::Run() {
  MSG msg;
  while (!terminated_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      terminated_ = true;
      break;
    }
    Handle(msg);
  }
}

}  // namespace kalvero

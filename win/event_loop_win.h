// The user-interface thread's event loop, with the program's "terminated" mark: a request to end
// (WM_QUIT) met while events are handled inside a handler only marks the loop to stop when
// control returns to it.
#pragma once

#include <windows.h>

#include "support/ui_thread.h"

namespace kalvero {

class EventLoop final : public ProgramLoop {
 public:
  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  void Sleep(std::chrono::milliseconds duration) override;

  // Asks the program to end: the loop stops when control next returns to it.
  void Terminate() override { PostQuitMessage(0); }
  // Runs until the program is asked to end.
  void Run();
  // Keyboard navigation (Tab, arrows) for this window's controls.
  void SetDialogWindow(HWND window) { dialogWindow_ = window; }

 private:
  void Handle(MSG& msg);

  bool terminated_ = false;
  HWND dialogWindow_ = nullptr;
};

}  // namespace kalvero

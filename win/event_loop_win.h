// The user-interface thread's event loop, with the program's "terminated" mark: a request to end
// (WM_QUIT) met while events are handled inside a handler only marks the loop to stop when
// control returns to it.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "support/ui_thread.h"
#include "win/message_window_win.h"

namespace kalvero {

class EventLoop final : public ProgramLoop {
 public:
  // Made on the user-interface thread, which then runs the posted tasks. Throws
  // std::system_error when Windows refuses the window that receives them.
  EventLoop();

  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  // The task joins a queue; the first task of an empty queue posts one message to the loop's
  // message-only window, whose handler runs the whole queue. Any message loop of the thread runs
  // them: the program's, a modal dialog's, an open menu's.
  void Post(std::function<void()> task) override;

  // Asks the program to end: the loop stops when control next returns to it.
  void Terminate() override { PostQuitMessage(0); }
  void RunPosted() override { RunTasks(); }
  // Runs until the program is asked to end.
  void Run();
  // Keyboard navigation (Tab, arrows) for this top-level window's controls, until removed.
  void AddDialogWindow(HWND window);
  void RemoveDialogWindow(HWND window);

 private:
  void Handle(MSG& msg);
  void RunTasks();

  bool terminated_ = false;
  std::vector<HWND> dialogWindows_;
  std::mutex tasksMutex_;
  std::deque<std::function<void()>> tasks_;
  MessageWindow tasksWindow_;
};

}  // namespace kalvero

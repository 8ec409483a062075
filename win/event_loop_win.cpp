#include "win/event_loop_win.h"

#include <algorithm>
#include <utility>

namespace kalvero {

namespace {
// The message that tells the loop's message-only window that tasks wait.
constexpr UINT kTasksWaiting = WM_APP + 1;
}  // namespace

EventLoop::EventLoop()
    : tasksWindow_([this](UINT message, WPARAM, LPARAM) {
        if (message == kTasksWaiting) RunTasks();
      }) {}

void EventLoop::AddDialogWindow(HWND window) {
  if (window &&
      std::find(dialogWindows_.begin(), dialogWindows_.end(), window) == dialogWindows_.end()) {
    dialogWindows_.push_back(window);
  }
}

void EventLoop::RemoveDialogWindow(HWND window) {
  std::erase(dialogWindows_, window);
}

void EventLoop::Handle(MSG& msg) {
  // Only the window the message is for (or one of its controls) takes it.
  const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root &&
      std::find(dialogWindows_.begin(), dialogWindows_.end(), root) != dialogWindows_.end() &&
      IsDialogMessageW(root, &msg)) {
    return;
  }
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

void EventLoop::Post(std::function<void()> task) {
  bool wake = false;
  {
    const std::lock_guard lock(tasksMutex_);
    wake = tasks_.empty();
    tasks_.push_back(std::move(task));
  }
  if (wake) PostMessageW(tasksWindow_.Get(), kTasksWaiting, 0, 0);
}

void EventLoop::RunTasks() {
  for (;;) {
    std::function<void()> task;
    {
      const std::lock_guard lock(tasksMutex_);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // Nothing may cross the window procedure; a task that can fail reports it itself.
    }
  }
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

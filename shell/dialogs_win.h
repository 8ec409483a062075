// The program's standard dialogs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace kalvero {

// Shows `message` (full stop rule applied) with the application title, an error icon and OK.
void ShowErrorBox(const std::string& message);

// Tests replace the modal box with their own handler; an empty handler restores the box.
void SetErrorBoxHandler(std::function<void(const std::string& text)> handler);

// The one boundary of every window procedure and callback: runs `action` and shows any error it
// raises in the standard error box; the program carries on.
template <typename Action>
void Guarded(Action&& action) noexcept {
  try {
    action();
  } catch (const std::exception& error) {
    ShowErrorBox(error.what());
  } catch (...) {
    ShowErrorBox("Unexpected error");
  }
}

}  // namespace kalvero

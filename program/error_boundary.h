// Where an error raised while handling an event ends: the user is shown what went wrong and the
// program carries on. Both shells pass every event they deliver through it, so no exception
// crosses a window procedure, a Qt slot or a callback of the system.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace kalvero {

// Shown in the error box for an error that carries no message of its own.
inline constexpr char kErroInesperado[] = "Unexpected error";

// Runs `action`; the message of any error it raises goes to `show(const std::string&)`, which
// shows it in the standard error box. What `show` raises in turn ends the program.
template <typename Show, typename Action>
void ShowingErrors(Show&& show, Action&& action) noexcept {
  try {
    std::forward<Action>(action)();
  } catch (const std::exception& error) {
    show(std::string(error.what()));
  } catch (...) {
    show(std::string(kErroInesperado));
  }
}

}  // namespace kalvero

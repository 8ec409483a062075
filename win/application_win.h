// The program's run from start to end: the Win32 shell brought up hidden in the notification
// area, the event loop, and what ending the program does.
#pragma once

#include <functional>

#include "win/program_win.h"

namespace kalvero {

struct ApplicationOptions {
  Win32ProgramOptions program;
  // Runs once the program has started, just before the event loop: tests look at the running
  // program here and post what it should handle.
  std::function<void(Win32Program&)> beforeEventLoop;
};

// The entry sequence. OLE is initialised (single-threaded apartment) for the whole run. The shell
// is built with the main window hidden, its monitor timer counting; then the program starts
// (Program::Start: the creation handler, whose error is shown in the standard error box while
// start-up goes on, the main window, the visible tray icon) and the event loop runs until the
// program is asked to end (closing the window, "&Sair", the session ending, or a second copy's
// own creation handler). Then the window and everything the shell owns are destroyed: the tray
// icon disappears and the timer stops. Nothing is written at exit. Returns the process's exit
// code.
int RunApplication(ApplicationOptions options = {});

}  // namespace kalvero

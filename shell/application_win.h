// The program's run from start to end: the main window brought up hidden in the notification
// area, the event loop, and what ending the program does.
#pragma once

#include <functional>

#include "shell/UnPrincipal_win.h"

namespace kalvero {

struct ApplicationOptions {
  TfrmPrincipalOptions form;
  // Runs once the program has started, just before the event loop: tests look at the running
  // program here and post what it should handle.
  std::function<void(TfrmPrincipal&)> beforeEventLoop;
};

// The entry sequence. OLE is initialised (single-threaded apartment) for the whole run. The main
// window is built hidden, its monitor timer counting, then FormCreate runs; an error there is shown
// in the standard error box and start-up goes on. The window becomes the main window, the tray
// icon is made visible and the event loop runs until the program is asked to end (closing the
// window, "&Sair", the session ending, or a second copy's own FormCreate). Then the window and
// everything it owns are destroyed: the tray icon disappears and the timer stops. Nothing is
// written at exit. Returns the process's exit code.
int RunApplication(ApplicationOptions options = {});

}  // namespace kalvero

// The program's entry: kalvero Monitor Argox. It starts hidden in the notification area with the
// version shown, the monitored folder loaded and the monitor running; a second copy warns and
// ends; closing the window or "&Sair" ends it.
#include <windows.h>

#include "win/application_win.h"

// The program reads no command line, so the narrow entry point serves.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return kalvero::RunApplication();
}

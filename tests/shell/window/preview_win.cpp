// Shows the main window as the user sees it, with a sample folder, for a screenshot. Arguments:
// the file that receives the window's screen bounds ("left top right bottom"), and optionally the
// seconds after which the window closes itself.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings.h"
#include "shell/event_loop_win.h"
#include "shell/program_win.h"

namespace {

// Where the window is put on the virtual desktop, so the screenshot can be cut from it.
constexpr int kLeft = 24;
constexpr int kTop = 24;
// The window closes itself after this long unless told otherwise.
constexpr int kDefaultSeconds = 30;
constexpr char kSampleFolder[] = "C:\\Etiquetas\\Argox\\";

HWND closing = nullptr;

void CALLBACK CloseWindow(HWND, UINT, UINT_PTR, DWORD) {
  PostMessageW(closing, WM_CLOSE, 0, 0);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace kalvero;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::filesystem::path boundsFile = count > 1 ? arguments[1] : L"";
  const int seconds = count > 2 ? _wtoi(arguments[2]) : kDefaultSeconds;
  LocalFree(arguments);

  OleInitialize(nullptr);
  {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "kalvero-preview.ini";
    GravarPastaMonitorada(kSampleFolder, ini);

    EventLoop loop;
    Win32ProgramOptions options;
    options.statusPause = std::chrono::milliseconds(0);
    options.settingsFile = ini;
    // The preview is no copy of the program: no guard, and no icon in the notification area.
    options.jaEstaEmExecucao = [] { return false; };
    options.trayNotify = [](DWORD, const NOTIFYICONDATAW&) { return true; };
    Win32Program program(loop, options);
    program.Programa().FormCreate();

    const HWND window = program.Janela().Handle();
    SetWindowPos(window, nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    UpdateWindow(window);
    if (!boundsFile.empty()) {
      RECT bounds;
      GetWindowRect(window, &bounds);
      std::ofstream(boundsFile) << bounds.left << ' ' << bounds.top << ' ' << bounds.right << ' '
                                << bounds.bottom << '\n';
    }
    closing = window;
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, CloseWindow);
    loop.Run();
  }
  OleUninitialize();
  return 0;
}

// Shows the main window as the user sees it, with a sample folder, for a screenshot. Arguments:
// the file that receives the window's screen bounds ("left top right bottom"), optionally the
// seconds after which the window closes itself, and optionally the page to show in front
// ("impressora": the page "Impressora", with a sample Windows printer chosen).
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include <commctrl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "settings/settings.h"
#include "shell/event_loop_win.h"
#include "shell/program_win.h"
#include "support/utf16_win.h"

namespace {

// Where the window is put on the virtual desktop, so the screenshot can be cut from it.
constexpr int kLeft = 24;
constexpr int kTop = 24;
// The window closes itself after this long unless told otherwise.
constexpr int kDefaultSeconds = 30;
constexpr char kSampleFolder[] = "C:\\Etiquetas\\Argox\\";
// The page "Impressora" as its tab's index, its argument, and the printer it shows chosen (the
// screenshot's prefix defines a printer of that name).
constexpr int kPaginaImpressora = 1;
constexpr wchar_t kArgumentoImpressora[] = L"impressora";
constexpr char kSamplePrinter[] = "Argox OS-214 plus";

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
  const bool printerPage = count > 3 && std::wstring(arguments[3]) == kArgumentoImpressora;
  LocalFree(arguments);

  OleInitialize(nullptr);
  {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "kalvero-preview.ini";
    GravarPastaMonitorada(kSampleFolder, ini);
    GravarPorta(printerPage ? kSamplePrinter : "", ini);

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
    if (printerPage) {
      // As a click on the tab does it: the page comes to the front and lists the printers.
      const HWND strip = program.Janela().Controls().pcPrincipal;
      SendMessageW(strip, TCM_SETCURSEL, kPaginaImpressora, 0);
      NMHDR changed{strip, static_cast<UINT_PTR>(GetDlgCtrlID(strip)), TCN_SELCHANGE};
      SendMessageW(window, WM_NOTIFY, changed.idFrom, reinterpret_cast<LPARAM>(&changed));
      const HWND list = program.Janela().Controls().lstImpressoras;
      const std::wstring entry = L"impressora do Windows \"" + Widen(kSamplePrinter) + L"\"";
      SendMessageW(
          list, LB_SETCURSEL,
          SendMessageW(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(entry.c_str())), 0);
    }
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

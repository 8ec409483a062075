// Shows the main window as the user sees it, with a sample folder, for a screenshot. Arguments:
// the file that receives the window's screen bounds ("left top right bottom"), optionally the
// seconds after which the window closes itself, and optionally the page to show in front
// ("impressora": the page "Impressora", with a sample Windows printer chosen; "historico": the
// page "Histórico" with a sample record and sample labels kept in "Erro").
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "history/label_log.h"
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
constexpr wchar_t kHistoryPage[] = L"historico";

// A morning at the label printer, oldest first.
// clang-format off
const kalvero::LogEntry kSampleRecord[] = {
    {{2026, 12, 15, 8, 2, 11}, kalvero::LogOutcome::Printed, "LPT1:", 1834, "enviada à impressora"},
    {{2026, 12, 15, 8, 15, 40}, kalvero::LogOutcome::Printed, "LPT1:", 1790, "enviada à impressora"},
    {{2026, 12, 15, 9, 41, 7}, kalvero::LogOutcome::Failed, "LPT1:", 1812,
     "a porta LPT1 não respondeu em 300 s"},
    {{2026, 12, 15, 9, 55, 0}, kalvero::LogOutcome::ProblemStarted, "", std::nullopt,
     "a pasta monitorada não existe: C:\\Etiquetas\\Argox\\"},
    {{2026, 12, 15, 9, 57, 30}, kalvero::LogOutcome::ProblemEnded, "", std::nullopt,
     "a pasta monitorada não existe: C:\\Etiquetas\\Argox\\"},
    {{2026, 12, 15, 10, 12, 3}, kalvero::LogOutcome::Deferred, "LPT1:", 1826,
     "a etiqueta ainda está sendo gravada por outro programa"},
    {{2026, 12, 15, 10, 12, 14}, kalvero::LogOutcome::Printed, "LPT1:", 1826, "enviada à impressora"},
    {{2026, 12, 15, 10, 31, 2}, kalvero::LogOutcome::Failed, "LPT1:", 1801,
     "cmd.exe terminou com código 1"},
};
// clang-format on

// The sample record beside the settings file, and labels kept in the sample folder.
void PrepareHistory(const std::filesystem::path& ini) {
  namespace fs = std::filesystem;
  const fs::path log = ini.parent_path() / std::string(kalvero::kLogFileName);
  fs::remove(log);
  kalvero::LabelLog record(log);
  for (const kalvero::LogEntry& entry : kSampleRecord) record.Append(entry);
  const fs::path folder = kSampleFolder;
  fs::create_directories(folder / "Impressos");
  fs::create_directories(folder / "Erro");
  // Written when the record says they were handled.
  const struct {
    const char* file;
    int hour, minute, second;
  } labels[] = {
      {"Impressos\\Etiqueta_OS214Plus.txt", 10, 12, 14},
      {"Erro\\Etiqueta_OS214Plus.txt", 10, 31, 2},
      {"Erro\\Etiqueta_OS214Plus 2026-12-15 09-41-07.txt", 9, 41, 7},
  };
  for (const auto& label : labels) {
    std::ofstream(folder / label.file) << "^XA^FDkalvero^FS^XZ";
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 15;
    local.tm_hour = label.hour;
    local.tm_min = label.minute;
    local.tm_sec = label.second;
    local.tm_isdst = -1;
    const auto written = std::chrono::system_clock::from_time_t(std::mktime(&local));
    fs::last_write_time(folder / label.file, std::chrono::file_clock::from_sys(written));
  }
}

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
  const bool historyPage = count > 3 && std::wstring(arguments[3]) == kHistoryPage;
  LocalFree(arguments);

  OleInitialize(nullptr);
  {
    const std::filesystem::path ini =
        std::filesystem::temp_directory_path() / "kalvero-preview.ini";
    GravarPastaMonitorada(kSampleFolder, ini);
    GravarPorta(printerPage ? kSamplePrinter : "", ini);
    if (historyPage) PrepareHistory(ini);

    EventLoop loop;
    Win32ProgramOptions options;
    options.statusPause = std::chrono::milliseconds(0);
    options.settingsFile = ini;
    // The preview is no copy of the program: no guard, and no icon in the notification area.
    options.jaEstaEmExecucao = [] { return false; };
    options.trayNotify = [](DWORD, const NOTIFYICONDATAW&) { return true; };
    Win32Program program(loop, options);
    program.Programa().FormCreate();
    if (historyPage) {
      program.Janela().ShowHistoryPage();
      LVITEMW selected{};
      selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      selected.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(program.Janela().Controls().lvReimpressao, LVM_SETITEMSTATE, 0,
                   reinterpret_cast<LPARAM>(&selected));
    }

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

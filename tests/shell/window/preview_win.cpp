// Shows the program as the user sees it, with sample contents, for the pictures of the guide.
// Arguments: the file that receives the screen bounds ("left top right bottom") of what is to be
// photographed, once it is on the screen; optionally the seconds after which the preview ends;
// optionally the scene:
//   controle       the window, page "Controle" (the default)
//   impressora     the page "Impressora", with a sample Windows printer chosen
//   historico      the page "Histórico" with a sample record and sample labels kept in "Erro"
//   pasta          the folder browser opened by the folder button
//   bandeja        the tray icon's menu, opened by a right click on the icon
//   aviso          the notice of a label that went to "Erro" (the printer does not exist)
//   segunda-copia  the warning a second copy of the program shows
//   etiqueta       the window "Etiqueta" on a sample label in an archive of sample labels, fitted
// The bandeja, aviso and segunda-copia scenes need a notification area (Wine's desktop on an X
// server).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/label_log.h"
#include "program/label_viewer.h"
#include "sample_archive.h"
#include "settings/settings.h"
#include "support/utf16_win.h"
#include "tests/shell/sample_labels.h"
#include "tests/shell/tray/test_support.h"
#include "win/event_loop_win.h"
#include "win/program_win.h"

namespace {

// Where the window is put on the virtual desktop, so the screenshot can be cut from it.
constexpr int kLeft = 24;
constexpr int kTop = 24;
// The window closes itself after this long unless told otherwise.
constexpr int kDefaultSeconds = 30;
constexpr char kSampleFolder[] = "C:\\Etiquetas\\Argox\\";
// Its name, as the folder browser's tree shows it selected.
constexpr wchar_t kSampleFolderName[] = L"Argox";
// The page "Impressora" as its tab's index, and the printer it shows chosen (the screenshot's
// prefix defines a printer of that name), and the printer of the notice's scene, which no prefix
// defines: its label fails.
constexpr int kPaginaImpressora = 1;
constexpr char kSamplePrinter[] = "Argox OS-214 plus";
constexpr char kMissingPrinter[] = "Argox da Expedição";
// How often the preview looks for what is to be photographed, and how long it lets the tray
// icon settle in the notification area before clicking it.
constexpr UINT kLookInterval = 100;
constexpr UINT kTraySettle = 1500;
// Pixels of desktop kept around a tray picture's menu or notice.
constexpr int kTrayMargin = 24;
// The monitor's interval in the notice's scene: the label waiting at start-up fails at once.
constexpr std::chrono::milliseconds kNoticeInterval{500};

enum class Scene {
  Controle,
  Impressora,
  Historico,
  Pergunta,
  Pasta,
  Bandeja,
  Aviso,
  AvisoPasta,
  SegundaCopia,
  Etiqueta
};

constexpr struct {
  const wchar_t* argument;
  Scene scene;
} kScenes[] = {
    {L"controle", Scene::Controle},
    {L"impressora", Scene::Impressora},
    {L"historico", Scene::Historico},
    {L"pergunta", Scene::Pergunta},
    {L"pasta", Scene::Pasta},
    {L"bandeja", Scene::Bandeja},
    {L"aviso", Scene::Aviso},
    {L"aviso-pasta", Scene::AvisoPasta},
    {L"segunda-copia", Scene::SegundaCopia},
    {L"etiqueta", Scene::Etiqueta},
};

std::optional<Scene> SceneNamed(const std::wstring& argument) {
  for (const auto& entry : kScenes) {
    if (argument == entry.argument) return entry.scene;
  }
  return std::nullopt;
}

// A morning at the label printer, oldest first: on LPT1 until it stopped answering, then on the
// USB printer installed in Windows.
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
    {{2026, 12, 15, 10, 12, 3}, kalvero::LogOutcome::Deferred, kSamplePrinter, 1826,
     "a etiqueta ainda está sendo gravada por outro programa"},
    {{2026, 12, 15, 10, 12, 14}, kalvero::LogOutcome::Printed, kSamplePrinter, 1826,
     "enviada à impressora"},
    {{2026, 12, 15, 10, 31, 2}, kalvero::LogOutcome::Failed, kSamplePrinter, 1801,
     "a impressora \"Argox OS-214 plus\" não concluiu o trabalho (erro 1167)"},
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
  kalvero::testing::WriteSampleLabels(
      folder, {
                  {"Impressos\\Etiqueta_OS214Plus.txt", 10, 12, 14},
                  {"Erro\\Etiqueta_OS214Plus.txt", 10, 31, 2},
                  {"Erro\\Etiqueta_OS214Plus 2026-12-15 09-41-07.txt", 9, 41, 7},
              });
}

// The labels of the window "Etiqueta"'s scene, newest first: shipping labels in ZPL (an order's
// number, its customer, a barcode and a QR code), shelf labels in PPLB; the one shown failed.
std::string PedidoZpl(const std::string& number) {
  return "^XA^CI28^PW812^LL406\r\n"
         "^FO30,25^A0N,40,40^FDPEDIDO " +
         number +
         "^FS\r\n"
         "^FO30,75^A0N,30,30^FDJoão Silva^FS\r\n"
         "^FO30,112^A0N,24,24^FDRua das Acácias, 210 - São Paulo/SP^FS\r\n"
         "^FO30,160^BY2^BCN,90,Y,N,N^FD78912345" +
         number +
         "^FS\r\n"
         "^FO610,25^BQN,2,5^FDQA,https://exemplo.com.br/pedido/" +
         number +
         "^FS\r\n"
         "^FO30,300^GB752,0,3^FS\r\n"
         "^FO30,320^A0N,28,28^FDFrágil - 2 volumes^FS\r\n"
         "^PQ2^XZ\r\n";
}
constexpr char kGondolaPplb[] =
    "N\nq400\nQ200,24\nA20,20,0,4,1,1,N,\"CAFE TORRADO 500G\"\n"
    "B20,70,0,E30,2,4,80,B,\"7891234567895\"\nP1\n";
struct SampleKept {
  int hour, minute, second;
  kalvero::LogOutcome outcome;
  const char* target;
  const char* reason;
  const char* order;  // the order's number of a shipping label; null: a shelf label
};
// clang-format off
const SampleKept kSampleKept[] = {
    {11, 2, 41, kalvero::LogOutcome::Printed, "LPT1:", "", "12377"},
    {10, 58, 3, kalvero::LogOutcome::Printed, "LPT1:", "", nullptr},
    {10, 31, 2, kalvero::LogOutcome::Failed, "Argox OS-214 plus",
     "a impressora \"Argox OS-214 plus\" não concluiu o trabalho (erro 1167)", "12351"},
    {10, 12, 14, kalvero::LogOutcome::Printed, "LPT1:", "", "12345"},
    {9, 41, 7, kalvero::LogOutcome::Printed, "LPT1:", "", "12339"},
    {9, 15, 55, kalvero::LogOutcome::Printed, "LPT1:", "", nullptr},
};
// clang-format on
// The entry the window shows: the label that did not print, with its reason.
constexpr std::size_t kSampleShown = 2;

// The sample labels kept in the program's archive, in a folder of their own beside the settings
// file.
std::unique_ptr<kalvero::LabelArchive> PrepareArchive(const std::filesystem::path& ini,
                                                      kalvero::LogEntry& shown) {
  std::vector<kalvero::testing::SampleLabelKept> kept;
  for (const SampleKept& sample : kSampleKept) {
    const std::string bytes = sample.order ? PedidoZpl(sample.order) : std::string(kGondolaPplb);
    kept.push_back({{{kalvero::testing::kSampleYear, kalvero::testing::kSampleMonth,
                      kalvero::testing::kSampleDay, sample.hour, sample.minute, sample.second},
                     sample.outcome,
                     sample.target,
                     bytes.size(),
                     sample.reason},
                    bytes});
  }
  // Oldest first, as the passes recorded them.
  std::reverse(kept.begin(), kept.end());
  const std::filesystem::path folder = ini.parent_path() / "kalvero-preview-arquivo";
  std::filesystem::remove_all(folder);
  std::unique_ptr<kalvero::LabelArchive> archive = kalvero::testing::SampleArchive(folder, kept);
  shown = kept[kept.size() - 1 - kSampleShown].record;
  return archive;
}

// A visible top-level window of this class, of this process or any; null when there is none.
struct WindowSearch {
  const wchar_t* windowClass;
  bool ownProcess;
  DWORD style;  // every one of these style bits set
  HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM searchAddress) {
  auto& search = *reinterpret_cast<WindowSearch*>(searchAddress);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (IsWindowVisible(window) && std::wstring(name) == search.windowClass &&
      (!search.ownProcess || process == GetCurrentProcessId()) &&
      (static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & search.style) == search.style) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindVisible(const wchar_t* windowClass, bool ownProcess, DWORD style = 0) {
  WindowSearch search{windowClass, ownProcess, style};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::optional<RECT> BoundsOf(HWND window) {
  RECT bounds;
  if (!window || !GetWindowRect(window, &bounds)) return std::nullopt;
  return bounds;
}

// A tray picture: from a little above and left of the menu or notice to the screen's bottom-right
// corner, where the notification area shows the icon.
std::optional<RECT> ToScreenCorner(std::optional<RECT> subject) {
  if (!subject) return std::nullopt;
  return RECT{subject->left - kTrayMargin, subject->top - kTrayMargin,
              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The folder browser once it shows the sample folder selected: it opens the preselected folder
// level by level. Null until then.
HWND BrowserAtSampleFolder() {
  const HWND browser = FindVisible(L"#32770", true);
  return browser && kalvero::test::FolderBrowserSelection(browser) == kSampleFolderName ? browser
                                                                                        : nullptr;
}

// The tray menu as Windows shows a menu that has no room below the mouse: standing on the
// taskbar's top edge. Wine's menu covers the taskbar and the icon instead, so the first menu is
// measured and closed, and the menu is opened again from where its bottom meets the taskbar. The
// open menu once it is there; null until then.
HWND MenuAboveTaskbar(HWND tray) {
  const HWND menu = FindVisible(L"#32768", true);
  RECT bounds{};
  RECT taskbar{};
  if (!menu || !GetWindowRect(menu, &bounds) ||
      !GetWindowRect(FindWindowW(kalvero::test::kShellTrayClass, nullptr), &taskbar)) {
    return nullptr;
  }
  if (bounds.bottom <= taskbar.top) return menu;
  EndMenu();
  const POINT icon = kalvero::test::IconCentre(tray, kalvero::kTrayIconId);
  SetCursorPos(icon.x, taskbar.top - (bounds.bottom - bounds.top));
  PostMessageW(tray, kalvero::kTrayCallbackMessage, kalvero::kTrayIconId, WM_RBUTTONDOWN);
  return nullptr;
}

// The preview's timers run in every modal loop (menus, message boxes, the folder browser): one
// acts once (clicks), one looks for what is to be photographed and writes its bounds once, one
// ends the preview, whatever is open then.
struct Stage {
  std::function<void()> act;
  std::function<std::optional<RECT>()> subject;
  std::filesystem::path boundsFile;
  bool written = false;
};
Stage stage;

void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (stage.act) stage.act();
}

void CALLBACK LookForSubject(HWND, UINT, UINT_PTR timer, DWORD) {
  const std::optional<RECT> bounds = stage.subject ? stage.subject() : std::nullopt;
  if (!bounds || stage.written) return;
  KillTimer(nullptr, timer);
  stage.written = true;
  if (stage.boundsFile.empty()) return;
  std::ofstream(stage.boundsFile) << bounds->left << ' ' << bounds->top << ' ' << bounds->right
                                  << ' ' << bounds->bottom << '\n';
}

void CALLBACK End(HWND, UINT, UINT_PTR, DWORD) {
  ExitProcess(0);
}

// As a click on the tab does it: the page comes to the front (and the printer page lists the
// printers).
void ShowPage(kalvero::TfrmPrincipal& window, int index) {
  const HWND strip = window.Controls().pcPrincipal;
  SendMessageW(strip, TCM_SETCURSEL, index, 0);
  NMHDR changed{strip, static_cast<UINT_PTR>(GetDlgCtrlID(strip)), TCN_SELCHANGE};
  SendMessageW(window.Handle(), WM_NOTIFY, changed.idFrom, reinterpret_cast<LPARAM>(&changed));
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace kalvero;
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  stage.boundsFile = count > 1 ? arguments[1] : L"";
  const int seconds = count > 2 ? _wtoi(arguments[2]) : kDefaultSeconds;
  const std::optional<Scene> named = SceneNamed(count > 3 ? arguments[3] : L"controle");
  LocalFree(arguments);
  if (!named) {
    MessageBoxW(nullptr, L"Cena desconhecida.", L"window_preview", MB_ICONERROR);
    return 2;
  }
  const Scene scene = *named;
  const bool inTray =
      scene == Scene::Bandeja || scene == Scene::Aviso || scene == Scene::AvisoPasta;
  // The history page with a kept label chosen; the question over it in its own scene.
  const bool historico = scene == Scene::Historico || scene == Scene::Pergunta;

  OleInitialize(nullptr);
  {
    namespace fs = std::filesystem;
    const fs::path ini = fs::temp_directory_path() / "kalvero-preview.ini";
    // The first start: no folder chosen yet.
    GravarPastaMonitorada(scene == Scene::AvisoPasta ? "" : kSampleFolder, ini);
    fs::create_directories(kSampleFolder);
    GravarPorta(scene == Scene::Impressora ? kSamplePrinter
                : scene == Scene::Aviso    ? kMissingPrinter
                                           : "",
                ini);
    if (historico) PrepareHistory(ini);
    if (scene == Scene::Aviso) {
      std::ofstream(fs::path(kSampleFolder) / "Etiqueta_OS214Plus.txt")
          << testing::kSampleLabelBytes;
    }

    EventLoop loop;
    Win32ProgramOptions options;
    options.statusPause = std::chrono::milliseconds(0);
    options.settingsFile = ini;
    // Its sample passes are no desk's: nothing goes into the machine's event log.
    options.systemLog = nullptr;
    if (scene == Scene::Aviso || scene == Scene::AvisoPasta) {
      options.monitorInterval = kNoticeInterval;
    }
    // The preview is no copy of the program: no guard unless the scene is the second copy's
    // warning, and no icon in the notification area unless the scene is in it.
    options.jaEstaEmExecucao = [scene] { return scene == Scene::SegundaCopia; };
    if (!inTray) options.trayNotify = [](DWORD, const NOTIFYICONDATAW&) { return true; };
    Win32Program program(loop, options);
    TfrmPrincipal& window = program.Janela();
    // The window "Etiqueta" over the sample archive, its work run through the window's loop.
    std::unique_ptr<LabelArchive> archive;
    LogEntry shown;
    LabelViewer viewer{LabelViewerParts{
        .view = program.JanelaEtiqueta(),
        .warn = [](const std::string&) {},
        .onArchive =
            [&](std::function<void(LabelArchive*)> work) {
              loop.Post([&archive, work = std::move(work)] { work(archive.get()); });
            },
        .onRender = [&](std::function<void()> work) { loop.Post(std::move(work)); },
        .toWindow = [&](std::function<void()> task) { loop.Post(std::move(task)); },
        .reprint = [](const ArchivedEntry&, const std::string&) {},
    }};

    switch (scene) {
      case Scene::Pasta:
        stage.act = [&program] { program.Programa().spPastaMonitorArgoxClick(); };
        stage.subject = [] { return BoundsOf(BrowserAtSampleFolder()); };
        break;
      case Scene::Bandeja:
        stage.act = [&program] {
          const HWND tray = program.TrayIcon1().Window();
          const POINT icon = test::IconCentre(tray, kTrayIconId);
          SetCursorPos(icon.x, icon.y);
          PostMessageW(tray, kTrayCallbackMessage, kTrayIconId, WM_RBUTTONDOWN);
        };
        stage.subject = [&program] {
          return ToScreenCorner(BoundsOf(MenuAboveTaskbar(program.TrayIcon1().Window())));
        };
        break;
      case Scene::Pergunta:
        stage.act = [&program] { program.Programa().btnImprimirDeNovoClick(); };
        stage.subject = [] { return BoundsOf(FindVisible(L"#32770", true)); };
        break;
      case Scene::Aviso:
      case Scene::AvisoPasta:
        stage.subject = [] {
          return ToScreenCorner(BoundsOf(FindVisible(TOOLTIPS_CLASSW, false, TTS_BALLOON)));
        };
        break;
      case Scene::SegundaCopia:
        stage.subject = [] { return BoundsOf(FindVisible(L"#32770", true)); };
        break;
      case Scene::Etiqueta:
        // Once the picture is drawn and the list chose the entry.
        stage.subject = [&program, &viewer] {
          TfrmEtiqueta& label = program.JanelaEtiqueta();
          const bool drawn =
              label.Picture().HasPicture() && viewer.Shown() && viewer.Shown()->id != 0 &&
              SendMessageW(label.Controls().lvEncontradas, LVM_GETSELECTEDCOUNT, 0, 0) == 1;
          return drawn ? BoundsOf(label.Handle()) : std::nullopt;
        };
        break;
      default:
        stage.subject = [&window] { return BoundsOf(window.Handle()); };
        break;
    }
    SetTimer(nullptr, 0, kLookInterval, LookForSubject);
    SetTimer(nullptr, 0, static_cast<UINT>(seconds) * 1000u, End);
    if (stage.act) SetTimer(nullptr, 0, inTray ? kTraySettle : kLookInterval, Act);

    // The second copy's warning is shown here, inside the creation handler.
    program.Programa().FormCreate();
    if (historico) {
      window.ShowHistoryPage();
      LVITEMW selected{};
      selected.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      selected.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(window.Controls().lvReimpressao, LVM_SETITEMSTATE, 0,
                   reinterpret_cast<LPARAM>(&selected));
      // The newest entry, a failed label whose reason the column cuts, read whole under the list.
      SendMessageW(window.Controls().lvHistorico, LVM_SETITEMSTATE, 0,
                   reinterpret_cast<LPARAM>(&selected));
    }
    if (scene == Scene::Impressora) {
      ShowPage(window, kPaginaImpressora);
      const HWND list = window.Controls().lstImpressoras;
      const std::wstring entry = L"impressora do Windows \"" + Widen(kSamplePrinter) + L"\"";
      SendMessageW(
          list, LB_SETCURSEL,
          SendMessageW(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(entry.c_str())), 0);
    }
    if (scene == Scene::Etiqueta) {
      archive = PrepareArchive(ini, shown);
      program.JanelaEtiqueta().SetEvents(&viewer);
      const HWND label = program.JanelaEtiqueta().Handle();
      SetWindowPos(label, nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      viewer.Open(shown);
    } else if (!inTray && scene != Scene::SegundaCopia) {
      SetWindowPos(window.Handle(), nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ShowWindow(window.Handle(), SW_SHOW);
      SetForegroundWindow(window.Handle());
      UpdateWindow(window.Handle());
    }
    if (scene != Scene::SegundaCopia) loop.Run();
  }
  OleUninitialize();
  return 0;
}

// The Win32 program's record, page, balloon and instant pick-up, in this process with the real
// window, tray icon, folder watcher and dispatcher (to the prefix's captured LPT1): a dropped label
// printed with no tick to print it, the history read back after a restart, "Imprimir de novo",
// and the balloon of a failed label with its click, which opens the label's window.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/label_log.h"
#include "monitor/label_job.h"
#include "program/app_info.h"
#include "program/history_page.h"
#include "render/preview.h"
#include "settings/settings.h"
#include "tests/doubles/win_port.h"
#include "tests/shell/tray/test_support.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::ItemText;
using testing::kWindowPatience;
using testing::ReadFile;
using testing::WriteFile;

constexpr char kLabel[] = "^XA^FO50,50^FDkalvero^FS^XZ\r\n";
// The text a list view puts in a tip's buffer before it asks for the tip.
const std::wstring kOwnText = L"texto da lista";

// The record's columns, as the page shows them.
enum ColunaHistorico : int {
  colunaHora,
  colunaResultado,
  colunaImpressora,
  colunaBytes,
  colunaMotivo
};

int Rows(HWND list) {
  return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
}

void Select(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

class HistoryWindowTest : public testing::WindowTest {
 protected:
  HistoryWindowTest() {
    fs::create_directories(labels);
    GravarPastaMonitorada(testing::Utf8(labels) + "\\", ini);
  }
  ~HistoryWindowTest() override { form.reset(); }

  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    // Only the timer is changed: it never ticks during a test, so whatever prints a label here
    // is the pick-up. The status pauses keep their real length.
    options.statusPause = kStatusPause;
    if (!portWorks) options.printers.commandProgram = "C:\\nao-existe\\cmd.exe";
    options.warning = [this](const std::string& caption, const std::string& text) {
      EXPECT_EQ(caption, kTituloAviso) << "the program's own warning";
      warnings.push_back(text);
    };
    options.confirm = [this](HWND owner, const std::string& question) {
      questions.push_back(question);
      owners.push_back(owner);
      return true;
    };
    options.imageFile = [this](HWND, const std::string&, const std::string&) { return picture; };
    options.trayNotify = [this](DWORD message, const NOTIFYICONDATAW& data) {
      if (message == NIM_MODIFY && (data.uFlags & NIF_INFO)) balloons.push_back(data);
      return true;
    };
    return options;
  }

  void RunFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    RunUntil([&] { return Clock::now() >= end; });
  }

  fs::path Usual() const { return labels / std::string(kLabelFileName); }
  fs::path Printed() const { return labels / "Impressos" / std::string(kLabelFileName); }
  fs::path Kept() const { return labels / "Erro" / std::string(kLabelFileName); }

  fs::path labels = temp.path() / testing::FromUtf8("Etiquetas ç");
  bool portWorks = true;
  std::vector<std::string> warnings;
  std::vector<std::string> questions;
  std::vector<HWND> owners;
  // Where "Salvar imagem…" is told to write.
  std::optional<fs::path> picture;
  std::vector<NOTIFYICONDATAW> balloons;
  testing::CapturedPort port;
};

TEST_F(HistoryWindowTest, ADroppedLabelIsPrintedWithNoTickAndRecorded) {
  Form().Programa().FormCreate();
  ASSERT_NE(Form().Watcher(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Form().Watcher()->Armed(); }));

  WriteFile(Usual(), kLabel);
  ASSERT_TRUE(RunUntil([&] { return fs::exists(Printed()); }));

  EXPECT_EQ(port.Captured(), kLabel);
  RunUntil([&] { return testing::Text(Controls().lblSituacao) == "Dormindo"; });
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  ASSERT_EQ(Rows(Controls().lvHistorico), 1);
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaResultado), "impressa");
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaImpressora), "LPT1:");
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaBytes),
            std::to_string(std::string(kLabel).size()));
  const std::vector<LogEntry> record =
      LabelLog(temp.path() / "kalveroMonitorArgox.log").ReadLatest();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].target, "LPT1:");
  EXPECT_TRUE(balloons.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryWindowTest, TheHistoryPageShowsTheRecordAgainAfterARestart) {
  portWorks = false;
  Form().Programa().FormCreate();
  WriteFile(Usual(), kLabel);
  Form().Programa().TimerMonitorArgoxTimer();
  Settle();
  ASSERT_TRUE(fs::exists(Kept()));
  const std::string reason = ItemText(Controls().lvHistorico, 0, colunaMotivo);
  EXPECT_FALSE(reason.empty());

  form.reset();
  Form().Programa().FormCreate();

  ASSERT_EQ(Rows(Controls().lvHistorico), 1);
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaResultado), "erro");
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaImpressora), "LPT1:");
  EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaMotivo), reason);
  // The failed label is offered for printing again.
  ASSERT_EQ(Rows(Controls().lvReimpressao), 1);
  EXPECT_EQ(ItemText(Controls().lvReimpressao, 0, 0), "Erro\\Etiqueta_OS214Plus.txt");
  EXPECT_TRUE(errors.empty());
}

// What the list asks its window for when the mouse rests on `row`: `capacity` units are lent,
// holding the list's own text as far as it fits. Empty when nothing could be lent.
std::wstring InfoTip(HWND window, HWND list, int row, int capacity) {
  // Guard units after the lent ones: none may be written.
  constexpr std::size_t kGuard = 8;
  const auto lent = static_cast<std::size_t>(capacity);
  std::vector<wchar_t> buffer(lent + kGuard, L'#');
  if (lent > 0) {
    const std::size_t filled = std::min(kOwnText.size(), lent - 1);
    kOwnText.copy(buffer.data(), filled);
    buffer[filled] = L'\0';
  }
  NMLVGETINFOTIPW request{};
  request.hdr.hwndFrom = list;
  request.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
  request.hdr.code = LVN_GETINFOTIPW;
  request.pszText = buffer.data();
  request.cchTextMax = capacity;
  request.iItem = row;
  SendMessageW(window, WM_NOTIFY, request.hdr.idFrom, reinterpret_cast<LPARAM>(&request));
  for (std::size_t index = lent; index < buffer.size(); ++index) {
    EXPECT_EQ(buffer[index], L'#') << "written past the lent units at " << index;
  }
  const auto end =
      std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(lent), L'\0');
  EXPECT_TRUE(lent == 0 || end != buffer.begin() + static_cast<std::ptrdiff_t>(lent))
      << "no terminating null within the lent units";
  return std::wstring(buffer.begin(), end);
}

TEST_F(HistoryWindowTest, AHistoryRowsTipReadsItsEntryWholeCutOnlyToTheBufferLent) {
  // The column cuts this printer's name and this reason with "…"; U+1F5A8 is a surrogate pair.
  const HistoryRow failed{"15/12/2026 10:31:02", "erro",
                          "Argox OS-214 plus da expedição \U0001F5A8", "1834",
                          "a impressora \"Argox OS-214 plus\" não concluiu o trabalho (erro 1167)"};
  const HistoryRow problem{"15/12/2026 10:30:00", "problema", "", "",
                           "a pasta monitorada não existe"};
  Form().Janela().ShowHistory({failed, problem});
  const HWND list = Controls().lvHistorico;
  ASSERT_TRUE(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_INFOTIP);
  const std::wstring whole = Widen(HistoryTip(failed));
  // Where the pair starts: a cut there keeps neither half.
  const std::size_t pair = whole.find(L'\xD83D');
  ASSERT_NE(pair, std::wstring::npos);

  struct Case {
    const char* name;
    int row;
    int capacity;
    std::wstring expected;
  };
  const Case cases[] = {
      {"room to spare", 0, INFOTIPSIZE, whole},
      {"exactly room", 0, static_cast<int>(whole.size()) + 1, whole},
      {"a problem", 1, INFOTIPSIZE, Widen(HistoryTip(problem))},
      {"one unit short", 0, static_cast<int>(whole.size()), whole.substr(0, whole.size() - 1)},
      {"cut inside the pair", 0, static_cast<int>(pair) + 2, whole.substr(0, pair)},
      {"room for the null only", 0, 1, L""},
      {"no room", 0, 0, L""},
      // A row the list does not have keeps the list's own text.
      {"a row that is not there", 2, INFOTIPSIZE, kOwnText},
      {"no row", -1, INFOTIPSIZE, kOwnText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InfoTip(Handle(), list, c.row, c.capacity), c.expected);
  }

  // Drawn again with fewer rows, the tips follow what is shown now.
  Form().Janela().ShowHistory({problem});
  EXPECT_EQ(InfoTip(Handle(), list, 0, INFOTIPSIZE), Widen(HistoryTip(problem)));
  EXPECT_EQ(InfoTip(Handle(), list, 1, INFOTIPSIZE), kOwnText);
  EXPECT_TRUE(errors.empty());
}

// The whole entry under the list follows the row chosen, with the arrow keys too, and stays on its
// entry when the record grows: no tip needed, which Wine's list never shows.
TEST_F(HistoryWindowTest, TheChosenEntryIsReadWholeUnderTheList) {
  const HistoryRow failed{"15/12/2026 10:30:00", "erro", "Lenta", "1834",
                          "a fila \"Lenta\" não imprimiu a etiqueta e ela foi guardada em Erro"};
  const HistoryRow printed{"15/12/2026 10:31:02", "impressa", "LPT1:", "6", ""};
  const HistoryRow newer{"15/12/2026 10:32:00", "impressa", "LPT1:", "7", ""};
  const HWND list = Controls().lvHistorico;
  const HWND whole = Controls().lblRegistroEscolhido;
  EXPECT_EQ(testing::Text(whole), "");
  Form().Janela().ShowHistory({printed, failed});
  EXPECT_EQ(testing::Text(whole), kHistoryNoneChosen);

  SetFocus(list);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
  ASSERT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
  const std::string failedWhole = HistoryEntryText({failed}, 0);
  EXPECT_EQ(testing::Text(whole), failedWhole);

  Form().Janela().ShowHistory({newer, printed, failed});
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);
  EXPECT_EQ(testing::Text(whole), failedWhole);
  // Gone from the record: nothing chosen, nothing read.
  Form().Janela().ShowHistory({newer});
  EXPECT_EQ(testing::Text(whole), kHistoryNoneChosen);
  Select(list, 0);
  EXPECT_EQ(testing::Text(whole), HistoryEntryText({newer}, 0));
  EXPECT_TRUE(errors.empty());
}

// "Imprimir de novo" waits for a kept label to be chosen.
TEST_F(HistoryWindowTest, ImprimirDeNovoIsEnabledOnlyWhileALabelIsChosen) {
  const HWND button = Controls().btnImprimirDeNovo;
  EXPECT_FALSE(IsWindowEnabled(button)) << "an empty list";
  fs::create_directories(labels / "Erro");
  WriteFile(Kept(), "antiga");
  Form().Programa().FormCreate();
  ASSERT_EQ(Rows(Controls().lvReimpressao), 1);
  EXPECT_FALSE(IsWindowEnabled(button)) << "none chosen";

  Select(Controls().lvReimpressao, 0);
  EXPECT_TRUE(IsWindowEnabled(button));

  // The chosen label goes: nothing is chosen, the button waits again.
  fs::remove(Kept());
  Form().Janela().ShowReprintable({});
  EXPECT_FALSE(IsWindowEnabled(button));
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryWindowTest, ImprimirDeNovoRefusesWhileALabelWaits) {
  fs::create_directories(labels / "Erro");
  WriteFile(Kept(), "antiga");
  WriteFile(Usual(), "nova");
  // No events run after the start-up: the waiting label stays where it is.
  Form().Programa().FormCreate();
  Select(Controls().lvReimpressao, 0);

  Click(Controls().btnImprimirDeNovo);

  EXPECT_EQ(warnings, std::vector<std::string>{kReprintLabelWaiting});
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(ReadFile(Usual()), "nova");
  EXPECT_EQ(ReadFile(Kept()), "antiga");
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryWindowTest, ImprimirDeNovoPutsTheChosenLabelBackAndItIsPrinted) {
  fs::create_directories(labels / "Erro");
  WriteFile(Kept(), kLabel);
  WriteFile(labels / "Erro" / "Etiqueta_OS214Plus (2).txt", "outra");
  fs::last_write_time(labels / "Erro" / "Etiqueta_OS214Plus (2).txt",
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  Form().Programa().FormCreate();
  ASSERT_EQ(Rows(Controls().lvReimpressao), 2);
  ASSERT_EQ(ItemText(Controls().lvReimpressao, 0, 0), "Erro\\Etiqueta_OS214Plus.txt");
  Select(Controls().lvReimpressao, 0);

  Click(Controls().btnImprimirDeNovo);

  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(owners, std::vector<HWND>{Handle()});
  EXPECT_NE(questions[0].find("Erro\\Etiqueta_OS214Plus.txt"), std::string::npos);
  ASSERT_TRUE(RunUntil([&] { return fs::exists(Printed()); }));
  EXPECT_EQ(port.Captured(), kLabel);
  EXPECT_FALSE(fs::exists(Kept()));
  EXPECT_EQ(Rows(Controls().lvReimpressao), 2) << "the other kept label and the printed one";
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryWindowTest, AFailedLabelShowsABalloonNamingItWhoseClickOpensItOnItsEntry) {
  LabelLog(temp.path() / std::string(kLogFileName))
      .Append({{2026, 12, 15, 10, 31, 2}, LogOutcome::Printed, "LPT1:", 6, "enviada"});
  portWorks = false;
  Form().Programa().Start();
  // The older entry chosen: a refilled list keeps it chosen.
  ASSERT_EQ(Rows(Controls().lvHistorico), 1);
  Select(Controls().lvHistorico, 0);
  WriteFile(Usual(), kLabel);

  Form().Programa().TimerMonitorArgoxTimer();
  Settle();

  ASSERT_EQ(balloons.size(), 1u);
  const NOTIFYICONDATAW& balloon = balloons[0];
  const LogEntry failed = Form().Programa().History().at(0);
  EXPECT_EQ(balloon.dwInfoFlags & NIIF_ICON_MASK, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_EQ(Narrow(balloon.szInfoTitle), "Etiqueta não impressa");
  // Named by its first text.
  EXPECT_EQ(Narrow(balloon.szInfo), "Etiqueta \"kalvero\" não impressa: " + failed.reason);
  EXPECT_EQ(Narrow(balloon.szTip), "kalvero Monitor Argox");
  EXPECT_FALSE(IsWindowVisible(Handle()));
  ASSERT_EQ(Rows(Controls().lvHistorico), 2);
  EXPECT_EQ(SendMessageW(Controls().lvHistorico, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 1);

  // As Windows tells a click on the balloon, and as a user does under Wine, whose balloon tells
  // nothing: a click on the icon while the balloon is up.
  for (const UINT click : {UINT{NIN_BALLOONUSERCLICK}, UINT{WM_LBUTTONUP}}) {
    SCOPED_TRACE(click);
    ShowWindow(Handle(), SW_HIDE);
    Select(Controls().lvHistorico, 1);
    Form().TrayIcon1().ShowBalloon(Narrow(balloon.szInfoTitle), Narrow(balloon.szInfo));
    SendMessageW(Form().TrayIcon1().Window(), kTrayCallbackMessage, kTrayIconId, click);

    // A kept label opens in its own window; the history, behind it, has its entry chosen.
    EXPECT_EQ(SendMessageW(Controls().lvHistorico, LVM_GETNEXTITEM, -1, LVNI_SELECTED), 0);
    EXPECT_EQ(ItemText(Controls().lvHistorico, 0, colunaResultado), "erro");
    EXPECT_NE(testing::Text(Controls().lblRegistroEscolhido).find(" — erro — "), std::string::npos)
        << testing::Text(Controls().lblRegistroEscolhido);
    // The label as the printer would have drawn it.
    TfrmEtiqueta& label = Form().JanelaEtiqueta();
    EXPECT_TRUE(IsWindowVisible(label.Handle()));
    EXPECT_EQ(testing::Text(label.Handle()), "Etiqueta de " + HistoryRowOf(failed).time);
    EXPECT_TRUE(RunUntil([&] { return label.Picture().HasPicture(); }));
    ShowWindow(label.Handle(), SW_HIDE);
  }
  EXPECT_TRUE(errors.empty());
}

// No folder chosen (the first start): the balloon says what to do, and its click opens the window
// on "Controle" with the folder browser.
TEST_F(HistoryWindowTest, ABalloonAboutNoFolderLeadsToTheFolderBrowser) {
  fs::remove(ini);
  Form().Programa().Start();
  Form().Programa().TimerMonitorArgoxTimer();
  Settle();

  ASSERT_EQ(balloons.size(), 1u);
  EXPECT_EQ(Narrow(balloons[0].szInfoTitle), "Monitoramento parado");
  EXPECT_EQ(Narrow(balloons[0].szInfo),
            "nenhuma pasta monitorada foi escolhida\nClique aqui para escolher a pasta.");
  Form().Janela().ShowHistoryPage();
  SendMessageW(Form().TrayIcon1().Window(), kTrayCallbackMessage, kTrayIconId,
               NIN_BALLOONUSERCLICK);

  EXPECT_TRUE(IsWindowVisible(Handle()));
  EXPECT_TRUE(IsWindowVisible(Controls().TabSheet1));
  EXPECT_FALSE(IsWindowVisible(Controls().TabSheetHistorico));
  ASSERT_EQ(browsed.size(), 1u);
  EXPECT_EQ(browsed[0].title, "Selecione a pasta de monitoramento");
  EXPECT_EQ(browsed[0].owner, Handle());
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryWindowTest, APrintedLabelIsSeenSavedAsItsPictureAndPrintedAgainFromItsWindow) {
  Form().Programa().FormCreate();
  ASSERT_TRUE(RunUntil([&] { return Form().Watcher()->Armed(); }));
  WriteFile(Usual(), kLabel);
  ASSERT_TRUE(RunUntil([&] { return fs::exists(Printed()); }));
  ASSERT_TRUE(RunUntil([&] { return Rows(Controls().lvHistorico) == 1; }));

  Form().Janela().ShowHistoryPage();
  Select(Controls().lvHistorico, 0);
  // "Ver etiqueta" waits for an entry to be chosen.
  EXPECT_TRUE(IsWindowEnabled(Controls().btnVerEtiqueta));
  Click(Controls().btnVerEtiqueta);
  TfrmEtiqueta& label = Form().JanelaEtiqueta();
  const TfrmEtiquetaControls& c = label.Controls();
  ASSERT_TRUE(IsWindowVisible(label.Handle()));
  ASSERT_TRUE(RunUntil([&] { return label.Picture().HasPicture(); }));
  // The archive's index lists it too, chosen.
  ASSERT_TRUE(RunUntil([&] { return Rows(c.lvEncontradas) == 1; }));
  EXPECT_EQ(ItemText(c.lvEncontradas, 0, 2), "kalvero");
  EXPECT_EQ(SendMessageW(c.lvEncontradas, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED),
            0);

  // "Salvar imagem…": the renderer's picture of the label printed, byte for byte as its PNG.
  const fs::path expected = temp.path() / "esperada.png";
  std::string error;
  ASSERT_TRUE(render::WritePng(render::PreviewLabelJob(kLabel).labels.at(0), expected, error));
  picture = temp.path() / testing::FromUtf8("imagem ç.png");
  Click(c.btnSalvarImagem);
  ASSERT_TRUE(RunUntil(
      [&] { return fs::exists(*picture) && fs::file_size(*picture) == fs::file_size(expected); }));
  EXPECT_EQ(ReadFile(*picture), ReadFile(expected));

  // "Imprimir de novo", asked in the label's window, prints the label once more and records it
  // as printed again.
  Click(c.btnImprimirDeNovo);
  ASSERT_EQ(owners, std::vector<HWND>{label.Handle()});
  ASSERT_TRUE(RunUntil([&] { return Rows(Controls().lvHistorico) == 2; }));
  EXPECT_EQ(port.Captured(), kLabel);
  EXPECT_EQ(Form().Programa().History().at(0).outcome, LogOutcome::Printed);
  EXPECT_NE(Form().Programa().History().at(0).reason.find(kReprintedFromStart), std::string::npos);
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(errors.empty());
}

// What the thread timer below does inside the menu's loop (timer procedures get no context).
std::function<void()> insideTheMenu;

void CALLBACK InsideTheMenu(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (insideTheMenu) insideTheMenu();
}

// The pass runs on its own thread: an open tray menu neither holds it nor is disturbed by it.
TEST_F(HistoryWindowTest, ALabelIsPrintedWhileTheTrayMenuStaysOpen) {
  Form().Programa().Start();
  ASSERT_TRUE(RunUntil([&] { return Form().Watcher()->Armed(); }));
  // How often the menu's loop looks whether the label was filed.
  constexpr UINT kLookMilliseconds = 100;
  const auto end = Clock::now() + kWindowPatience;
  bool filedInsideTheMenu = false;
  insideTheMenu = [&] {
    filedInsideTheMenu = fs::exists(Printed());
    if (filedInsideTheMenu || Clock::now() >= end) {
      EndMenu();
      return;
    }
    SetTimer(nullptr, 0, kLookMilliseconds, InsideTheMenu);
  };
  test::MenuWatch watch([&](HWND) { SetTimer(nullptr, 0, kLookMilliseconds, InsideTheMenu); });
  WriteFile(Usual(), kLabel);

  // Returns once the menu has closed.
  SendMessageW(Form().TrayIcon1().Window(), kTrayCallbackMessage, kTrayIconId, WM_RBUTTONDOWN);
  insideTheMenu = {};

  EXPECT_EQ(watch.MenusSeen(), 1);
  EXPECT_TRUE(filedInsideTheMenu);
  EXPECT_EQ(port.Captured(), kLabel);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero

// The window "Etiqueta" in Win32 with the program layer's viewer behind it (program/label_viewer.h)
// over the program's archive of three labels: it opens on the chosen entry with the printer's
// picture fitted, what the label says and its record line; its own list's arrows move the entry;
// the zoom from the keys, the buttons and the wheel; "Salvar imagem…" writes the renderer's
// picture; a job that is no label shows its text; the keyboard order. Then from the main window of
// the program: "Ver etiqueta", the history's arrows, double-click and Enter.
#include <windows.h>
#include <commctrl.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/label_archive.h"
#include "history/label_log.h"
#include "program/history_page.h"
#include "program/label_viewer.h"
#include "program/label_window.h"
#include "render/preview.h"
#include "sample_archive.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
namespace lw = label_window;
using testing::Text;

// The three labels kept: a ZPL label with texts and a barcode, a PPLB one, and a job that is no
// label language.
const std::string kPedido =
    "^XA^CI28^PW600^LL400^FO30,30^A0N,40,40^FDPEDIDO 12345^FS^FO30,90^A0N,30,30^FDJoão Silva^FS"
    "^FO30,150^BCN,100,Y,N,N^FD12345^FS^PQ2^XZ";
const std::string kCaixa = "N\nq400\nQ200,24\nA20,20,0,4,1,1,N,\"CAIXA 2 DE 3\"\nP1\n";
const std::string kTexto = "Olá, isto não é uma etiqueta.\nSegunda linha do texto.\n";

LogEntry Record(int minute, LogOutcome outcome) {
  return LogEntry{LocalTime{2026, 12, 15, 10, minute, 0}, outcome, "LPT1:", 100, ""};
}

// The names of label_window.h as the Win32 window's controls.
HWND Named(const TfrmEtiquetaControls& c, const char* name) {
  const std::pair<const char*, HWND> controls[] = {
      {lw::kEdtProcurar, c.edtProcurar},
      {lw::kCbResultado, c.cbResultado},
      {lw::kEdtDia, c.edtDia},
      {lw::kLvEncontradas, c.lvEncontradas},
      {lw::kPbEtiqueta, c.pbEtiqueta},
      {lw::kBtnAjustar, c.btnAjustar},
      {lw::kBtnTamanhoReal, c.btnTamanhoReal},
      {lw::kBtnMenos, c.btnMenos},
      {lw::kBtnMais, c.btnMais},
      {lw::kLvConteudo, c.lvConteudo},
      {lw::kLvIgnorados, c.lvIgnorados},
      {lw::kBtnImprimirDeNovo, c.btnImprimirDeNovo},
      {lw::kBtnSalvarImagem, c.btnSalvarImagem},
  };
  for (const auto& [controlName, control] : controls) {
    if (std::string(controlName) == name) return control;
  }
  return nullptr;
}

std::vector<std::string> Rows(HWND list, int column = 0) {
  std::vector<std::string> rows;
  const auto count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) rows.push_back(testing::ItemText(list, row, column));
  return rows;
}

int Chosen(HWND list) {
  return static_cast<int>(
      SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

bool Visible(HWND window) {
  return (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs `window`'s events until `done` or the window patience runs out.
template <typename Done>
bool RunUntil(EventLoop& loop, Done done) {
  const auto end = std::chrono::steady_clock::now() + testing::kWindowPatience;
  while (!done() && std::chrono::steady_clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    loop.ProcessMessages();
  }
  return done();
}

// A key pressed in the focused control, through the loop's keyboard navigation.
void Press(EventLoop& loop, WPARAM key) {
  PostMessageW(GetFocus(), WM_KEYDOWN, key, 0);
  loop.ProcessMessages();
}

void Type(EventLoop& loop, HWND control, wchar_t character) {
  PostMessageW(control, WM_CHAR, character, 0);
  loop.ProcessMessages();
}

class LabelWindowTest : public ::testing::TestWithParam<int> {
 protected:
  LabelWindowTest() {
    window.SetEvents(&viewer);
    loop.AddDialogWindow(window.Handle());
  }
  ~LabelWindowTest() override { window.SetEvents(nullptr); }

  const TfrmEtiquetaControls& Controls() const { return window.Controls(); }
  const LogEntry& RecordOf(int minute) const {
    for (const testing::SampleLabelKept& label : kept) {
      if (label.record.time.minute == minute) return label.record;
    }
    throw std::logic_error("no such entry");
  }
  // Opens the window on an entry, as the history page does, and waits for its picture or text.
  void Open(int minute) {
    viewer.Open(RecordOf(minute));
    ASSERT_TRUE(RunUntil(loop, [&] { return Loaded(); }));
    SetForegroundWindow(window.Handle());
  }
  bool Loaded() const {
    return viewer.Shown() && viewer.Shown()->id != 0 &&
           (window.Picture().HasPicture() || Visible(Controls().edtTextoTrabalho));
  }
  // The renderer's first picture of a kept label.
  static render::LabelPicture PictureOf(const std::string& job) {
    return render::PreviewLabelJob(job).labels.at(0);
  }
  // Screen pixels per printer dot for a scale of the program's.
  double OnScreen(double scale) const { return scale * window.Dpi() / 96.0; }

  EventLoop loop;
  testing::TempFolder temp{u8"kalvero-etiqueta"};
  // Oldest first, as the passes recorded them: entries 1, 2 and 3.
  testing::SampleLabelKept kept[3] = {
      {Record(20, LogOutcome::Printed), kPedido},
      {Record(30, LogOutcome::Failed), kCaixa},
      {Record(40, LogOutcome::Printed), kTexto},
  };
  std::unique_ptr<LabelArchive> archive =
      testing::SampleArchive(temp.path() / std::string(kArchiveFolderName), kept);
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, std::string>> asked;
  std::optional<fs::path> answer;
  std::vector<std::string> reprinted;
  TfrmEtiqueta window{TfrmEtiquetaOptions{
      .dpi = GetParam(),
      .errorBox = [this](const std::string& text) { errors.push_back(text); },
      .imageFile =
          [this](HWND owner, const std::string& title, const std::string& suggested) {
            EXPECT_EQ(owner, window.Handle());
            asked.emplace_back(title, suggested);
            return answer;
          }}};
  // The archive's and the renderer's work runs on the window's thread here, through its loop, as
  // the program's workers' answers do.
  LabelViewer viewer{LabelViewerParts{
      .view = window,
      .warn = [this](const std::string& text) { warnings.push_back(text); },
      .onArchive =
          [this](std::function<void(LabelArchive*)> work) {
            loop.Post([this, work = std::move(work)] { work(archive.get()); });
          },
      .onRender = [this](std::function<void()> work) { loop.Post(std::move(work)); },
      .toWindow = [this](std::function<void()> task) { loop.Post(std::move(task)); },
      .reprint = [this](const ArchivedEntry&,
                        const std::string& bytes) { reprinted.push_back(bytes); },
  }};
};

TEST_P(LabelWindowTest, OpensOnTheEntryWithItsPictureFittedAndWhatTheLabelSays) {
  Open(20);
  const TfrmEtiquetaControls& c = Controls();
  EXPECT_TRUE(IsWindowVisible(window.Handle()));
  EXPECT_EQ(GetWindow(window.Handle(), GW_OWNER), nullptr) << "a window of its own";
  EXPECT_EQ(Text(window.Handle()), "Etiqueta de 15/12/2026 10:20:00");
  EXPECT_EQ(Text(c.lblRegistro), HistoryEntryText({HistoryRowOf(RecordOf(20))}, 0));
  EXPECT_NE(Text(c.lblDetalhes).find("ZPL"), std::string::npos);
  EXPECT_NE(Text(c.lblDetalhes).find("2 cópias"), std::string::npos);
  const std::vector<std::string> contents = Rows(c.lvConteudo);
  EXPECT_NE(std::find(contents.begin(), contents.end(), "Texto: \"PEDIDO 12345\""), contents.end());
  EXPECT_NE(std::find(contents.begin(), contents.end(), "Texto: \"João Silva\""), contents.end());
  // The search in force lists every entry, the one shown chosen.
  EXPECT_EQ(Rows(c.lvEncontradas, 2),
            (std::vector<std::string>{"", "CAIXA 2 DE 3", "PEDIDO 12345"}));
  EXPECT_EQ(Chosen(c.lvEncontradas), 2);
  EXPECT_EQ(Text(c.lblEncontradas), "3 etiquetas encontradas.");
  EXPECT_TRUE(IsWindowEnabled(c.btnImprimirDeNovo));
  EXPECT_TRUE(IsWindowEnabled(c.btnSalvarImagem));

  // Fitted: the whole picture in the area, filling it one way, no scroll bar.
  const render::LabelPicture picture = PictureOf(kPedido);
  const SIZE room = window.Picture().Room();
  const double scale = window.Picture().Scale();
  EXPECT_TRUE(viewer.Fitted());
  EXPECT_NEAR(scale, OnScreen(viewer.Scale()), 1e-9);
  EXPECT_LE(std::lround(picture.width * scale), room.cx);
  EXPECT_LE(std::lround(picture.height * scale), room.cy);
  EXPECT_TRUE(std::lround(picture.width * scale) >= room.cx - 2 ||
              std::lround(picture.height * scale) >= room.cy - 2);
  EXPECT_FALSE(GetWindowLongPtrW(c.pbEtiqueta, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
  EXPECT_EQ(Text(c.lblZoom), ZoomText(viewer.Scale(), true));

  // A smaller window fits it again, smaller.
  RECT bounds;
  GetWindowRect(window.Handle(), &bounds);
  SetWindowPos(window.Handle(), nullptr, 0, 0, bounds.right - bounds.left - 150,
               bounds.bottom - bounds.top - 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_LT(window.Picture().Scale(), scale);
  EXPECT_LE(std::lround(picture.width * window.Picture().Scale()), window.Picture().Room().cx);
  EXPECT_LE(std::lround(picture.height * window.Picture().Scale()), window.Picture().Room().cy);
  EXPECT_TRUE(errors.empty());
}

TEST_P(LabelWindowTest, TheZoomFromTheKeysTheButtonsAndTheWheel) {
  Open(20);
  const TfrmEtiquetaControls& c = Controls();
  const double fitted = viewer.Scale();
  SetFocus(c.pbEtiqueta);

  Type(loop, c.pbEtiqueta, L'1');
  EXPECT_EQ(viewer.Scale(), 1.0);
  EXPECT_NEAR(window.Picture().Scale(), OnScreen(1.0), 1e-9);
  EXPECT_EQ(Text(c.lblZoom), "100 %");
  Type(loop, c.pbEtiqueta, L'+');
  EXPECT_EQ(viewer.Scale(), NextZoomStep(1.0, true));
  EXPECT_NEAR(window.Picture().Scale(), OnScreen(viewer.Scale()), 1e-9);
  // Larger than the area: it scrolls.
  EXPECT_TRUE(GetWindowLongPtrW(c.pbEtiqueta, GWL_STYLE) & WS_HSCROLL);
  Type(loop, c.pbEtiqueta, L'-');
  EXPECT_EQ(viewer.Scale(), 1.0);
  Type(loop, c.pbEtiqueta, L'0');
  EXPECT_TRUE(viewer.Fitted());
  EXPECT_EQ(viewer.Scale(), fitted);

  // The keys work in the lists too, not in the fields, which take the characters.
  SetFocus(c.lvEncontradas);
  Type(loop, c.lvEncontradas, L'1');
  EXPECT_EQ(viewer.Scale(), 1.0);
  Type(loop, c.edtProcurar, L'0');
  EXPECT_FALSE(viewer.Fitted());
  EXPECT_EQ(Text(c.edtProcurar), "0");
  SetWindowTextW(c.edtProcurar, L"");

  // The buttons.
  struct Case {
    HWND button;
    double scale;
    bool fitted;
  };
  const Case buttons[] = {
      {c.btnAjustar, fitted, true},
      {c.btnTamanhoReal, 1.0, false},
      {c.btnMais, NextZoomStep(1.0, true), false},
      {c.btnMenos, 1.0, false},
      {c.btnMenos, NextZoomStep(1.0, false), false},
  };
  for (const Case& button : buttons) {
    SCOPED_TRACE(Text(button.button));
    SendMessageW(button.button, BM_CLICK, 0, 0);
    EXPECT_EQ(viewer.Scale(), button.scale);
    EXPECT_EQ(viewer.Fitted(), button.fitted);
    EXPECT_NEAR(window.Picture().Scale(), OnScreen(button.scale), 1e-9);
  }

  // The wheel over the picture zooms a step a notch, wherever the focus is (where the system
  // sends the wheel); the outcome keeps its choice.
  RECT picture;
  GetWindowRect(c.pbEtiqueta, &picture);
  const POINT middle{(picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2};
  for (const HWND focus : {c.pbEtiqueta, c.edtProcurar, c.lvEncontradas, c.cbResultado}) {
    SCOPED_TRACE(GetDlgCtrlID(focus));
    SetFocus(focus);
    const double before = viewer.Scale();
    SendMessageW(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, 2 * WHEEL_DELTA),
                 MAKELPARAM(middle.x, middle.y));
    EXPECT_EQ(viewer.Scale(), NextZoomStep(NextZoomStep(before, true), true));
    SendMessageW(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, -2 * WHEEL_DELTA),
                 MAKELPARAM(middle.x, middle.y));
    EXPECT_EQ(viewer.Scale(), before);
    // Beside the picture it does not.
    SendMessageW(focus, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                 MAKELPARAM(picture.left - 20, middle.y));
    EXPECT_EQ(viewer.Scale(), before);
  }
  EXPECT_EQ(SendMessageW(c.cbResultado, CB_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(errors.empty());
}

TEST_P(LabelWindowTest, ItsListsArrowsMoveTheEntryAndTheSearchFiltersIt) {
  Open(20);
  const TfrmEtiquetaControls& c = Controls();
  SetFocus(c.lvEncontradas);
  Press(loop, VK_UP);
  ASSERT_TRUE(RunUntil(loop, [&] { return viewer.Shown()->id == 2 && Loaded(); }));
  EXPECT_EQ(Text(window.Handle()), "Etiqueta de 15/12/2026 10:30:00");
  EXPECT_NE(Text(c.lblDetalhes).find("PPLB"), std::string::npos);
  EXPECT_EQ(Chosen(c.lvEncontradas), 1);

  // A job that is no label shows its text in the picture's place; there is no picture to save.
  Press(loop, VK_UP);
  ASSERT_TRUE(RunUntil(loop, [&] { return viewer.Shown()->id == 3 && Loaded(); }));
  EXPECT_TRUE(Visible(c.edtTextoTrabalho));
  EXPECT_FALSE(Visible(c.pbEtiqueta));
  EXPECT_EQ(Text(c.edtTextoTrabalho),
            "Olá, isto não é uma etiqueta.\r\nSegunda linha do texto.\r\n");
  EXPECT_FALSE(IsWindowEnabled(c.btnSalvarImagem));
  EXPECT_TRUE(IsWindowEnabled(c.btnImprimirDeNovo));
  // Tab leaves its text for the next stop, as in any field of a dialog.
  SetFocus(c.edtTextoTrabalho);
  Press(loop, VK_TAB);
  EXPECT_EQ(GetFocus(), c.btnAjustar);

  // Typing, the outcome and the day each search again, with what the window holds.
  SetFocus(c.edtProcurar);
  for (const wchar_t letter : std::wstring(L"CAIXA")) Type(loop, c.edtProcurar, letter);
  ASSERT_TRUE(RunUntil(loop, [&] { return Rows(c.lvEncontradas).size() == 1; }));
  EXPECT_EQ(Text(c.lblEncontradas), "1 etiqueta encontrada.");
  SendMessageW(c.cbResultado, CB_SETCURSEL, 1, 0);
  SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c.cbResultado), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(c.cbResultado));
  ASSERT_TRUE(RunUntil(loop, [&] { return Rows(c.lvEncontradas).empty(); }));
  EXPECT_EQ(Text(c.lblEncontradas), "Nenhuma etiqueta encontrada.");
  SetWindowTextW(c.edtDia, L"31/02/2026");
  EXPECT_EQ(Text(c.lblEncontradas), kDayInvalid);
  EXPECT_TRUE(errors.empty());
}

TEST_P(LabelWindowTest, SalvarImagemWritesTheRenderersPictureWhereTheChooserSays) {
  Open(20);
  const fs::path file = temp.path() / "etiqueta.png";
  answer = file;
  SendMessageW(Controls().btnSalvarImagem, BM_CLICK, 0, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, kSaveImageTitle);
  EXPECT_EQ(asked[0].second, "etiqueta-20261215-102000.png");
  ASSERT_TRUE(RunUntil(loop, [&] { return fs::exists(file) && fs::file_size(file) > 0; }));
  loop.ProcessMessages();
  // The renderer's own PNG of the same picture, byte for byte.
  const fs::path expected = temp.path() / "esperada.png";
  std::string error;
  ASSERT_TRUE(render::WritePng(PictureOf(kPedido), expected, error)) << error;
  EXPECT_EQ(FileBytes(file), FileBytes(expected));
  EXPECT_TRUE(warnings.empty());

  // Cancelled, nothing is written.
  answer.reset();
  fs::remove(file);
  SendMessageW(Controls().btnSalvarImagem, BM_CLICK, 0, 0);
  loop.ProcessMessages();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_FALSE(fs::exists(file));

  SendMessageW(Controls().btnImprimirDeNovo, BM_CLICK, 0, 0);
  EXPECT_EQ(reprinted, std::vector<std::string>{kPedido});
}

TEST_P(LabelWindowTest, TabGoesThroughTheControlsInTheirOrderAndRoundAgain) {
  Open(20);
  const TfrmEtiquetaControls& c = Controls();
  std::vector<HWND> order;
  for (const char* name : lw::kKeyboardOrder) {
    order.push_back(Named(c, name));
    ASSERT_NE(order.back(), nullptr) << name;
  }
  const HWND w = window.Handle();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const HWND next = order[(i + 1) % order.size()];
    EXPECT_EQ(GetNextDlgTabItem(w, order[i], FALSE), next) << lw::kKeyboardOrder[i];
    EXPECT_EQ(GetNextDlgTabItem(w, next, TRUE), order[i]) << lw::kKeyboardOrder[i];
  }
  // The Tab key itself, through the event loop; the window opened in the search field.
  ASSERT_EQ(GetFocus(), c.edtProcurar);
  for (std::size_t i = 1; i <= order.size(); ++i) {
    Press(loop, VK_TAB);
    EXPECT_EQ(GetFocus(), order[i % order.size()]) << "Tab " << i;
  }
  // Escape closes it (only hides it) and the program hears of it.
  Press(loop, VK_ESCAPE);
  EXPECT_FALSE(IsWindowVisible(w));
  EXPECT_FALSE(viewer.IsOpen());
  EXPECT_TRUE(errors.empty());
}

TEST_P(LabelWindowTest, ItOpensAtItsSizeNoSmallerThanItsLeastAndAgainWhereTheUserLeftIt) {
  Open(20);
  const HWND w = window.Handle();
  const auto scaled = [&](int pixels) { return MulDiv(pixels, window.Dpi(), 96); };
  RECT client;
  GetClientRect(w, &client);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // As large as the design says, where the screen has room for it.
  if (scaled(lw::kClientHeight) < work.bottom - work.top - 60) {
    EXPECT_EQ(client.right, scaled(lw::kClientWidth));
    EXPECT_EQ(client.bottom, scaled(lw::kClientHeight));
  }
  EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_THICKFRAME) << "resizable";

  SetWindowPos(w, nullptr, 30, 40, 200, 150, SWP_NOZORDER);
  GetClientRect(w, &client);
  EXPECT_GE(client.right, scaled(lw::kMinClientWidth));
  EXPECT_GE(client.bottom, scaled(lw::kMinClientHeight));
  // Every control still inside it.
  for (HWND child = GetWindow(w, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!Visible(child)) continue;
    const RECT bounds = testing::BoundsInParent(child);
    EXPECT_GE(bounds.left, 0) << GetDlgCtrlID(child);
    EXPECT_GE(bounds.top, 0) << GetDlgCtrlID(child);
    EXPECT_LE(bounds.right, client.right) << GetDlgCtrlID(child);
    EXPECT_LE(bounds.bottom, client.bottom) << GetDlgCtrlID(child);
    EXPECT_GT(bounds.bottom - bounds.top, 0) << GetDlgCtrlID(child);
  }

  // Closed and opened on another entry: where and as large as it was left.
  RECT left;
  GetWindowRect(w, &left);
  SendMessageW(w, WM_CLOSE, 0, 0);
  ASSERT_FALSE(IsWindowVisible(w));
  Open(30);
  RECT again;
  GetWindowRect(w, &again);
  EXPECT_TRUE(EqualRect(&left, &again));
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Dpi, LabelWindowTest, ::testing::Values(0, 144), [](const auto& info) {
  return info.param ? "At" + std::to_string(info.param) : "AtScreen";
});

// The system's "Save as" as AskImageFile opens it, driven from inside its modal loop by a thread
// timer: what it shows, and the file it gives back for a name typed without its extension.
struct SaveDialogDriver {
  static inline SaveDialogDriver* current = nullptr;
  std::wstring typed;   // empty: cancel
  int ticksLeft = 300;  // of 100 ms: a busy machine's Wine takes seconds to open it
  bool seen = false;
  std::string title;
  std::string kind;
  std::string name;

  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    SaveDialogDriver& self = *current;
    const HWND dialog = testing::VisibleDialog();
    if (!dialog) {
      if (--self.ticksLeft == 0) KillTimer(nullptr, timer);
      return;
    }
    KillTimer(nullptr, timer);
    self.seen = true;
    self.title = Text(dialog);
    // The classic controls of the file dialogs: the kind of file and the file's name.
    self.kind = Text(GetDlgItem(dialog, cmb1));
    const HWND name =
        GetDlgItem(dialog, cmb13) ? GetDlgItem(dialog, cmb13) : GetDlgItem(dialog, edt1);
    self.name = Text(name);
    if (self.typed.empty()) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    SetWindowTextW(name, self.typed.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }
};

TEST(AskImageFile, OffersPngFilesUnderItsTitleWithTheNameSuggestedAndGivesTheFileChosen) {
  const testing::TempFolder temp{u8"kalvero-salvar"};
  SaveDialogDriver driver;
  driver.typed = (temp.path() / testing::FromUtf8("etiqueta ção")).wstring();
  SaveDialogDriver::current = &driver;
  SetTimer(nullptr, 0, 100, SaveDialogDriver::Tick);
  const std::optional<fs::path> chosen =
      AskImageFile(nullptr, kSaveImageTitle, "etiqueta-20261215-102000.png");
  ASSERT_TRUE(driver.seen) << "the dialog did not open";
  EXPECT_EQ(driver.title, kSaveImageTitle);
  EXPECT_EQ(driver.kind, "Imagens PNG (*.png)");
  EXPECT_EQ(driver.name, "etiqueta-20261215-102000.png");
  ASSERT_TRUE(chosen);
  // A name typed without its extension gets the picture's.
  EXPECT_EQ(*chosen, temp.path() / testing::FromUtf8("etiqueta ção.png"));

  SaveDialogDriver cancelling;
  SaveDialogDriver::current = &cancelling;
  SetTimer(nullptr, 0, 100, SaveDialogDriver::Tick);
  EXPECT_FALSE(AskImageFile(nullptr, kSaveImageTitle, "etiqueta.png"));
  EXPECT_TRUE(cancelling.seen);
}

// From the main window of the program: the page "Histórico" opens the window and moves it.
class HistoryOpensLabelTest : public testing::WindowTest {
 protected:
  HistoryOpensLabelTest() {
    LabelLog record(ini.parent_path() / std::string(kLogFileName));
    for (const int minute : {20, 30, 40}) record.Append(Record(minute, LogOutcome::Printed));
  }
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.warning = [this](const std::string&, const std::string& text) {
      warnings.push_back(text);
    };
    return options;
  }
  HWND LabelWindow() { return Form().JanelaEtiqueta().Handle(); }
  void Choose(int row) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(Controls().lvHistorico, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  void ShowHistory() {
    Form().Programa().FormCreate();
    Form().Janela().ShowHistoryPage();
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
  }
  std::vector<std::string> warnings;
};

TEST_F(HistoryOpensLabelTest, VerEtiquetaOpensTheChosenEntryAndTheArrowsMoveIt) {
  ShowHistory();
  Click(Controls().btnVerEtiqueta);
  EXPECT_EQ(warnings, std::vector<std::string>{kVerEtiquetaNoneChosen});
  EXPECT_FALSE(IsWindowVisible(LabelWindow()));

  // Newest first: the second row is 10:30.
  Choose(1);
  Click(Controls().btnVerEtiqueta);
  ASSERT_TRUE(IsWindowVisible(LabelWindow()));
  EXPECT_EQ(Text(LabelWindow()), "Etiqueta de 15/12/2026 10:30:00");

  // The arrow keys in the history, through the main window's keyboard navigation.
  SetForegroundWindow(Handle());
  SetFocus(Controls().lvHistorico);
  PostMessageW(Controls().lvHistorico, WM_KEYDOWN, VK_DOWN, 0);
  loop.ProcessMessages();
  EXPECT_EQ(Text(LabelWindow()), "Etiqueta de 15/12/2026 10:20:00");
  PostMessageW(Controls().lvHistorico, WM_KEYDOWN, VK_UP, 0);
  PostMessageW(Controls().lvHistorico, WM_KEYDOWN, VK_UP, 0);
  loop.ProcessMessages();
  EXPECT_EQ(Text(LabelWindow()), "Etiqueta de 15/12/2026 10:40:00");
  EXPECT_EQ(Text(Form().JanelaEtiqueta().Controls().lblRegistro),
            HistoryEntryText({HistoryRowOf(Record(40, LogOutcome::Printed))}, 0));

  // Closed, the window stays closed while the choice moves.
  SendMessageW(LabelWindow(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(LabelWindow()));
  PostMessageW(Controls().lvHistorico, WM_KEYDOWN, VK_DOWN, 0);
  loop.ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(LabelWindow()));
  EXPECT_TRUE(errors.empty());
}

TEST_F(HistoryOpensLabelTest, ADoubleClickOrEnterOnARowOpensIt) {
  ShowHistory();
  const HWND list = Controls().lvHistorico;
  RECT row{LVIR_BOUNDS};
  SendMessageW(list, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  const LPARAM at = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
  SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  EXPECT_FALSE(IsWindowVisible(LabelWindow())) << "one click only chooses";
  SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(list, WM_LBUTTONUP, 0, at);
  ASSERT_TRUE(IsWindowVisible(LabelWindow()));
  EXPECT_EQ(Text(LabelWindow()), "Etiqueta de 15/12/2026 10:20:00");

  SendMessageW(LabelWindow(), WM_CLOSE, 0, 0);
  SetForegroundWindow(Handle());
  SetFocus(list);
  Choose(0);
  PostMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
  loop.ProcessMessages();
  ASSERT_TRUE(IsWindowVisible(LabelWindow()));
  EXPECT_EQ(Text(LabelWindow()), "Etiqueta de 15/12/2026 10:40:00");
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero

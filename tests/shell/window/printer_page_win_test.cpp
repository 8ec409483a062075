// The page "Impressora" in the real window, and labels reaching the printer "Porta" names: the
// page's controls, the list of the prefix's printers filled each time the page comes to the front,
// a choice picked or typed and stored into the settings file, a refused one that writes nothing,
// Label1 on "Controle", and whole passes through a registry printer and a loopback network
// printer. What the page decides is tested natively (tests/shell/program).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/doubles/loopback_listener.h"
#include "monitor/label_job.h"
#include "tests/doubles/registry_printer_win.h"
#include "settings/settings.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::BoundsInParent;
using testing::Text;
using testing::Utf8;

const std::string kLpt1Sentence =
    "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.";
// Names of this test program's own: other test programs define printers in the same prefix.
constexpr char kPagePrinter[] = "kalvero Argox Página";
constexpr char kPlugged[] = "kalvero Argox Plugada";
// Short, so a test need not wait ten seconds for its tick.
constexpr std::chrono::milliseconds kShortInterval{200};

std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + "^XA\r\n\x1a\r\n" + bytes;
}

std::vector<std::string> ListItems(HWND list) {
  std::vector<std::string> items;
  const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    item.resize(static_cast<std::size_t>(
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
    items.push_back(Narrow(item));
  }
  return items;
}

class PrinterPageTest : public testing::WindowTest {
 protected:
  // "Porta" as the settings file holds it: the profile functions strip the spaces around a value
  // when they read it, so the file itself shows what was kept of what the user wrote. (They drop
  // the spaces before a value when they write it, too; ParsePorta ignores those anyway.) The file
  // is in UTF-16 (after its byte order mark).
  std::string PortaInFile() const {
    const std::string bytes = testing::ReadFile(ini);
    if (bytes.size() < 2) return "(no file)";
    const std::string file = Narrow(std::wstring_view(
        reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / sizeof(wchar_t)));
    const std::string key = "\r\nPorta=";
    const auto start = file.find(key);
    if (start == std::string::npos) return "(none)";
    const auto end = file.find("\r\n", start + key.size());
    return file.substr(start + key.size(), end - start - key.size());
  }
  // The user clicks the tab `index` of the page control.
  void ClickTab(int index) {
    const HWND strip = Controls().pcPrincipal;
    RECT tab{};
    ASSERT_TRUE(SendMessageW(strip, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&tab)));
    const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageW(strip, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(strip, WM_LBUTTONUP, 0, at);
    ASSERT_EQ(SendMessageW(strip, TCM_GETCURSEL, 0, 0), index);
  }
  // The list shows `item`, once the printers were looked up (away from the window's thread).
  bool Lists(const std::string& item) {
    return RunUntil([&] {
      const std::vector<std::string> items = ListItems(Controls().lstImpressoras);
      return std::find(items.begin(), items.end(), item) != items.end();
    });
  }
  // The user clicks the entry of the list whose text is `item`.
  void PickItem(const std::string& item) {
    ASSERT_TRUE(Lists(item));
    const HWND list = Controls().lstImpressoras;
    const auto index =
        SendMessageW(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(Widen(item).c_str()));
    ASSERT_NE(index, LB_ERR) << item;
    SendMessageW(list, LB_SETCURSEL, index, 0);
    // What the list box tells its parent for a click.
    SendMessageW(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  }
  void Type(const std::string& text) { SetWindowTextW(Controls().edtPorta, Widen(text).c_str()); }
};

TEST_F(PrinterPageTest, ThePagesControlsAreItsOwnWithTheirTextsAndKeyboardStops) {
  const TfrmPrincipalControls& c = Controls();
  const struct {
    const char* name;
    HWND control;
    const wchar_t* windowClass;
    const char* text;
    bool tabStop;
  } cases[] = {
      {"lblImpressoras", c.lblImpressoras, WC_STATICW,
       "Portas e impressoras deste computador (clique em uma para escolhê-la):", false},
      {"lstImpressoras", c.lstImpressoras, WC_LISTBOXW, "", true},
      {"lblPorta", c.lblPorta, WC_STATICW,
       "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):", false},
      {"edtPorta", c.edtPorta, WC_EDITW, "", true},
      {"btnGravarPorta", c.btnGravarPorta, WC_BUTTONW, "Gravar", true},
      {"lblMensagemPorta", c.lblMensagemPorta, WC_STATICW, "", false},
  };
  for (const auto& control : cases) {
    SCOPED_TRACE(control.name);
    ASSERT_NE(control.control, nullptr);
    EXPECT_EQ(GetParent(control.control), c.tsImpressora);
    wchar_t windowClass[64] = {};
    GetClassNameW(control.control, windowClass, 64);
    EXPECT_STREQ(windowClass, control.windowClass);
    EXPECT_EQ(Text(control.control), control.text);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control.control, GWL_STYLE));
    EXPECT_EQ((style & WS_TABSTOP) != 0, control.tabStop);
    // Everything on the page fits on it.
    const RECT bounds = BoundsInParent(control.control);
    RECT page;
    GetClientRect(c.tsImpressora, &page);
    EXPECT_LE(bounds.right, page.right);
    EXPECT_LE(bounds.bottom, page.bottom);
  }
  EXPECT_TRUE(GetWindowLongPtrW(c.lstImpressoras, GWL_STYLE) & LBS_NOTIFY);
}

TEST_F(PrinterPageTest, TheTabBringsThePageWithThePrintersPresentEachTimeItIsShown) {
  const auto unixFolder = testing::UnixPath(temp.path());
  if (!unixFolder) GTEST_SKIP() << "needs Wine: the test printers' ports are Unix commands";
  testing::RegistryPrinter printer(kPagePrinter, "|cat > /dev/null");
  ASSERT_TRUE(printer.ok());
  GravarPorta("192.168.0.50:9100", ini);
  Form().Programa().FormCreate();
  const std::string pagePrinter = "impressora do Windows \"" + std::string(kPagePrinter) + "\"";
  const std::string plugged = "impressora do Windows \"" + std::string(kPlugged) + "\"";

  ClickTab(1);

  EXPECT_TRUE(IsWindowVisible(Controls().tsImpressora) || !IsWindowVisible(Handle()));
  EXPECT_FALSE(GetWindowLongPtrW(Controls().TabSheet1, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongPtrW(Controls().tsImpressora, GWL_STYLE) & WS_VISIBLE);
  ASSERT_TRUE(Lists(pagePrinter));
  std::vector<std::string> items = ListItems(Controls().lstImpressoras);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front(), "porta paralela LPT1");
  EXPECT_NE(std::find(items.begin(), items.end(), pagePrinter), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), plugged), items.end());
  EXPECT_EQ(Text(Controls().edtPorta), "192.168.0.50:9100");
  EXPECT_EQ(Text(Controls().lblMensagemPorta),
            "A impressão será feita pela rede, no endereço 192.168.0.50:9100, em uma impressora "
            "Argox OS 214 Plus ou compatível.");

  // A printer plugged in while the program runs is there the next time the page is shown.
  testing::RegistryPrinter pluggedIn(kPlugged, "|cat > /dev/null");
  ASSERT_TRUE(pluggedIn.ok());
  ClickTab(0);
  EXPECT_TRUE(GetWindowLongPtrW(Controls().TabSheet1, GWL_STYLE) & WS_VISIBLE);
  ClickTab(1);
  EXPECT_TRUE(Lists(plugged));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterPageTest, APickedPortStoredWithGravarIsPortaAndLabel1NamesIt) {
  Form().Programa().FormCreate();
  EXPECT_EQ(Text(Controls().Label1), kLpt1Sentence);
  const int lpt1Width = BoundsInParent(Controls().Label1).right;
  ClickTab(1);

  PickItem("porta paralela LPT1");
  EXPECT_EQ(Text(Controls().edtPorta), "LPT1:");
  Type(" lpt2: ");
  Click(Controls().btnGravarPorta);

  // Stored as typed: not turned into "LPT2:".
  EXPECT_EQ(PortaInFile(), "lpt2: ");
  const std::string sentence =
      "A impressão será feita pela porta LPT2 em uma impressora Argox OS 214 Plus ou compatível.";
  EXPECT_EQ(Text(Controls().Label1), sentence);
  EXPECT_EQ(Text(Controls().lblMensagemPorta), "Escolha gravada. " + sentence);
  EXPECT_EQ(Form().Programa().TextoDaImpressora(), "lpt2:");
  EXPECT_EQ(BoundsInParent(Controls().Label1).right, lpt1Width);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterPageTest, EnterInTheFieldStoresTheChoiceAsGravarDoes) {
  Form().Programa().FormCreate();
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  ClickTab(1);
  SetFocus(Controls().edtPorta);
  ASSERT_EQ(GetFocus(), Controls().edtPorta);
  Type("127.0.0.1:9100");

  // The Enter key itself, through the event loop's keyboard navigation.
  PostMessageW(Controls().edtPorta, WM_KEYDOWN, VK_RETURN, 0);
  loop.ProcessMessages();

  EXPECT_EQ(PortaInFile(), "127.0.0.1:9100");
  EXPECT_EQ(GetFocus(), Controls().edtPorta);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterPageTest, ATypedTextThatNamesNoPrinterIsRefusedWithItsReasonAndNothingIsWritten) {
  Form().Programa().FormCreate();
  ClickTab(1);
  for (const char* typed : {"192.168.0.50:99999", "COM1:9600,q", "LPT0:"}) {
    SCOPED_TRACE(typed);
    Type(typed);
    Click(Controls().btnGravarPorta);
    EXPECT_EQ(Text(Controls().lblMensagemPorta).rfind("Escolha não gravada: ", 0), 0u)
        << Text(Controls().lblMensagemPorta);
    EXPECT_EQ(Text(Controls().edtPorta), typed);
  }
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_EQ(Text(Controls().Label1), kLpt1Sentence);
  EXPECT_TRUE(errors.empty());
}

TEST_F(PrinterPageTest, ALongPrinterNameEndsAtTheGroupBoxsEdge) {
  GravarPorta(std::string(200, 'W'), ini);
  Form().Programa().FormCreate();
  const RECT label = BoundsInParent(Controls().Label1);
  const RECT box = BoundsInParent(Controls().GroupBox34);
  EXPECT_LE(label.right, box.right);
  EXPECT_EQ(Text(Controls().Label1).rfind("A impressão será feita pela impressora \"WWW", 0), 0u);
}

// The tip the mouse finds on Label1.
std::string Label1Tip(const TfrmPrincipalControls& c) {
  wchar_t text[1024] = {};
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = c.TabSheet1;
  tool.uId = reinterpret_cast<UINT_PTR>(c.Label1);
  tool.lpszText = text;
  SendMessageW(c.hint, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return Narrow(text);
}

// Label1 within the group box and above its button: a sentence too long for a line takes two,
// and one longer still loses the middle of the name, which the label's tip reads whole. The short
// one is as it always was.
TEST_F(PrinterPageTest, Label1TakesASecondLineThenLeavesOutTheMiddleOfTheName) {
  struct Case {
    const char* name;
    std::string sentence;
    int lines;
    bool shortened;
  };
  const std::string argox = " em uma impressora Argox OS 214 Plus ou compatível.";
  const Case cases[] = {
      {"LPT1", kLpt1Sentence, 1, false},
      {"a long printer name",
       "A impressão será feita pela impressora \"Argox OS-214 plus da expedição\" do Windows, "
       "uma Argox OS 214 Plus ou compatível.",
       2, false},
      {"a name no two lines hold",
       "A impressão será feita pela impressora \"" + std::string(200, 'W') +
           "\" do Windows, uma "
           "Argox OS 214 Plus ou compatível.",
       2, true},
      {"a path no two lines hold",
       "A impressão será feita pela porta \\\\servidor\\" + std::string(200, 'x') + argox, 2, true},
  };
  const TfrmPrincipalControls& c = Controls();
  const RECT box = BoundsInParent(c.GroupBox34);
  const RECT button = BoundsInParent(c.btnAbrirPastaSelecionada);
  const RECT oneLine = BoundsInParent(c.Label1);
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    Form().Janela().ShowPrintTarget(each.sentence);
    const std::string text = Text(c.Label1);
    const RECT label = BoundsInParent(c.Label1);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, each.lines) << text;
    EXPECT_EQ(label.left, oneLine.left);
    EXPECT_EQ(label.top, oneLine.top);
    EXPECT_LE(label.right, box.right - (oneLine.left - box.left));
    EXPECT_LE(label.bottom, button.top);
    if (each.lines == 1) {
      EXPECT_EQ(label.bottom, oneLine.bottom);
      EXPECT_EQ(label.right, oneLine.right);
    } else {
      EXPECT_GT(label.bottom - label.top, oneLine.bottom - oneLine.top);
    }
    // Read across its lines, as one sentence.
    std::string joined = text;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    if (each.shortened) {
      EXPECT_NE(text.find("…"), std::string::npos) << text;
      // The start and the end of the sentence are there; what is left out is in the tip.
      EXPECT_EQ(joined.substr(0, 45), each.sentence.substr(0, 45));
      EXPECT_EQ(joined.substr(joined.size() - 55), each.sentence.substr(each.sentence.size() - 55));
      EXPECT_EQ(Label1Tip(c), each.sentence);
    } else {
      EXPECT_EQ(joined, each.sentence);
      EXPECT_EQ(Label1Tip(c), "");
    }
  }
  EXPECT_TRUE(errors.empty());
}

// Whole passes on the window's own timer: a label dropped into the monitored folder reaches the
// printer "Porta" names and is filed.
class PortaPassTest : public PrinterPageTest {
 protected:
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = PrinterPageTest::Options();
    options.monitorInterval = kShortInterval;
    options.statusPause = std::chrono::milliseconds(10);
    return options;
  }
  void SetUp() override {
    fs::create_directories(labels);
    GravarPastaMonitorada(Utf8(labels) + "\\", ini);
  }
  void Drop(const std::string& bytes) {
    testing::WriteFile(labels / std::string(kLabelFileName), bytes);
  }
  fs::path Filed(const char* folder) const { return labels / folder / std::string(kLabelFileName); }

  fs::path labels = temp.path() / "Etiquetas";
};

TEST_F(PortaPassTest, ALabelReachesTheWindowsPrinterChosenOnThePage) {
  const auto unixFolder = testing::UnixPath(temp.path());
  if (!unixFolder) GTEST_SKIP() << "needs Wine: the test printers' ports are Unix commands";
  testing::RegistryPrinter printer(kPagePrinter, "|cat > '" + *unixFolder + "/printer.out'");
  ASSERT_TRUE(printer.ok());
  Form().Programa().FormCreate();
  ClickTab(1);
  PickItem("impressora do Windows \"" + std::string(kPagePrinter) + "\"");
  Click(Controls().btnGravarPorta);
  ASSERT_EQ(LerPorta(ini), kPagePrinter);
  const std::string bytes = EveryByteValue();

  Drop(bytes);

  ASSERT_TRUE(RunUntil([&] { return fs::exists(Filed("Impressos")); }));
  EXPECT_EQ(testing::ReadFile(temp.path() / "printer.out"), bytes);
  EXPECT_EQ(testing::ReadFile(Filed("Impressos")), bytes);
  EXPECT_FALSE(fs::exists(Filed("Erro")));
  EXPECT_TRUE(errors.empty());
}

TEST_F(PortaPassTest, ALabelReachesTheNetworkPrinterAndAMalformedPortaFilesItIntoErro) {
  testing::LoopbackListener printer(testing::LoopbackListener::kIpv4,
                                    testing::LoopbackListener::Mode::ReadAll);
  ASSERT_TRUE(printer.ok());
  // Written by hand, with spaces around.
  const std::string porta = "  127.0.0.1:" + std::to_string(printer.port()) + " ";
  GravarPorta(porta, ini);
  Form().Programa().FormCreate();
  EXPECT_EQ(Form().Programa().TextoDaImpressora(), porta.substr(2, porta.size() - 3));
  const std::string bytes = EveryByteValue();

  Drop(bytes);

  ASSERT_TRUE(RunUntil([&] { return fs::exists(Filed("Impressos")); }));
  EXPECT_EQ(printer.Received(), bytes);
  EXPECT_EQ(PortaInFile(), porta.substr(2));

  // A port number out of range: the label goes to "Erro", Label1 says why, and the settings
  // file keeps what the user wrote.
  const std::string malformed = "127.0.0.1:99999";
  GravarPorta(malformed, ini);
  Form().Programa().FormCreate();
  Drop("segunda");

  ASSERT_TRUE(RunUntil([&] { return fs::exists(Filed("Erro")); }));
  EXPECT_EQ(testing::ReadFile(Filed("Erro")), "segunda");
  // Read across its lines: the sentence is longer than one.
  std::string sentence = Text(Controls().Label1);
  std::replace(sentence.begin(), sentence.end(), '\n', ' ');
  EXPECT_EQ(sentence,
            "A impressão não será feita: a porta de rede \"99999\" não existe (use 1 a 65535, em "
            "geral 9100).");
  EXPECT_EQ(PortaInFile(), malformed);
  EXPECT_EQ(printer.Received(), bytes) << "nothing more reached the printer";
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero

// The shell's real folder browser, opened from the window and driven from inside its own modal
// loop: where it opens, what it shows, what the program's state is while it is open, and what
// confirming and cancelling give.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "settings/settings.h"
#include "tests/shell/tray/test_support.h"
#include "win/dialogs_win.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::FromUtf8;
using testing::Utf8;

struct CentringCase {
  RECT window;
  RECT area;
  POINT origin;
};

TEST(CentredOrigin, HalvesAreRoundedTowardsZero) {
  const CentringCase cases[] = {
      {{0, 0, 300, 200}, {0, 0, 1024, 768}, {362, 284}},
      {{50, 60, 351, 261}, {0, 0, 1024, 768}, {361, 283}},  // odd differences round down
      {{0, 0, 300, 200}, {1920, -100, 3200, 924}, {2410, 312}},
      {{0, 0, 1101, 801}, {0, 0, 1024, 768}, {-38, -16}},  // larger than the area: towards zero
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 0}},
  };
  for (const CentringCase& c : cases) {
    const POINT origin = CentredOrigin(c.window, c.area);
    EXPECT_EQ(origin.x, c.origin.x);
    EXPECT_EQ(origin.y, c.origin.y);
  }
}

// What the browser looked like and what the program's state was while it was open.
struct Observed {
  bool seen = false;
  RECT bounds{};
  RECT monitor{};
  bool titleShown = false;
  std::wstring selected;  // the folder tree's selected item when the button was pressed
  bool ownerEnabled = true;
  UINT errorMode = 0;
};

// Runs inside the browser's modal loop: a thread timer finds the browser, looks at it and
// presses one of its buttons.
struct BrowserDriver {
  static inline BrowserDriver* current = nullptr;

  HWND owner = nullptr;
  std::wstring title;
  // The tree item to wait for before pressing the button: the browser selects a preselected
  // folder level by level. Empty: press at once.
  std::wstring selection;
  int button = IDCANCEL;
  // Done once to the browser when it is first found.
  std::function<void(HWND)> onOpen;
  // Ticks of 100 ms to wait for the browser and its selection: it takes a fraction of a second
  // alone, and several seconds on a machine busy with other Wine desktops.
  int ticksLeft = 300;
  Observed observed;

  static BOOL CALLBACK FindTitle(HWND child, LPARAM driver) {
    auto& self = *reinterpret_cast<BrowserDriver*>(driver);
    const std::string text = testing::Text(child);
    if (Widen(text) == self.title) self.observed.titleShown = true;
    return TRUE;
  }

  static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
    BrowserDriver& self = *current;
    const HWND browser = testing::VisibleDialog();
    if (!browser) {
      if (--self.ticksLeft == 0) KillTimer(nullptr, timer);
      return;
    }
    if (self.onOpen) std::exchange(self.onOpen, {})(browser);
    Observed& seen = self.observed;
    seen.selected = test::FolderBrowserSelection(browser);
    if (seen.selected != self.selection && !self.selection.empty() && --self.ticksLeft > 0) return;
    KillTimer(nullptr, timer);
    seen.seen = true;
    GetWindowRect(browser, &seen.bounds);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(self.owner, MONITOR_DEFAULTTONEAREST), &monitor);
    seen.monitor = monitor.rcMonitor;
    EnumChildWindows(browser, FindTitle, reinterpret_cast<LPARAM>(&self));
    seen.ownerEnabled = IsWindowEnabled(self.owner) != FALSE;
    seen.errorMode = GetErrorMode();
    PostMessageW(browser, WM_COMMAND, MAKEWPARAM(self.button, BN_CLICKED), 0);
  }
};

// The shell's name of a folder, as its folder tree shows it.
std::wstring DisplayName(const std::string& folder) {
  if (folder.empty()) return {};
  SHFILEINFOW info{};
  SHGetFileInfoW(Widen(folder).c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
  return info.szDisplayName;
}

// The window with the real browser; OLE single-threaded as in the program.
class RealBrowserTest : public testing::WindowTest {
 protected:
  RealBrowserTest() { oleReady_ = SUCCEEDED(OleInitialize(nullptr)); }
  ~RealBrowserTest() override {
    form.reset();
    SetErrorMode(previousMode_);
    if (oleReady_) OleUninitialize();
  }
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.folderBrowser = BrowseForFolder;
    return options;
  }

  // Opens the browser from the folder button and presses `button` in it, once `selection` (a
  // folder's path) is selected.
  Observed Browse(int button, const std::string& selection = "",
                  std::function<void(HWND)> onOpen = {}) {
    driver_.owner = Handle();
    driver_.onOpen = std::move(onOpen);
    driver_.title = L"Selecione a pasta de monitoramento";
    driver_.selection = DisplayName(selection);
    driver_.button = button;
    BrowserDriver::current = &driver_;
    SetTimer(nullptr, 0, 100, BrowserDriver::Tick);
    // A mode of our own, to see that the browser's is only for its time.
    SetErrorMode(SEM_NOOPENFILEERRORBOX);
    Click(Controls().spPastaMonitorArgox);
    EXPECT_EQ(GetErrorMode(), UINT{SEM_NOOPENFILEERRORBOX});
    EXPECT_TRUE(IsWindowEnabled(Handle()));
    return driver_.observed;
  }

  void ExpectOpenedAsItShould(const Observed& seen) {
    ASSERT_TRUE(seen.seen) << "the browser did not open";
    EXPECT_TRUE(seen.titleShown);
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.errorMode, UINT{SEM_FAILCRITICALERRORS});
    const POINT centred = CentredOrigin(seen.bounds, seen.monitor);
    EXPECT_EQ(seen.bounds.left, centred.x);
    EXPECT_EQ(seen.bounds.top, centred.y);
  }

 private:
  bool oleReady_ = false;
  UINT previousMode_ = GetErrorMode();
  BrowserDriver driver_;
};

TEST_F(RealBrowserTest, ConfirmingThePreselectedFolderStoresItWithItsSeparator) {
  const fs::path folder = temp.path() / FromUtf8("Etiquetas ç 日本");
  fs::create_directories(folder);
  LoadFolder(Utf8(folder) + "\\");

  const Observed seen = Browse(IDOK, Utf8(folder));

  ExpectOpenedAsItShould(seen);
  EXPECT_EQ(seen.selected, L"Etiquetas ç 日本");
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), Utf8(folder) + "\\");
  EXPECT_EQ(LerPastaMonitorada(ini), Utf8(folder) + "\\");
  EXPECT_TRUE(errors.empty());
}

// What the browser falls back on where its own preselection stops short: the tree's names lead to
// the folder, on the Unix drive as on C:.
TEST_F(RealBrowserTest, TheTreesNamesLeadToTheFolder) {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  const fs::path onZ = fs::path(module).parent_path() / FromUtf8("Etiquetas pelo nome");
  const fs::path onC = temp.path() / FromUtf8("Etiquetas ç");
  for (const fs::path& folder : {onZ, onC}) {
    SCOPED_TRACE(Utf8(folder));
    fs::create_directories(folder);
    bool selected = false;
    const Observed seen = Browse(IDOK, Utf8(folder), [&](HWND browser) {
      selected = SelectInBrowserTree(browser, Utf8(folder) + "\\");
    });
    ExpectOpenedAsItShould(seen);
    EXPECT_TRUE(selected);
    EXPECT_EQ(seen.selected, folder.filename().wstring());
    EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), Utf8(folder) + "\\");
  }
  // A way the tree does not have.
  const Observed none = Browse(IDCANCEL, "", [](HWND browser) {
    EXPECT_FALSE(SelectInBrowserTree(browser, "Q:\\nenhuma\\"));
    EXPECT_FALSE(SelectInBrowserTree(browser, "relativa"));
  });
  EXPECT_TRUE(none.seen);
  form.reset();
  fs::remove_all(onZ);
}

TEST_F(RealBrowserTest, ADriveRootComesBackWithOneSeparator) {
  LoadFolder("C:\\");

  const Observed seen = Browse(IDOK, "C:\\");

  ExpectOpenedAsItShould(seen);
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "C:\\");
  EXPECT_EQ(LerPastaMonitorada(ini), "C:\\");
}

TEST_F(RealBrowserTest, CancellingLeavesTheFieldAndTheFileAlone) {
  const Observed seen = Browse(IDCANCEL);

  ExpectOpenedAsItShould(seen);
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "");
  EXPECT_FALSE(fs::exists(ini));
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero

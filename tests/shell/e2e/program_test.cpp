// The real kalveroMonitorArgox.exe, end to end, in a real notification area: Wine's virtual
// desktop under a private Xvfb (CTest runs this program through scripts/xvfb-wine.sh). Each test
// copies the program into a folder of its own with an INI beside it that names a label folder,
// starts copies of it and drives them from outside with the probe tool, as the user would.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/path_text.h"
#include "tests/shell/tray/test_support.h"
#include "tests/temp_folder.h"
#include "tests/doubles/win_port.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using test::kShellTrayClass;
using test::ProcessResult;
using test::RunProbe;

constexpr char kMainWindowClass[] = "TfrmPrincipal";
constexpr char kTitle[] = "kalvero Monitor Argox";
constexpr char kTrayWindowClass[] = "kalveroTrayIconWindow";
constexpr char kTrayIconId[] = "1";
constexpr char kWarningTitle[] = "Warning";
constexpr char kSecondCopyText[] = "O m\u00f3dulo Argox j\u00e1 est\u00e1 em execu\u00e7\u00e3o.";
constexpr char kOpenCommand[] = "101";
constexpr char kExitCommand[] = "102";
constexpr char kLabelFileName[] = "Etiqueta_OS214Plus.txt";
// The program's timer interval: a label is printed by the first tick, this long after start-up.
constexpr std::chrono::seconds kMonitorInterval{10};
// Room for the tick's status pauses ("Monitorando", "Imprimindo": a second each), the copy
// through cmd.exe under Wine and a busy machine; well short of a second tick.
constexpr std::chrono::seconds kTickSlack{8};
using testing::kPatience;
constexpr std::chrono::milliseconds kPoll{20};
// How long a window that is not held by anything may take to answer a message on a busy machine;
// far less than the end grace, for which a program that ends on the question held its window.
constexpr std::chrono::milliseconds kAnswerAtOnce{5000};
// A label with the bytes a printer job may hold: control characters, line ends, bytes above 127.
const std::string kLabel = "^XA^FO50,50^FDkalvero\xE7\xE3^FS^XZ\r\n\x1B\x02\xFF\0\r\n"s;

std::string Number(long long value) {
  return std::to_string(value);
}

std::string Patience() {
  return Number(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count());
}

long long Milliseconds(Clock::duration duration) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// The handle the probe printed after `word` ("present 0x1a2b"), or null.
HWND HandleAfter(const std::string& output, const std::string& word) {
  for (const std::string& line : test::Lines(output)) {
    if (line.rfind(word + " 0x", 0) == 0) {
      return reinterpret_cast<HWND>(
          static_cast<UINT_PTR>(std::stoull(line.substr(word.size() + 1), nullptr, 16)));
    }
  }
  return nullptr;
}

std::string HandleText(HWND window) {
  return Number(static_cast<long long>(reinterpret_cast<UINT_PTR>(window)));
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

template <typename Done>
bool WaitUntil(Clock::time_point deadline, Done done) {
  while (!done()) {
    if (Clock::now() >= deadline) return done();
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

// One copy of the program, started from its folder; killed if a test leaves it running.
class Program {
 public:
  explicit Program(const fs::path& exe) {
    std::wstring commandLine = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        exe.parent_path().c_str(), &startup, &started)) {
      throw std::runtime_error("cannot start the program");
    }
    CloseHandle(started.hThread);
    process_.reset(started.hProcess);
    id_ = started.dwProcessId;
    startedAt_ = Clock::now();
  }
  ~Program() {
    if (Running()) {
      TerminateProcess(process_.get(), 1);
      WaitForSingleObject(process_.get(), static_cast<DWORD>(kPatience.count()));
    }
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  std::string Pid() const { return Number(id_); }
  Clock::time_point StartedAt() const { return startedAt_; }
  bool Running() const { return WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT; }
  // True when it ended in time with the exit code 0.
  bool EndsCleanly() const {
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(kPatience.count())) !=
        WAIT_OBJECT_0) {
      return false;
    }
    DWORD exitCode = 1;
    return GetExitCodeProcess(process_.get(), &exitCode) && exitCode == 0;
  }

  // The hidden window of its tray icon, once the icon is in the notification area.
  HWND WaitForTrayIcon() const {
    const ProcessResult found = RunProbe({"tray", "--class", kTrayWindowClass, "--pid", Pid(),
                                          "--id", kTrayIconId, "--timeout", Patience()});
    return found.exitCode == 0 ? HandleAfter(found.output, "present") : nullptr;
  }
  // The main window once it is in `state` (exists, visible, hidden).
  HWND WaitForMainWindow(const char* state) const {
    const ProcessResult found =
        RunProbe({"find", "--class", kMainWindowClass, "--title", kTitle, "--pid", Pid(), "--state",
                  state, "--timeout", Patience()});
    return found.exitCode == 0 ? HandleAfter(found.output, state) : nullptr;
  }
  ProcessResult TrayCommand(const char* id) const {
    return RunProbe({"command", "--class", kTrayWindowClass, "--pid", Pid(), "--id", id,
                     "--timeout", Patience()});
  }
  ProcessResult MainWindowMessage(const char* message, const char* wParam,
                                  bool send = false) const {
    std::vector<std::string> arguments{"message", "--class",   kMainWindowClass, "--pid",
                                       Pid(),     "--msg",     message,          "--wparam",
                                       wParam,    "--timeout", Patience()};
    if (send) arguments.push_back("--send");
    return RunProbe(arguments);
  }

 private:
  Handle process_;
  DWORD id_ = 0;
  Clock::time_point startedAt_;
};

// Whether the notification area holds the icon of this tray window (asked also when the window
// has gone with its program).
bool IconIs(HWND trayWindow, const char* state) {
  return RunProbe({"tray", "--hwnd", HandleText(trayWindow), "--id", kTrayIconId, "--state", state,
                   "--timeout", Patience()})
             .exitCode == 0;
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FindWindowW(kShellTrayClass, nullptr), nullptr)
        << "no notification area: run through scripts/xvfb-wine.sh";
    const fs::path built = (test::TestProgramFolder() / PathFromText(KALVERO_PROGRAM_RELATIVE_PATH))
                               .lexically_normal();
    fs::create_directories(exe.parent_path());
    fs::create_directories(labels);
    fs::copy_file(built, exe);
    std::ofstream(ini, std::ios::binary)
        << "[IniSistema]\r\nPastaLeituraArquivo=" << TextFromPath(labels) << "\\\r\n";
    settings = ReadBytes(ini);
  }

  void TearDown() override {
    // Nothing is written at exit.
    EXPECT_EQ(ReadBytes(ini), settings);
  }

  void DropLabel() const { std::ofstream(labels / kLabelFileName, std::ios::binary) << kLabel; }

  testing::TempFolder temp{u8"kalvero-program"};
  fs::path exe = temp.path() / "programa" / "kalveroMonitorArgox.exe";
  fs::path ini = temp.path() / "programa" / "kalveroMonitorArgox.ini";
  fs::path labels = temp.path() / "Etiquetas";
  std::string settings;
  testing::CapturedPort port;
};

TEST_F(ProgramTest, StartsInTheTrayPrintsALabelAndKeepsOneCopyRunning) {
  auto first = std::make_unique<Program>(exe);
  DropLabel();
  const Clock::time_point dropped = Clock::now();

  // Hidden in the tray.
  const HWND firstTray = first->WaitForTrayIcon();
  ASSERT_NE(firstTray, nullptr) << "no tray icon";
  std::printf("start-up to tray icon: %lld ms\n", Milliseconds(Clock::now() - first->StartedAt()));
  EXPECT_NE(first->WaitForMainWindow("hidden"), nullptr);

  // A right click on the icon opens the menu.
  const POINT icon = test::IconCentre(firstTray, static_cast<UINT>(std::stoul(kTrayIconId)));
  const ProcessResult click =
      RunProbe({"click", "--button", "right", "--x", Number(icon.x), "--y", Number(icon.y)});
  const ProcessResult menu = RunProbe({"menu", "--state", "open", "--timeout", Patience()});
  EXPECT_EQ(menu.exitCode, 0u) << click.output << menu.output;
  if (menu.exitCode == 0) test::RequestScreenshot("program-tray-menu");
  RunProbe({"menu-key", "--key", "ESC"});
  EXPECT_EQ(RunProbe({"menu", "--state", "closed", "--timeout", Patience()}).exitCode, 0u);
  RunProbe({"cursor", "--x", "0", "--y", "0"});

  // A second copy warns, shows no window, and leaves the first alone.
  auto second = std::make_unique<Program>(exe);
  const ProcessResult warning = RunProbe({"texts", "--title", kWarningTitle, "--pid", second->Pid(),
                                          "--visible", "--timeout", Patience()});
  EXPECT_TRUE(test::HasLine(warning.output, std::string("caption\t") + kWarningTitle))
      << warning.output;
  EXPECT_TRUE(test::HasLine(warning.output, std::string("Static\t") + kSecondCopyText))
      << warning.output;
  EXPECT_NE(second->WaitForMainWindow("hidden"), nullptr);
  EXPECT_TRUE(first->Running());

  // The label goes to the printer port (found by the folder watcher, at the latest by the first
  // tick), and into "Impressos\".
  const fs::path printed = labels / "Impressos" / kLabelFileName;
  const bool arrived = WaitUntil(first->StartedAt() + kMonitorInterval + kTickSlack,
                                 [&] { return fs::exists(printed); });
  ASSERT_TRUE(arrived) << "the label was not printed by the first tick";
  std::printf("label dropped to filed: %lld ms\n", Milliseconds(Clock::now() - dropped));
  EXPECT_EQ(port.Captured(), kLabel);
  EXPECT_EQ(ReadBytes(printed), kLabel);
  EXPECT_FALSE(fs::exists(labels / kLabelFileName));

  // "&Abrir kalvero Monitor Argox" shows the window in front.
  EXPECT_EQ(first->TrayCommand(kOpenCommand).exitCode, 0u);
  const HWND shown = first->WaitForMainWindow("visible");
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(WaitUntil(Clock::now() + kPatience, [&] { return GetForegroundWindow() == shown; }));
  test::RequestScreenshot("program-window");

  // "&Sair" ends it, icon and all.
  EXPECT_EQ(first->TrayCommand(kExitCommand).exitCode, 0u);
  EXPECT_TRUE(first->EndsCleanly());
  EXPECT_TRUE(IconIs(firstTray, "absent"));
  first.reset();

  // With the first copy gone, a new one runs although the refused copy still shows its warning.
  Program third(exe);
  const HWND thirdTray = third.WaitForTrayIcon();
  ASSERT_NE(thirdTray, nullptr) << "a copy started after the first ended was refused";
  EXPECT_NE(third.WaitForMainWindow("hidden"), nullptr);
  EXPECT_NE(RunProbe({"find", "--title", kWarningTitle, "--pid", third.Pid()}).exitCode, 0u);

  // OK ends the refused copy; the running one goes on.
  const ProcessResult ok = RunProbe({"press-ok", "--pid", second->Pid(), "--timeout", Patience()});
  EXPECT_EQ(ok.exitCode, 0u) << ok.output;
  EXPECT_TRUE(second->EndsCleanly());
  EXPECT_TRUE(third.Running());
  EXPECT_TRUE(IconIs(thirdTray, "present"));

  // The record beside the settings file holds the one printed label: the refused copy, whose
  // ticks met no folder, wrote nothing.
  const std::string record = ReadBytes(exe.parent_path() / "kalveroMonitorArgox.log");
  EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 1) << record;
  EXPECT_NE(record.find("\timpressa\tLPT1:\t" + Number(static_cast<long long>(kLabel.size()))),
            std::string::npos)
      << record;

  // Closing the window ends the program and takes its icon away.
  EXPECT_EQ(RunProbe({"close", "--class", kMainWindowClass, "--pid", third.Pid(), "--timeout",
                      Patience()})
                .exitCode,
            0u);
  EXPECT_TRUE(third.EndsCleanly());
  EXPECT_TRUE(IconIs(thirdTray, "absent"));
}

TEST_F(ProgramTest, ACloseRequestDuringATickTakesEffectAfterTheTick) {
  Program program(exe);
  DropLabel();
  const HWND tray = program.WaitForTrayIcon();
  ASSERT_NE(tray, nullptr);
  const HWND window = program.WaitForMainWindow("hidden");
  ASSERT_NE(window, nullptr);

  // The pass makes sure the subfolders exist before it sends the label: the tick is under way.
  const bool ticking = WaitUntil(program.StartedAt() + kMonitorInterval + kTickSlack, [&] {
    return fs::exists(labels / "Impressos") || fs::exists(labels / "Erro");
  });
  ASSERT_TRUE(ticking) << "no tick came";
  PostMessageW(window, WM_CLOSE, 0, 0);

  EXPECT_TRUE(program.EndsCleanly());
  // The tick ran to its end before the program did: the label was filed, once.
  EXPECT_FALSE(fs::exists(labels / kLabelFileName));
  EXPECT_NE(fs::exists(labels / "Impressos" / kLabelFileName),
            fs::exists(labels / "Erro" / kLabelFileName));
  EXPECT_TRUE(IconIs(tray, "absent"));
}

TEST_F(ProgramTest, TheCloseBoxAndTheSessionsEndEndTheProgram) {
  const struct {
    const char* name;
    bool showFirst;
    const char* message;
    const char* wParam;
  } cases[] = {
      {"close box of the shown window", true, "WM_SYSCOMMAND", "0xF060" /* SC_CLOSE */},
      {"session ends", false, "WM_ENDSESSION", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(exe);
    const HWND tray = program.WaitForTrayIcon();
    ASSERT_NE(tray, nullptr);
    if (c.showFirst) {
      program.TrayCommand(kOpenCommand);
      EXPECT_NE(program.WaitForMainWindow("visible"), nullptr);
    }
    // Asked whether the session may end, the program agrees at once and goes on.
    const ProcessResult query = program.MainWindowMessage("WM_QUERYENDSESSION", "0", true);
    EXPECT_TRUE(query.output.find(" result 1") != std::string::npos) << query.output;
    EXPECT_TRUE(program.Running());

    program.MainWindowMessage(c.message, c.wParam);

    EXPECT_TRUE(program.EndsCleanly());
    EXPECT_TRUE(IconIs(tray, "absent"));
  }
}

// Logging off, shutting down or an installer closing the program while a label is being printed:
// the program answers "not yet" and goes on answering at once; it ends when the session does,
// giving the copy the grace of a program asked to end, and files the label. The port never
// answers here, so the label is filed into "Erro" once the grace is over.
TEST_F(ProgramTest, TheSessionWaitsWhileALabelIsBeingPrinted) {
  // More than a pipe's buffer: the copy blocks once the port's FIFO is full.
  const std::string largeLabel(1 << 20, 'x');
  ASSERT_TRUE(port.MakeStuck());
  Program program(exe);
  std::ofstream(labels / kLabelFileName, std::ios::binary) << largeLabel;
  const HWND tray = program.WaitForTrayIcon();
  ASSERT_NE(tray, nullptr);
  const HWND window = program.WaitForMainWindow("hidden");
  ASSERT_NE(window, nullptr);

  // The pass (the pick-up's, at once) makes sure the subfolders exist before it sends the label.
  const bool ticking = WaitUntil(program.StartedAt() + kMonitorInterval + kTickSlack, [&] {
    return fs::exists(labels / "Impressos") || fs::exists(labels / "Erro");
  });
  ASSERT_TRUE(ticking) << "no tick came";
  DWORD_PTR answer = TRUE;
  ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL,
                                  static_cast<UINT>(kAnswerAtOnce.count()), &answer));
  EXPECT_EQ(answer, static_cast<DWORD_PTR>(FALSE));
  // The window goes on answering while the session waits.
  const Clock::time_point asked = Clock::now();
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL,
                                  static_cast<UINT>(kAnswerAtOnce.count()), &answer));
  std::printf("the question to the next answer: %lld ms\n", Milliseconds(Clock::now() - asked));
  EXPECT_TRUE(program.Running()) << "the question alone ended the program";

  const Clock::time_point ending = Clock::now();
  EXPECT_TRUE(SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL,
                                  static_cast<UINT>(kAnswerAtOnce.count()), &answer));
  EXPECT_TRUE(program.EndsCleanly());
  std::printf("the session's end to the program's end: %lld ms\n",
              Milliseconds(Clock::now() - ending));
  EXPECT_FALSE(fs::exists(labels / kLabelFileName));
  EXPECT_EQ(ReadBytes(labels / "Erro" / kLabelFileName), largeLabel);
  EXPECT_TRUE(IconIs(tray, "absent"));
}

}  // namespace
}  // namespace kalvero

// Start-up, a second copy, the tray menu and every way of ending the program, in this process
// (the prefix's null display driver): the creation handler's order, the refused copy, an error
// during start-up, the entry sequence from start to end, closing and the session's end.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/label_job.h"
#include "settings/settings.h"
#include "win/application_win.h"
#include "win/message_dialog_win.h"
#include "tests/doubles/win_port.h"
#include "window_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Text;
using testing::Utf8;

// The warning of a second copy, exactly as the user reads it.
constexpr char kSecondCopyText[] = "O m\u00f3dulo Argox j\u00e1 est\u00e1 em execu\u00e7\u00e3o.";
using testing::kPatience;
// Short enough for ticks to come while a test waits for them.
constexpr std::chrono::milliseconds kQuickTick{50};
constexpr wchar_t kSpyClass[] = L"kalveroTestEventSpy";

std::string UniqueMutexName() {
  static int counter = 0;
  return "kalvero-startup-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++counter);
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A message-only window that runs `action` when it receives WM_APP. Posted before a step, the
// message shows what the program had done when it next let waiting events run.
class EventSpy {
 public:
  explicit EventSpy(std::function<void()> action) : action_(std::move(action)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &EventSpy::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kSpyClass;
    RegisterClassExW(&windowClass);
    window_.reset(CreateWindowExW(0, kSpyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), this));
  }
  void Post() { PostMessageW(window_.get(), WM_APP, 0, 0); }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(
          window, GWLP_USERDATA,
          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<EventSpy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == WM_APP) {
      self->action_();
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  std::function<void()> action_;
  WindowHandle window_;
};

// Ends this thread's event loop if the program under test has not ended by itself in time, so a
// failing test fails instead of hanging.
class Watchdog {
 public:
  Watchdog() {
    fired_ = false;
    timer_ = SetTimer(nullptr, 0, static_cast<UINT>(kPatience.count()), &Watchdog::Fire);
  }
  ~Watchdog() { KillTimer(nullptr, timer_); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  bool Fired() const { return fired_; }

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    fired_ = true;
    PostQuitMessage(0);
  }
  static inline bool fired_ = false;
  UINT_PTR timer_ = 0;
};

class StartUpTest : public testing::WindowTest {
 protected:
  StartUpTest() {
    fs::create_directories(labels);
    GravarPastaMonitorada(StoredFolder(), ini);
  }
  ~StartUpTest() override {
    // The tray reports to this object's members until it goes.
    form.reset();
  }

  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = WindowTest::Options();
    options.monitorInterval = monitorInterval;
    options.jaEstaEmExecucao = [this] { return instanceCheck(); };
    options.warning = [this](const std::string& caption, const std::string& text) {
      // Only a second copy's warning comes here, in the platform's own words.
      EXPECT_EQ(caption, kWarningCaption);
      warnings.push_back(text);
      if (onWarning) onWarning();
    };
    options.trayNotify = [this](DWORD message, const NOTIFYICONDATAW&) {
      notifications.push_back(message);
      if (message == NIM_ADD && onIconAdded) onIconAdded();
      return true;
    };
    return options;
  }

  std::string StoredFolder() const { return Utf8(labels) + "\\"; }

  // What start-up has changed so far, on one line.
  std::string State(Win32Program& window) {
    const std::string version = Text(window.Janela().Controls().lblVersao);
    return "version=" + std::string(version == "VERSÃO:" ? "design" : "shown") +
           " status=" + Text(window.Janela().Controls().lblSituacao) +
           " folder=" + window.Programa().PastaLeituraArquivo() +
           " icon=" + (window.TrayIcon1().Visible() ? "on" : "off");
  }
  std::string State() { return State(Form()); }

  void PutLabel() {
    std::ofstream(labels / std::string(kLabelFileName), std::ios::binary) << "^XA^XZ";
  }

  fs::path labels = temp.path() / "Etiquetas";
  std::string mutexName = UniqueMutexName();
  std::chrono::milliseconds monitorInterval = testing::kNoTick;
  std::function<bool()> instanceCheck = [this] { return JaEstaEmExecucao(mutexName); };
  std::vector<std::string> warnings;
  std::function<void()> onWarning;
  std::vector<DWORD> notifications;
  std::function<void()> onIconAdded;
};

TEST_F(StartUpTest, FormCreateRunsItsStepsInOrder) {
  std::vector<std::string> seen;
  instanceCheck = [&] {
    seen.push_back("guard: " + State());
    return JaEstaEmExecucao(mutexName);
  };
  onIconAdded = [&] { seen.push_back("icon added: " + State()); };
  EventSpy spy([&] { seen.push_back("events: " + State()); });
  const std::string folder = StoredFolder();
  Form();
  spy.Post();

  Form().Programa().FormCreate();
  Settle();

  const std::vector<std::string> expected{
      "guard: version=design status=DORMINDO folder= icon=off",
      "icon added: version=shown status=DORMINDO folder=" + folder + " icon=on",
      // Nothing in the handler runs the waiting events; the status comes from the pass's worker
      // through the loop, after them.
      "events: version=shown status=DORMINDO folder=" + folder + " icon=on",
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo");
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  // Not yet the main window: the hide request of start-up did nothing, nothing showed it.
  EXPECT_FALSE(IsWindowVisible(Handle()));
  EXPECT_TRUE(Form().PopupMenu1().AutoPopup());
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated());
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(StartUpTest, ASecondCopyWarnsAsksToEndAndChangesNothing) {
  // This process already runs as the first copy.
  ASSERT_FALSE(JaEstaEmExecucao(mutexName));
  bool endAskedBeforeTheWarningClosed = true;
  onWarning = [&] {
    loop.ProcessMessages();
    endAskedBeforeTheWarningClosed = loop.Terminated();
  };

  Form().Programa().FormCreate();

  EXPECT_EQ(warnings, std::vector<std::string>{kSecondCopyText});
  EXPECT_FALSE(endAskedBeforeTheWarningClosed);
  EXPECT_EQ(State(), "version=design status=DORMINDO folder= icon=off");
  EXPECT_TRUE(notifications.empty());
  EXPECT_FALSE(IsWindowVisible(Handle()));
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  EXPECT_TRUE(errors.empty());
}

TEST_F(StartUpTest, TicksRunInsideTheSecondCopysWarningAndTouchNoLabel) {
  monitorInterval = kQuickTick;
  instanceCheck = [] { return true; };
  PutLabel();
  // The warning's own loop, as a modal dialog runs it: the window timer's ticks come through it.
  onWarning = [&] {
    const auto end = Clock::now() + kPatience;
    while (Text(Controls().lblSituacao) != "Dormindo" && Clock::now() < end) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(kQuickTick.count()),
                                QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  };

  Form().Programa().FormCreate();

  EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo") << "no tick ran inside the warning";
  EXPECT_EQ(Form().Programa().PastaLeituraArquivo(), "");
  EXPECT_TRUE(fs::exists(labels / std::string(kLabelFileName)));
  EXPECT_FALSE(fs::exists(labels / "Impressos"));
  EXPECT_FALSE(fs::exists(labels / "Erro"));
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  EXPECT_TRUE(errors.empty());
}

// The entry sequence, run in this process.
class EntryTest : public StartUpTest {
 protected:
  // Runs the program; `running` sees it just before its event loop.
  int Run(std::function<void(Win32Program&)> running) {
    ApplicationOptions application;
    application.program = Options();
    application.beforeEventLoop = [&](Win32Program& window) {
      mainWindow = window.Janela().Handle();
      trayWindow = window.TrayIcon1().Window();
      running(window);
    };
    const Watchdog watchdog;
    const int exitCode = RunApplication(std::move(application));
    EXPECT_FALSE(watchdog.Fired()) << "the program did not end by itself";
    return exitCode;
  }

  HWND mainWindow = nullptr;
  HWND trayWindow = nullptr;
};

TEST_F(EntryTest, TheProgramStartsHiddenInTheTrayAndEndsCleanlyWhenClosed) {
  const std::string settingsBefore = ReadBytes(ini);
  const std::string folder = StoredFolder();

  const int exitCode = Run([&](Win32Program& window) {
    // The status comes from the pass's worker once the loop runs.
    EXPECT_EQ(State(window), "version=shown status=DORMINDO folder=" + folder + " icon=on");
    EXPECT_FALSE(IsWindowVisible(window.Janela().Handle()));
    EXPECT_EQ(window.TrayIcon1().MainWindow(), window.Janela().Handle());
    EXPECT_TRUE(window.TrayIcon1().Added());
    EXPECT_EQ(window.TrayIcon1().Hint(), "kalvero Monitor Argox");
    EXPECT_NE(window.TrayIcon1().Icon(), nullptr);
    EXPECT_EQ(window.TrayIcon1().GetPopupMenu(), &window.PopupMenu1());
    EXPECT_TRUE(window.TimerMonitorArgox().Enabled());
    PostMessageW(window.Janela().Handle(), WM_CLOSE, 0, 0);
  });

  EXPECT_EQ(exitCode, 0);
  ASSERT_FALSE(notifications.empty());
  EXPECT_EQ(notifications.back(), static_cast<DWORD>(NIM_DELETE)) << "the icon was left behind";
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_FALSE(IsWindow(trayWindow));
  EXPECT_EQ(ReadBytes(ini), settingsBefore) << "nothing is written at exit";
  EXPECT_TRUE(warnings.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(EntryTest, AnErrorInFormCreateIsShownAndStartUpGoesOn) {
  instanceCheck = []() -> bool { throw std::runtime_error("Falha simulada"); };

  Run([&](Win32Program& window) {
    // The remaining steps of the handler were skipped; the icon came with the start-up.
    EXPECT_EQ(State(window), "version=design status=DORMINDO folder= icon=on");
    EXPECT_EQ(window.TrayIcon1().MainWindow(), window.Janela().Handle());
    EXPECT_EQ(errors, std::vector<std::string>{"Falha simulada."});
    PostMessageW(window.Janela().Handle(), WM_CLOSE, 0, 0);
  });

  EXPECT_EQ(errors, std::vector<std::string>{"Falha simulada."});
  EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(EntryTest, ASecondCopyEndsByItselfAfterItsWarning) {
  ASSERT_FALSE(JaEstaEmExecucao(mutexName));

  Run([](Win32Program&) {});

  EXPECT_EQ(warnings, std::vector<std::string>{kSecondCopyText});
  EXPECT_FALSE(IsWindow(mainWindow));
  EXPECT_TRUE(notifications.empty() || notifications.back() == NIM_DELETE);
  EXPECT_TRUE(errors.empty());
}

// Every way of closing only asks the loop to end; the window lives on until its owner lets it go
// after the loop has returned.
struct CloseCase {
  const char* name;
  bool toTrayWindow;  // else to the main window
  UINT message;
  WPARAM wParam;
  bool ends;
  LRESULT result;  // what the window answers
};

class ClosingTest : public StartUpTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, OnlyTheRequestsToEndEndTheLoop) {
  const CloseCase& c = GetParam();
  Form().Programa().FormCreate();
  Form().Programa().TornarJanelaPrincipal();
  const HWND target = c.toTrayWindow ? Form().TrayIcon1().Window() : Handle();

  const LRESULT result = SendMessageW(target, c.message, c.wParam, 0);

  EXPECT_EQ(result, c.result);
  EXPECT_TRUE(IsWindow(Handle()));
  loop.ProcessMessages();
  EXPECT_EQ(loop.Terminated(), c.ends);
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ClosingTest,
    ::testing::Values(CloseCase{"WM_CLOSE", false, WM_CLOSE, 0, true, 0},
                      CloseCase{"CloseBox", false, WM_SYSCOMMAND, SC_CLOSE, true, 0},
                      CloseCase{"Sair", true, WM_COMMAND, kSair1Id, true, 0},
                      CloseCase{"SessionEnds", false, WM_ENDSESSION, TRUE, true, 0},
                      CloseCase{"SessionGoesOn", false, WM_ENDSESSION, FALSE, false, 0},
                      CloseCase{"QueryEndSession", false, WM_QUERYENDSESSION, 0, false, TRUE}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// The copy program cannot be started here: the tick files the label under "Erro\\", which shows
// the pass ran to its end before the program ended. The statuses are held long enough to close
// the program while the pass runs.
class CloseDuringTickTest : public StartUpTest {
 protected:
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = StartUpTest::Options();
    options.printers.commandProgram = "C:\\nao-existe\\cmd.exe";
    options.statusPause = std::chrono::seconds(2);
    return options;
  }
};

TEST_F(CloseDuringTickTest, ACloseRequestDuringATickTakesEffectAfterTheTick) {
  Form().Programa().FormCreate();
  PutLabel();
  SendMessageW(Handle(), WM_TIMER, kIdTimerMonitorArgox, 0);
  const auto end = Clock::now() + kPatience;
  while (Text(Controls().lblSituacao) != "Monitorando" && Clock::now() < end) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    loop.ProcessMessages();
  }
  ASSERT_EQ(Text(Controls().lblSituacao), "Monitorando") << "the pass did not start";

  PostMessageW(Handle(), WM_CLOSE, 0, 0);
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  // As the entry does once the loop has ended: the pass under way ends first, its pauses cut.
  Form().Programa().Stop();

  EXPECT_TRUE(IsWindow(Handle()));
  EXPECT_TRUE(fs::exists(labels / "Erro" / std::string(kLabelFileName)));
  EXPECT_EQ(Text(Controls().lblSituacao), "Dormindo");
  EXPECT_TRUE(Form().TimerMonitorArgox().Enabled());
  EXPECT_TRUE(errors.empty());
}

// The session's question during a pass, as Windows sends it: the window answers "not yet" and
// goes on answering, the label is printed, and the program ends only with the session. The
// statuses are held long enough for the messages to come while the pass runs; the labels go to
// the prefix's captured port.
class SessionEndDuringTickTest : public StartUpTest {
 protected:
  Win32ProgramOptions Options() override {
    Win32ProgramOptions options = StartUpTest::Options();
    options.statusPause = std::chrono::seconds(1);
    return options;
  }

  // A tick with `label` in the folder, until its pass is under way.
  void TickWith(const std::string& label) {
    std::ofstream(labels / std::string(kLabelFileName), std::ios::binary) << label;
    SendMessageW(Handle(), WM_TIMER, kIdTimerMonitorArgox, 0);
    ASSERT_TRUE(RunUntil([&] { return Text(Controls().lblSituacao) == "Monitorando"; }))
        << "the pass did not start";
  }
  bool Filed(const std::string& label) {
    return ReadBytes(labels / "Impressos" / std::string(kLabelFileName)) == label &&
           !fs::exists(labels / std::string(kLabelFileName));
  }

  testing::CapturedPort port;
};

TEST_F(SessionEndDuringTickTest, TheQuestionOnlyHoldsTheSessionUntilItEnds) {
  Form().Programa().FormCreate();
  Settle();

  // Another program refuses, or the user cancels: the session goes on, and so does the monitor.
  TickWith("primeira");
  EXPECT_EQ(SendMessageW(Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated()) << "the question alone ended the program";
  EXPECT_EQ(SendMessageW(Handle(), WM_ENDSESSION, FALSE, 0), 0);
  EXPECT_TRUE(RunUntil([&] { return Filed("primeira") && Form().Programa().Settled(); }));
  EXPECT_FALSE(loop.Terminated());
  EXPECT_EQ(port.Captured(), "primeira");

  // The next label is printed; asked again during its pass, the program ends with the session.
  TickWith("segunda");
  EXPECT_EQ(SendMessageW(Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated());
  EXPECT_EQ(SendMessageW(Handle(), WM_ENDSESSION, TRUE, 0), 0);
  loop.ProcessMessages();
  EXPECT_TRUE(loop.Terminated());
  // As the entry does once the loop has ended: the pass under way files its label first.
  Form().Programa().Stop();
  EXPECT_TRUE(Filed("segunda"));
  EXPECT_EQ(port.Captured(), "segunda");
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(warnings.empty());
}

// Hiding and showing through the tray act on the main window only once it is the main window.
TEST_F(StartUpTest, TrayMenuAndMinimizarActOnTheMainWindowOnceItIsIt) {
  const HWND window = Handle();
  const HWND tray = Form().TrayIcon1().Window();
  ShowWindow(window, SW_SHOW);
  Form().Programa().btnMinimizarClick();
  EXPECT_TRUE(IsWindowVisible(window)) << "the start-up's hide request must do nothing";
  EXPECT_TRUE(Form().TrayIcon1().Visible());
  ShowWindow(window, SW_HIDE);
  SendMessageW(tray, WM_COMMAND, kSobreokalveroAssistente1Id, 0);
  EXPECT_FALSE(IsWindowVisible(window));

  Form().Programa().TornarJanelaPrincipal();
  // Shown and brought to the front, also when it is already shown behind another window.
  WindowHandle other(CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                     100, 100, nullptr, nullptr, nullptr, nullptr));
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    SetForegroundWindow(other.get());
    SendMessageW(tray, WM_COMMAND, kSobreokalveroAssistente1Id, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetForegroundWindow(), window);
  }

  Form().Programa().btnMinimizarClick();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(Form().TrayIcon1().Visible());
  loop.ProcessMessages();
  EXPECT_FALSE(loop.Terminated());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kalvero

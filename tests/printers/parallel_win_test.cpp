// Real dispatch through cmd.exe to the captured LPT1 of the Wine prefix.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <thread>

#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "printers/parallel_win.h"
#include "support/handle_win.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/print_result.h"
#include "tests/doubles/win_port.h"
#include "tests/doubles/win_process.h"
#include "tests/stop_after.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::Beside;
using testing::ReadFile;
using testing::StartProcess;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);
constexpr std::chrono::milliseconds kShortPause{50};

// How long a started program may take to start its copy, and the copy to go once the program is
// killed: both happen in milliseconds, but the machine may be busy.
constexpr DWORD kCopyStartMs = 15000;
constexpr DWORD kCopyEndMs = 5000;
// How often the process list is looked at again while the copy has not appeared in it: the system
// tells no one that a process was started.
constexpr DWORD kProcessListPollMs = 50;

// The cmd.exe that the process `parent` runs now; null when there is none.
Handle CopyOf(DWORD parent) {
  const FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
       more = Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, L"cmd.exe") == 0) {
      return Handle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
    }
  }
  return Handle();
}

// Whether this test's own copy to the port is under way: cmd.exe holds the stuck port.
bool OwnCopyRuns() {
  return static_cast<bool>(CopyOf(GetCurrentProcessId()));
}

// The cmd.exe that `program` started, once it appears; null when it did not within the wait or
// the program ended first.
Handle WaitForCopyOf(HANDLE program) {
  const DWORD parent = GetProcessId(program);
  const ULONGLONG until = GetTickCount64() + kCopyStartMs;
  while (GetTickCount64() < until) {
    if (Handle copy = CopyOf(parent)) return copy;
    if (WaitForSingleObject(program, kProcessListPollMs) == WAIT_OBJECT_0) return Handle();
  }
  return Handle();
}

std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // End-of-file mark and line breaks in the middle and at the end: all must pass unchanged.
  return bytes + "^XA\r\n\x1a\r\nline\n\r\x1a" + bytes;
}

class WinDispatchTest : public ::testing::Test {
 protected:
  explicit WinDispatchTest(CommandDispatcherOptions options = {}, DispatchLimits limits = {})
      : dispatcher(options), limits(limits) {}

  void UseFolder(const fs::path& folder) {
    fs::create_directories(folder);
    folderText = TextFromPath(folder);
  }
  fs::path Folder() const { return PathFromText(folderText); }
  fs::path Label() const { return Folder() / kLabel; }
  fs::path In(const char* subfolder) const { return Folder() / subfolder / kLabel; }

  testing::EventLog log;
  testing::FakeView view{log};
  EventLoop ui;
  CommandDispatcher dispatcher;
  LoopPassSide passSide{ui, {}};
  StatusIndicator status{view, passSide, kShortPause};
  testing::TempFolder temp;
  std::string folderText = TextFromPath(temp.path());
  DispatchLimits limits;
  LabelJob job{status, SystemProcessTable(), SystemWriterCheck(), limits};
  // A pass over the folder with the test's dispatcher.
  PassRequest Pass() { return {folderText, testing::Borrowed(dispatcher), {}}; }
  testing::CapturedPort port;
};

TEST_F(WinDispatchTest, EveryByteReachesThePortUnchangedAndTheLabelIsFiled) {
  const std::string bytes = EveryByteValue();
  WriteFile(Label(), bytes);

  job.MonitorarPasta(Pass());

  EXPECT_EQ(port.Captured(), bytes);
  EXPECT_EQ(ReadFile(In("Impressos")), bytes);
  EXPECT_FALSE(fs::exists(Label()));
}

TEST_F(WinDispatchTest, AMissingPortSendsTheLabelToErro) {
  port.Unplug();
  WriteFile(Label(), "label");

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(In("Erro")), "label");
  EXPECT_FALSE(fs::exists(In("Impressos")));
}

TEST_F(WinDispatchTest, AFolderWithPercentIsNeverHandedToTheShell) {
  UseFolder(temp.path() / "50%TEMP%!x!");
  port.Write("untouched");
  WriteFile(Label(), "label");

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(In("Erro")), "label");
  EXPECT_EQ(port.Captured(), "untouched");
}

TEST_F(WinDispatchTest, ALabelHeldOpenForWritingWaitsUntilTheWriterCloses) {
  WriteFile(Label(), "half");
  HANDLE writer = CreateFileW(Label().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);

  job.MonitorarPasta(Pass());
  EXPECT_TRUE(fs::exists(Label()));
  EXPECT_EQ(port.Captured(), "");

  SetFilePointer(writer, 0, nullptr, FILE_END);
  DWORD written = 0;
  ::WriteFile(writer, " and the rest", 13, &written, nullptr);
  CloseHandle(writer);
  job.MonitorarPasta(Pass());

  EXPECT_EQ(port.Captured(), "half and the rest");
  EXPECT_EQ(ReadFile(In("Impressos")), "half and the rest");
}

TEST_F(WinDispatchTest, UnicodeFolderAndShellCharactersThatAreSafeInQuotes) {
  UseFolder(temp.path() / fs::path(u8"Usuários & Ação (1) ^ 日本"));
  WriteFile(Label(), "unicode");

  job.MonitorarPasta(Pass());

  EXPECT_EQ(port.Captured(), "unicode");
  EXPECT_EQ(ReadFile(In("Impressos")), "unicode");
}

// Where the system refuses the job that ends the copy with the program, the label still prints.
TEST_F(WinDispatchTest, ACopyOutsideTheJobStillPrints) {
  CommandDispatcherOptions options;
  options.assignToJob = [](HANDLE, HANDLE) { return false; };
  CommandDispatcher refused(options);
  WriteFile(Label(), "outside the job");

  EXPECT_EQ(refused.Dispatch(Label(), {}, Deadline()),
            (DispatchResult{DispatchOutcome::Printed, ""}));
  EXPECT_EQ(port.Captured(), "outside the job");
}

// A failed copy names its cause where it can be known: a port the computer lacks, or the copy's
// own message about a port that is there.
TEST_F(WinDispatchTest, AFailedCopyNamesItsCause) {
  const struct {
    const char* name;
    ParallelPort port;
    std::function<void(testing::CapturedPort&)> breakPort;
    std::string reasonStart;
    std::string reasonEnd;
  } cases[] = {
      {"a port the computer lacks", ParallelPort{2}, [](testing::CapturedPort&) {},
       "a porta LPT2 não existe neste computador", ""},
      {"a port whose device is gone", ParallelPort{1},
       [](testing::CapturedPort& port) { port.Unplug(); },
       "a porta LPT1 não existe neste computador", ""},
      {"a port that fails every write", ParallelPort{1},
       [](testing::CapturedPort& port) { ASSERT_TRUE(port.MakeFull()); },
       "a cópia para a porta LPT1 falhou: ", " (cmd.exe terminou com código 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CommandDispatcherOptions options;
    options.port = c.port;
    CommandDispatcher dispatcher(options);
    // Each case breaks a port of its own, mended when the case ends.
    testing::CapturedPort broken;
    WriteFile(Label(), "label");
    c.breakPort(broken);

    const DispatchResult result = dispatcher.Dispatch(Label(), {}, Deadline());

    EXPECT_EQ(result.outcome, DispatchOutcome::Failed);
    if (c.reasonEnd.empty()) {
      EXPECT_EQ(result.reason, c.reasonStart);
    } else {
      // The copy's own message, in the system's words, stands between them.
      const std::string& reason = result.reason;
      EXPECT_TRUE(reason.starts_with(c.reasonStart) && reason.ends_with(c.reasonEnd) &&
                  reason.size() > c.reasonStart.size() + c.reasonEnd.size())
          << reason;
    }
  }
}

class UnstartableShellTest : public WinDispatchTest {
 protected:
  UnstartableShellTest() : WinDispatchTest({L"kalvero-no-such-program.exe"}) {}
};

TEST_F(UnstartableShellTest, SendsTheLabelToErroAfterShowingImprimindo) {
  WriteFile(Label(), "label");

  job.MonitorarPasta(Pass());
  // The statuses reach the view through the loop.
  ui.ProcessMessages();

  EXPECT_EQ(ReadFile(In("Erro")), "label");
  EXPECT_EQ(view.text, "Imprimindo");
  EXPECT_EQ(port.Captured(), "");
}

class StuckPortTest : public WinDispatchTest {
 protected:
  StuckPortTest() : WinDispatchTest({}, {.copyTimeout = std::chrono::seconds(3)}) {}
};

// More than a pipe's buffer: the copy blocks once the FIFO is full, as on a printer that stopped
// taking bytes.
const std::string kLargeLabel(1 << 20, 'x');

TEST_F(StuckPortTest, ACopyThatNeverEndsIsGivenUpAndTheLabelGoesToErro) {
  ASSERT_TRUE(port.MakeStuck());
  WriteFile(Label(), kLargeLabel);

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(In("Erro")), kLargeLabel);
  EXPECT_FALSE(fs::exists(Label()));
}

// The program killed in the middle of a copy to a port that never answers: its copy ends with it,
// or the label would come out whenever the port answered again, long after the next start filed
// it into "Erro".
TEST_F(StuckPortTest, ACopyEndsWithTheProgramKilledDuringIt) {
  ASSERT_TRUE(port.MakeStuck());
  WriteFile(Label(), kLargeLabel);
  const Handle program =
      StartProcess(L"\"" + Beside(L"stuck_copy.exe") + L"\" \"" + Label().wstring() + L"\"");
  ASSERT_TRUE(program);
  const Handle copy = WaitForCopyOf(program.get());
  ASSERT_TRUE(copy) << "the copy did not start";

  TerminateProcess(program.get(), ERROR_PROCESS_ABORTED);
  WaitForSingleObject(program.get(), kCopyEndMs);
  const bool copyEnded = WaitForSingleObject(copy.get(), kCopyEndMs) == WAIT_OBJECT_0;
  if (!copyEnded) TerminateProcess(copy.get(), ERROR_PROCESS_ABORTED);

  EXPECT_TRUE(copyEnded) << "cmd.exe outlived the program that started it";
}

// With the whole copy timeout ahead, only the stop can end the wait: the copy is ended at once.
TEST_F(StuckPortTest, AStopDuringAStuckCopyIsAnswered) {
  ASSERT_TRUE(port.MakeStuck());
  WriteFile(Label(), kLargeLabel);
  std::stop_source stop;
  const std::jthread stopper = testing::StopWhen(stop, OwnCopyRuns);

  EXPECT_EQ(dispatcher.Dispatch(Label(), stop.get_token(), Deadline()),
            (DispatchResult{DispatchOutcome::Failed, "a porta LPT1 não respondeu em 300 s"}));
}

// With the full copy timeout: only the end request can end this wait, after its grace.
class EndRequestTest : public WinDispatchTest {
 protected:
  EndRequestTest() : WinDispatchTest({}, {.endGrace = std::chrono::seconds(1)}) {}
};

// Stands in for "&Sair" chosen while the printer hangs.
TEST_F(EndRequestTest, AnEndRequestDuringAStuckCopyEndsTheWait) {
  ASSERT_TRUE(port.MakeStuck());
  WriteFile(Label(), kLargeLabel);
  std::stop_source end;
  job.SetEndRequest(end.get_token());
  const std::jthread ender = testing::StopWhen(end, OwnCopyRuns);

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(In("Erro")), kLargeLabel);
}

TEST_F(EndRequestTest, ALabelOnItsWayWhenTheEndIsAskedIsStillPrinted) {
  WriteFile(Label(), "last label");
  std::stop_source end;
  end.request_stop();
  job.SetEndRequest(end.get_token());

  job.MonitorarPasta(Pass());

  EXPECT_EQ(port.Captured(), "last label");
  EXPECT_EQ(ReadFile(In("Impressos")), "last label");
}

}  // namespace
}  // namespace kalvero

namespace kalvero {
namespace {

// Bad input: whatever the folder or the label, no crash and the label is never lost.
class WinBadInputTest : public WinDispatchTest {
 protected:
  // Where the label ended up: "Impressos", "Erro" or "" (still in the folder). Fails when it
  // is nowhere.
  std::string WhereIsTheLabel(const std::string& bytes) {
    for (const char* sub : {"Impressos", "Erro"}) {
      if (fs::exists(In(sub))) {
        EXPECT_EQ(fs::file_size(In(sub)), bytes.size());
        return sub;
      }
    }
    EXPECT_EQ(ReadFile(Label()), bytes) << "label lost";
    return "";
  }
};

TEST_F(WinBadInputTest, AFolderPathOf259CharactersKeepsTheLabel) {
  fs::path folder = temp.path();
  while (folder.wstring().size() < 259) {
    const size_t room = 259 - folder.wstring().size() - 1;
    folder /= std::wstring(std::min<size_t>(room == 0 ? 1 : room, 100), L'p');
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) GTEST_SKIP() << "this system cannot make a folder of 259 characters";
  UseFolder(folder);
  ASSERT_EQ(folderText.size(), 259u);
  WriteFile(Label(), "long path");

  job.MonitorarPasta(Pass());

  // Too long for the command shell as it stands: its short form goes instead.
  EXPECT_EQ(WhereIsTheLabel("long path"), "Impressos");
  EXPECT_EQ(port.Captured(), "long path");
}

TEST_F(WinBadInputTest, ControlCharactersInTheFolderTextTouchNothing) {
  const fs::path label = Label();
  WriteFile(label, "label");
  folderText = TextFromPath(temp.path()) + "\x01\x1b" + "x";

  job.MonitorarPasta(Pass());

  EXPECT_EQ(ReadFile(label), "label");
  EXPECT_EQ(port.Captured(), "");
}

TEST_F(WinBadInputTest, A100MegabyteLabelArrivesWhole) {
  std::string bytes(100u << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 16));
  WriteFile(Label(), bytes);

  job.MonitorarPasta(Pass());

  EXPECT_EQ(WhereIsTheLabel(bytes), "Impressos");
  EXPECT_TRUE(port.Captured() == bytes) << "port differs from the label";
}

}  // namespace
}  // namespace kalvero

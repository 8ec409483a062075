// Real dispatch through cmd.exe to the captured LPT1 of the Wine prefix.
#include <windows.h>

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>

#include "bounded_run.h"
#include "fakes.h"
#include "monitor/dispatch_win.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "monitor/stop_request_win.h"
#include "print_result.h"
#include "support/handle_win.h"
#include "tests/temp_folder.h"
#include "win/event_loop_win.h"
#include "win_port.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);
constexpr std::chrono::milliseconds kShortPause{50};

std::string EveryByteValue() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // End-of-file mark and line breaks in the middle and at the end: all must pass unchanged.
  return bytes + "^XA\r\n\x1a\r\nline\n\r\x1a" + bytes;
}

// A stop asked by another thread while a dispatch waits for its copy is answered every time, and
// the wait returns: under MinGW, the waits once heard the stop through a std::stop_callback,
// whose destruction could wait for ever while the other thread still ran it; the copy was then
// never ended and printed on after the program.
TEST(StopRequestTest, AStopFromAnotherThreadAlwaysEndsTheWait) {
  constexpr int kRounds = 3000;
  const Handle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(never);
  const bool finished = testing::FinishesWithin(std::chrono::seconds(60), [&] {
    for (int round = 0; round < kRounds; ++round) {
      std::stop_source stop;
      std::thread stopper([&] { stop.request_stop(); });
      EXPECT_EQ(WaitForHandleOrStop(never.get(), StopRequest(stop.get_token()), INFINITE),
                static_cast<DWORD>(WAIT_OBJECT_0 + 1));
      stopper.join();
    }
  });
  EXPECT_TRUE(finished) << "a wait for a copy hung on its stop";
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
  StatusIndicator status{view, ui, kShortPause};
  testing::TempFolder temp;
  std::string folderText = TextFromPath(temp.path());
  DispatchLimits limits;
  LabelJob job{[this] { return folderText; }, status, dispatcher, SystemProcessTable(),
               SystemWriterCheck(),           limits};
  testing::CapturedPort port;
};

TEST_F(WinDispatchTest, EveryByteReachesThePortUnchangedAndTheLabelIsFiled) {
  const std::string bytes = EveryByteValue();
  WriteFile(Label(), bytes);

  job.MonitorarPasta();

  EXPECT_EQ(port.Captured(), bytes);
  EXPECT_EQ(ReadFile(In("Impressos")), bytes);
  EXPECT_FALSE(fs::exists(Label()));
}

TEST_F(WinDispatchTest, AMissingPortSendsTheLabelToErro) {
  port.Unplug();
  WriteFile(Label(), "label");

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(In("Erro")), "label");
  EXPECT_FALSE(fs::exists(In("Impressos")));
}

TEST_F(WinDispatchTest, AFolderWithPercentIsNeverHandedToTheShell) {
  UseFolder(temp.path() / "50%TEMP%!x!");
  port.Write("untouched");
  WriteFile(Label(), "label");

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(In("Erro")), "label");
  EXPECT_EQ(port.Captured(), "untouched");
}

TEST_F(WinDispatchTest, ALabelHeldOpenForWritingWaitsUntilTheWriterCloses) {
  WriteFile(Label(), "half");
  HANDLE writer = CreateFileW(Label().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);

  job.MonitorarPasta();
  EXPECT_TRUE(fs::exists(Label()));
  EXPECT_EQ(port.Captured(), "");

  SetFilePointer(writer, 0, nullptr, FILE_END);
  DWORD written = 0;
  ::WriteFile(writer, " and the rest", 13, &written, nullptr);
  CloseHandle(writer);
  job.MonitorarPasta();

  EXPECT_EQ(port.Captured(), "half and the rest");
  EXPECT_EQ(ReadFile(In("Impressos")), "half and the rest");
}

TEST_F(WinDispatchTest, UnicodeFolderAndShellCharactersThatAreSafeInQuotes) {
  UseFolder(temp.path() / fs::path(u8"Usuários & Ação (1) ^ 日本"));
  WriteFile(Label(), "unicode");

  job.MonitorarPasta();

  EXPECT_EQ(port.Captured(), "unicode");
  EXPECT_EQ(ReadFile(In("Impressos")), "unicode");
}

class UnstartableShellTest : public WinDispatchTest {
 protected:
  UnstartableShellTest() : WinDispatchTest({L"kalvero-no-such-program.exe"}) {}
};

TEST_F(UnstartableShellTest, SendsTheLabelToErroAfterShowingImprimindo) {
  WriteFile(Label(), "label");

  job.MonitorarPasta();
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

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(In("Erro")), kLargeLabel);
  EXPECT_FALSE(fs::exists(Label()));
}

// With the whole copy timeout ahead, only the stop can end the wait: the copy is ended at once.
TEST_F(StuckPortTest, AStopDuringAStuckCopyIsAnswered) {
  ASSERT_TRUE(port.MakeStuck());
  WriteFile(Label(), kLargeLabel);
  std::stop_source stop;
  std::jthread stopper([&] {
    Sleep(300);
    stop.request_stop();
  });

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
  std::jthread ender([&] {
    Sleep(300);
    end.request_stop();
  });

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(In("Erro")), kLargeLabel);
}

TEST_F(EndRequestTest, ALabelOnItsWayWhenTheEndIsAskedIsStillPrinted) {
  WriteFile(Label(), "last label");
  std::stop_source end;
  end.request_stop();
  job.SetEndRequest(end.get_token());

  job.MonitorarPasta();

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

  job.MonitorarPasta();

  // Too long for the command shell as it stands: its short form goes instead.
  EXPECT_EQ(WhereIsTheLabel("long path"), "Impressos");
  EXPECT_EQ(port.Captured(), "long path");
}

TEST_F(WinBadInputTest, ControlCharactersInTheFolderTextTouchNothing) {
  const fs::path label = Label();
  WriteFile(label, "label");
  folderText = TextFromPath(temp.path()) + "\x01\x1b" + "x";

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(label), "label");
  EXPECT_EQ(port.Captured(), "");
}

TEST_F(WinBadInputTest, A100MegabyteLabelArrivesWhole) {
  std::string bytes(100u << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 16));
  WriteFile(Label(), bytes);

  job.MonitorarPasta();

  EXPECT_EQ(WhereIsTheLabel(bytes), "Impressos");
  EXPECT_TRUE(port.Captured() == bytes) << "port differs from the label";
}

}  // namespace
}  // namespace kalvero

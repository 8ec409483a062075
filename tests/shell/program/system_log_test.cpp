// What reaches the system's log for IT, through a fake of it: which of the record's entries go,
// with which level, number and fields; that a log which fails is said once in the record and
// nowhere else; and that printing never waits for it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "history/label_log.h"
#include "history/system_log.h"
#include "monitor/label_job.h"
#include "program/system_log_writer.h"
#include "program_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::Gate;

constexpr char kLabel[] = "^XA^FDkalvero^FS^XZ";

// The system's log: keeps what it is given, answers `failure`, and holds each write at `gate`
// when there is one.
class FakeSystemLog final : public SystemLog {
 public:
  std::error_code Write(const SystemLogEvent& event) noexcept override {
    called = true;
    if (gate) gate->Pass();
    const std::lock_guard lock(mutex_);
    events_.push_back(event);
    return failure;
  }
  std::vector<SystemLogEvent> Events() {
    const std::lock_guard lock(mutex_);
    return events_;
  }

  std::error_code failure;
  // Owned here: a write the writer left behind still holds the fake.
  std::shared_ptr<Gate> gate;
  std::atomic<bool> called{false};

 private:
  std::mutex mutex_;
  std::vector<SystemLogEvent> events_;
};

class SystemLogTest : public testing::ProgramTest {
 protected:
  SystemLogTest() {
    fs::create_directories(labels);
    fs::create_directories(settingsFolder);
    settings.folder = settingsFolder;
    settings.stored = Folder(labels);
    systemLog = fake;
  }

  void PutLabel() { testing::WriteFile(labels / std::string(kLabelFileName), kLabel); }
  std::vector<LogEntry> Record() const { return LabelLog(logFile).ReadLatest(); }

  std::shared_ptr<FakeSystemLog> fake = std::make_shared<FakeSystemLog>();
  fs::path labels = temp.path() / "Etiquetas";
  fs::path settingsFolder = temp.path() / "programa";
  fs::path logFile = settingsFolder / std::string(kLogFileName);
};

TEST_F(SystemLogTest, TheLabelsThatWereNotPrintedGoWithTheirFields) {
  struct Case {
    const char* name;
    DispatchOutcome outcome;
    std::string reason;
    std::vector<SystemLogEvent> events;
  };
  const std::uintmax_t size = std::string(kLabel).size();
  const Case cases[] = {
      {"printed", DispatchOutcome::Printed, "", {}},
      {"failed",
       DispatchOutcome::Failed,
       "a impressora não respondeu",
       {{SystemLogLevel::Error, 1, "a impressora não respondeu", "erro", "LPT1:", size}}},
      {"not started",
       DispatchOutcome::NotStarted,
       "o cmd.exe não pôde ser iniciado",
       {{SystemLogLevel::Error, 1, "o cmd.exe não pôde ser iniciado", "erro", "LPT1:", size}}},
      {"refused",
       DispatchOutcome::Refused,
       "o caminho da pasta tem %",
       {{SystemLogLevel::Error, 2, "o caminho da pasta tem %", "recusada", "LPT1:", size}}},
      // Nothing for IT to act on: the label is printed at a later pass, or someone took it.
      {"deferred", DispatchOutcome::Deferred, "ainda está sendo gravada", {}},
      {"gone", DispatchOutcome::Gone, "a etiqueta sumiu", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    fake = std::make_shared<FakeSystemLog>();
    systemLog = fake;
    fs::remove(logFile);
    Prog().FormCreate();
    printers.outcome = c.outcome;
    printers.reason = c.reason;
    PutLabel();

    Tick();

    EXPECT_EQ(fake->Events(), c.events);
    // The same text as the record's.
    ASSERT_FALSE(Record().empty());
    if (!c.events.empty()) {
      EXPECT_EQ(Record().front().reason, c.events.front().text);
    }
    fs::remove_all(labels);
    fs::create_directories(labels);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(SystemLogTest, AProblemGoesOnceAndItsEndOnce) {
  fs::remove_all(labels);
  Prog().FormCreate();
  for (int i = 0; i < 4; ++i) Tick();
  fs::create_directories(labels);
  for (int i = 0; i < 2; ++i) Tick();

  const std::string reason = "a pasta monitorada não existe: " + Folder(labels);
  const std::vector<SystemLogEvent> expected{
      {SystemLogLevel::Warning, 3, reason, "problema", "", std::nullopt},
      {SystemLogLevel::Information, 4, reason, "resolvido", "", std::nullopt},
  };
  EXPECT_EQ(fake->Events(), expected);
}

TEST_F(SystemLogTest, ARecordThatCannotBeWrittenGoesThereAndItsEnd) {
  fs::create_directories(logFile);
  Prog().FormCreate();
  PutLabel();
  Tick();
  fs::remove_all(logFile);
  PutLabel();
  Tick();

  const std::string problem = "não foi possível gravar o histórico em " + TextFromPath(logFile) +
                              ": " + "há uma pasta com esse nome";
  const std::vector<SystemLogEvent> expected{
      {SystemLogLevel::Warning, 3, problem, "problema", "", std::nullopt},
      {SystemLogLevel::Information, 4, problem, "resolvido", "", std::nullopt},
  };
  EXPECT_EQ(fake->Events(), expected);
}

TEST_F(SystemLogTest, ALogThatFailsIsSaidOnceInTheRecordAndPrintingGoesOn) {
  fake->failure = std::make_error_code(std::errc::permission_denied);
  printers.outcome = DispatchOutcome::Failed;
  printers.reason = "a impressora não respondeu";
  Prog().FormCreate();
  for (int i = 0; i < 3; ++i) {
    PutLabel();
    Tick();
  }

  EXPECT_EQ(printers.sent.size(), 3u);
  // Each label is tried there, the first failure is said once, before the pass after it.
  EXPECT_EQ(fake->Events().size(), 3u);
  const std::string said =
      "não foi possível gravar no log do sistema: sem permissão; os avisos desta execução ficam "
      "só neste histórico";
  const std::vector<LogEntry> record = Record();
  ASSERT_EQ(record.size(), 4u);
  EXPECT_EQ(record[0].outcome, LogOutcome::Failed);
  EXPECT_EQ(record[1].outcome, LogOutcome::Failed);
  EXPECT_EQ(record[2], (LogEntry{now, LogOutcome::ProblemStarted, "", std::nullopt, said}));
  EXPECT_EQ(record[3].outcome, LogOutcome::Failed);
  EXPECT_EQ(window.history.size(), 4u);
  // No balloon of its own: the operator cannot act on it.
  for (const std::string& notice : tray.notices) EXPECT_EQ(notice.find(said), std::string::npos);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(SystemLogTest, PrintingNeverWaitsForTheLog) {
  fake->gate = std::make_shared<Gate>();
  printers.outcome = DispatchOutcome::Failed;
  Prog().FormCreate();
  PutLabel();
  Prog().TimerMonitorArgoxTimer();
  // The pass runs and is recorded while the log has the entry and does not answer.
  const auto end = std::chrono::steady_clock::now() + testing::kPatience;
  while (!fake->called && std::chrono::steady_clock::now() < end) {
    loop.RunAllPosted();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(fake->called);
  loop.RunAllPosted();
  EXPECT_TRUE(fs::exists(labels / std::string(kFailedFolderName) / std::string(kLabelFileName)));
  ASSERT_EQ(Record().size(), 1u);
  EXPECT_EQ(Record().front().outcome, LogOutcome::Failed);
  fake->gate->Open();
  Settle();
  EXPECT_EQ(fake->Events().size(), 1u);
}

TEST(SystemLogWriterTest, ALogThatNoLongerAnswersHoldsNeitherTheQueueNorTheEnd) {
  const auto fake = std::make_shared<FakeSystemLog>();
  fake->gate = std::make_shared<Gate>();
  const LogEntry failed{{2026, 12, 15, 10, 31, 2}, LogOutcome::Failed, "LPT1:", 19, "falhou"};
  {
    SystemLogWriter writer(fake, std::chrono::milliseconds(10));
    writer.Write(std::vector<LogEntry>{failed});
    ASSERT_TRUE(fake->gate->WaitArrival());
    // One is being written; the queue takes its limit, and drops what comes beyond it.
    writer.Write(std::vector<LogEntry>(kSystemLogQueueLimit + 1, failed));
    EXPECT_EQ(writer.TakeFailure(),
              "não foi possível gravar no log do sistema: o log do sistema não responde; os "
              "avisos desta execução ficam só neste histórico");
    EXPECT_EQ(writer.TakeFailure(), std::nullopt);
  }
  // The writer is gone while its write is held; the write then returns to nothing.
  fake->gate->Open();
}

TEST(SystemLogEventTest, TheTextIsTheRecordsOwnCutAndCleanedAlike) {
  std::string longReason(2000, 'a');
  longReason += "\xC3";  // cut in the middle of a character
  const LogEntry entry{{2026, 12, 15, 10, 31, 2}, LogOutcome::Failed, "LPT1:", 7, longReason};
  const std::optional<SystemLogEvent> event = SystemLogEventOf(entry);
  ASSERT_TRUE(event);
  const std::string line = FormatLogLine(entry);
  const std::optional<LogEntry> recorded =
      ParseLogLine(std::string_view(line).substr(0, line.size() - 1));
  ASSERT_TRUE(recorded);
  EXPECT_EQ(event->text, recorded->reason);
  EXPECT_EQ(event->text, CleanRecordText(longReason));
}

}  // namespace
}  // namespace kalvero

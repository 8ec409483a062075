// The CUPS dispatcher against a private scheduler: a raw job, byte for byte, counted as printed
// only once the job has completed.
#include "printers/cups_posix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>

#include "printers/cups_connection_posix.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/print_result.h"
#include "tests/doubles/private_cupsd.h"
#include "tests/stop_after.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

using namespace std::chrono_literals;
using testing::WriteFile;

constexpr char kQueue[] = "Argox";
constexpr char kPausedQueue[] = "Pausada";
constexpr char kRejectingQueue[] = "Recusando";
constexpr char kBrokenQueue[] = "Quebrada";
constexpr std::chrono::milliseconds kEndGraceForTests{200};

// One scheduler for the whole suite: starting one costs about half a second.
class CupsDispatcherTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!testing::PrivateCupsd::Missing().empty()) return;
    folder_ = std::make_unique<testing::TempFolder>(u8"kalvero-cupsd");
    cupsd_ = std::make_unique<testing::PrivateCupsd>(folder_->path());
    cupsd_->AddQueue(kQueue);
    cupsd_->AddQueue(kPausedQueue);
    cupsd_->Run({testing::PrivateCupsd::kCupsDisable, kPausedQueue});
    cupsd_->AddQueue(kRejectingQueue);
    cupsd_->Run({testing::PrivateCupsd::kCupsReject, kRejectingQueue});
    // A failing printer ends its job as aborted instead of stopping the queue.
    cupsd_->AddBrokenQueue(kBrokenQueue, {"-o", "printer-error-policy=abort-job"});
  }
  static void TearDownTestSuite() {
    cupsd_.reset();
    folder_.reset();
  }
  void SetUp() override {
    const std::string missing = testing::PrivateCupsd::Missing();
    if (!missing.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << missing;
  }

  DispatchResult Dispatch(const std::string& queue,
                          std::chrono::milliseconds copyTimeout = kCopyTimeout,
                          bool endRequested = false) {
    CupsDispatcher dispatcher({queue, cupsd_->Socket()});
    Deadline deadline(copyTimeout, kEndGraceForTests);
    if (endRequested) deadline.RequestEnd();
    return dispatcher.Dispatch(label, stop.get_token(), deadline);
  }

  // Jobs of `queue` not yet ended: a job given up must not print later.
  static int ActiveJobs(const std::string& queue) {
    return JobsOf(queue, [](ipp_jstate_t) { return true; });
  }
  // Jobs of `queue` with their whole document, waiting to print: a job still taking its document
  // is held ("job-incoming") until the last byte.
  static int WaitingJobs(const std::string& queue) {
    return JobsOf(queue, [](ipp_jstate_t state) { return state == IPP_JSTATE_PENDING; });
  }
  template <class Wanted>
  static int JobsOf(const std::string& queue, Wanted wanted) {
    const cups::ServerChoice choice(cupsd_->Socket());
    const cups::Connection http = cups::Connect();
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http.get(), &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    int matching = 0;
    for (int i = 0; i < count; ++i) {
      if (wanted(jobs[i].state)) ++matching;
    }
    cupsFreeJobs(count, jobs);
    return matching;
  }

  static std::unique_ptr<testing::TempFolder> folder_;
  static std::unique_ptr<testing::PrivateCupsd> cupsd_;
  testing::TempFolder temp;
  std::filesystem::path label = temp.path() / "Etiqueta_OS214Plus.txt";
  std::stop_source stop;
};

std::unique_ptr<testing::TempFolder> CupsDispatcherTest::folder_;
std::unique_ptr<testing::PrivateCupsd> CupsDispatcherTest::cupsd_;

TEST_F(CupsDispatcherTest, EveryByteReachesThePrinterAndTheJobCompletes) {
  std::string bytes;
  for (int round = 0; round < 300; ++round) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  WriteFile(label, bytes);

  EXPECT_EQ(Dispatch(kQueue), (DispatchResult{DispatchOutcome::Printed, {}}));
  EXPECT_TRUE(cupsd_->Captured(kQueue) == bytes)
      << "captured " << cupsd_->Captured(kQueue).size() << " bytes";
}

struct RefusalCase {
  const char* name;
  std::string queue;
  DispatchOutcome outcome;
  std::string reason;
};

class CupsRefusalTest : public CupsDispatcherTest,
                        public ::testing::WithParamInterface<RefusalCase> {};

// Each of these is known at once: the copy timeout is never waited for.
TEST_P(CupsRefusalTest, TheLabelIsNotPrintedAndTheReasonNamesTheCause) {
  WriteFile(label, "^XA^FDetiqueta^FS^XZ");
  EXPECT_EQ(Dispatch(GetParam().queue, 10min),
            (DispatchResult{GetParam().outcome, GetParam().reason}));
}

const RefusalCase kRefusals[] = {
    {"UnknownQueue", "Inexistente", DispatchOutcome::NotStarted,
     "a fila de impressão \"Inexistente\" não existe"},
    {"NoQueueNamed", "", DispatchOutcome::NotStarted,
     "nenhuma fila de impressão foi indicada depois de \"cups:\""},
    {"RejectingQueue", kRejectingQueue, DispatchOutcome::NotStarted,
     "a fila \"Recusando\" não está aceitando trabalhos"},
    // Accepted by the queue, then failed by the printer: accepted is not printed.
    {"PrinterFailsTheJob", kBrokenQueue, DispatchOutcome::Failed,
     "a fila \"Quebrada\" desistiu da impressão"},
};

INSTANTIATE_TEST_SUITE_P(Cups, CupsRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CupsDispatcherTest, APausedQueueIsWaitedForThenGivenUpAndItsJobCancelled) {
  WriteFile(label, "label");

  EXPECT_EQ(Dispatch(kPausedQueue, 500ms),
            (DispatchResult{DispatchOutcome::Failed,
                            "a fila \"Pausada\" não imprimiu a etiqueta em 500 ms (a fila está "
                            "pausada)"}));
  EXPECT_EQ(ActiveJobs(kPausedQueue), 0);
}

// With the whole copy timeout ahead, only the stop can end the wait; the job is cancelled all the
// same.
TEST_F(CupsDispatcherTest, AStopIsAnsweredWhileTheQueueIsPaused) {
  WriteFile(label, "label");
  const std::jthread stopper =
      testing::StopWhen(stop, [] { return WaitingJobs(kPausedQueue) > 0; });

  EXPECT_EQ(Dispatch(kPausedQueue),
            (DispatchResult{DispatchOutcome::Failed,
                            "a fila \"Pausada\" não imprimiu a etiqueta em 300 s (a fila está "
                            "pausada)"}));
  EXPECT_EQ(ActiveJobs(kPausedQueue), 0);
}

TEST_F(CupsDispatcherTest, AfterTheRequestToEndAWaitingJobGetsOnlyTheEndGrace) {
  WriteFile(label, "label");

  EXPECT_EQ(Dispatch(kPausedQueue, 10min, true),
            (DispatchResult{DispatchOutcome::Failed,
                            "a fila \"Pausada\" não imprimiu a etiqueta em 200 ms depois do pedido "
                            "para sair (a fila está pausada)"}));
  EXPECT_EQ(ActiveJobs(kPausedQueue), 0);
}

TEST_F(CupsDispatcherTest, AnEmptyOrMissingLabelIsNeverSent) {
  EXPECT_EQ(Dispatch(kQueue),
            (DispatchResult{DispatchOutcome::Gone, "a etiqueta sumiu antes da impressão"}));
  WriteFile(label, "");
  EXPECT_EQ(Dispatch(kQueue),
            (DispatchResult{DispatchOutcome::Failed,
                            "a etiqueta está vazia: a fila \"Argox\" não aceita um trabalho sem "
                            "dados"}));
  EXPECT_EQ(ActiveJobs(kQueue), 0);
}

enum class SchedulerFault { KilledAndRestarted, RestartedWithoutTheJob, Killed, Frozen };

struct SchedulerFaultCase {
  const char* name;
  SchedulerFault fault;
  DispatchResult expected;
  // The program is asked to end as the label goes out: the end grace, shorter than the silence
  // limit, ends the wait.
  bool endRequested = false;
};

// Names the case in a failure message instead of its bytes.
void PrintTo(const SchedulerFaultCase& fault, std::ostream* out) {
  *out << fault.name;
}

// A scheduler of each test's own, since it is killed or frozen, with a slow printer.
class CupsSchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = testing::PrivateCupsd::Missing();
    if (!missing.empty()) GTEST_SKIP() << "no private CUPS scheduler: " << missing;
    cupsd = std::make_unique<testing::PrivateCupsd>(folder.path());
    cupsd->AddSlowQueue(kSlowQueue, kSlowPrinterSeconds);
  }

  // The printer goes on with a job whatever its scheduler does; waiting for its bytes also keeps
  // it from writing into the folder after the test.
  bool CapturedWhole(const std::string& bytes) const {
    const auto limit = std::chrono::steady_clock::now() + kCaptureLimit;
    while (cupsd->Captured(kSlowQueue) != bytes) {
      if (std::chrono::steady_clock::now() >= limit) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  static constexpr char kSlowQueue[] = "Lenta";
  // Long enough to hit the scheduler in the middle of the job.
  static constexpr int kSlowPrinterSeconds = 1;
  static constexpr auto kCaptureLimit = 10s;
  testing::TempFolder folder{u8"kalvero-cupsd-falha"};
  std::unique_ptr<testing::PrivateCupsd> cupsd;
  testing::TempFolder temp;
  std::filesystem::path label = temp.path() / "Etiqueta_OS214Plus.txt";
};

// The scheduler fails in the middle of a slow job.
class CupsSchedulerFaultTest : public CupsSchedulerTest,
                               public ::testing::WithParamInterface<SchedulerFaultCase> {};

// The copy timeout is far beyond the shortened silence limit and the restart: a dispatcher that
// waits for it says so in its reason.
TEST_P(CupsSchedulerFaultTest, TheJobIsFollowedThroughTheFaultAndASilentSchedulerIsGivenUp) {
  std::string bytes;
  for (int value = 0; value < 4096; ++value) bytes += static_cast<char>(value % 256);
  WriteFile(label, bytes);
  std::atomic<bool> struck = false;
  const auto strike = [&] {
    switch (GetParam().fault) {
      case SchedulerFault::KilledAndRestarted:
        cupsd->Kill();
        cupsd->Restart();
        break;
      case SchedulerFault::RestartedWithoutTheJob:
        cupsd->Kill();
        cupsd->RestartWithoutJobs();
        break;
      case SchedulerFault::Killed:
        cupsd->Kill();
        break;
      case SchedulerFault::Frozen:
        cupsd->Freeze();
        break;
    }
  };
  CupsDispatcher dispatcher(
      {.queue = kSlowQueue, .server = cupsd->Socket(), .schedulerSilenceLimit = 3s});
  Deadline deadline(20s, 1500ms);
  if (GetParam().endRequested) deadline.RequestEnd();
  std::optional<DispatchResult> result;
  std::atomic<bool> finished = false;
  const auto start = std::chrono::steady_clock::now();
  {
    std::jthread dispatching([&] {
      result = dispatcher.Dispatch(label, {}, deadline);
      finished = true;
    });
    // Hit while the printer prints and the dispatcher follows the job: the label was sent whole.
    while (!finished && (!cupsd->Printing(kSlowQueue) || !cupsd->Answered("Get-Job-Attributes"))) {
      std::this_thread::sleep_for(5ms);
    }
    if (!finished) {
      strike();
      struck = true;
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  std::cout << GetParam().name << ": "
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
  EXPECT_EQ(result, GetParam().expected);
  EXPECT_TRUE(struck) << "the job ended before the scheduler could be hit";
  if (GetParam().fault == SchedulerFault::Frozen) cupsd->Thaw();
  EXPECT_TRUE(CapturedWhole(bytes));
}

const DispatchResult kSchedulerStopped{
    DispatchOutcome::Failed,
    "o serviço de impressão parou durante a impressão; a etiqueta pode ter saído: confira antes "
    "de imprimir de novo"};

const SchedulerFaultCase kSchedulerFaults[] = {
    // The job and its number survive the restart, and the scheduler finishes it.
    {"KilledAndRestarted", SchedulerFault::KilledAndRestarted, {DispatchOutcome::Printed, {}}},
    // Asked again, the scheduler no longer knows the job its printer goes on printing.
    {"RestartedWithoutTheJob", SchedulerFault::RestartedWithoutTheJob, kSchedulerStopped},
    {"Killed", SchedulerFault::Killed, kSchedulerStopped},
    // Takes connections and never answers: each request gives up by itself.
    {"Frozen", SchedulerFault::Frozen, kSchedulerStopped},
    // The cancel cannot be sent: the label may still print, and what the job was doing before
    // the scheduler fell silent is not claimed.
    {"KilledThenEndRequested",
     SchedulerFault::Killed,
     {DispatchOutcome::Failed,
      "a fila \"Lenta\" não imprimiu a etiqueta em 1 s depois do pedido para sair (sem resposta do "
      "serviço de impressão; o trabalho não pôde ser cancelado e ainda pode ser impresso)"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Cups, CupsSchedulerFaultTest, ::testing::ValuesIn(kSchedulerFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A scheduler that takes the connection and never answers, before any job exists: nothing was
// sent, and each request gives up by itself long before the copy timeout.
TEST_F(CupsSchedulerTest, AHungSchedulerBeforeTheJobIsNamedAndNothingIsSent) {
  WriteFile(label, "label");
  cupsd->Freeze();
  CupsDispatcher dispatcher({.queue = kSlowQueue, .server = cupsd->Socket(), .requestTimeout = 1s});
  const Deadline deadline(20s);

  EXPECT_EQ(
      dispatcher.Dispatch(label, {}, deadline),
      (DispatchResult{DispatchOutcome::NotStarted, "o serviço de impressão (CUPS) não responde"}));
  cupsd->Thaw();
  EXPECT_FALSE(cupsd->Answered("Create-Job"));
}

// Needs no scheduler: nothing listens on the socket.
TEST(CupsDispatcherWithoutServiceTest, AServiceThatDoesNotAnswerIsNamed) {
  testing::TempFolder temp;
  const auto label = temp.path() / "Etiqueta_OS214Plus.txt";
  WriteFile(label, "label");
  CupsDispatcher dispatcher({kQueue, (temp.path() / "cups.sock").string()});

  EXPECT_EQ(
      dispatcher.Dispatch(label, {}, Deadline()),
      (DispatchResult{DispatchOutcome::NotStarted, "o serviço de impressão (CUPS) não responde"}));
}

}  // namespace
}  // namespace kalvero

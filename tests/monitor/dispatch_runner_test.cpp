// The one wait for a printer: the copy timeout, the end grace after the request to end, the stop
// asked when the time is over, and the job that does not answer it.
#include "monitor/dispatch_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "bounded_run.h"
#include "monitor/label_job.h"
#include "support/path_text.h"
#include "support/stop_wait.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/print_result.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

using namespace std::chrono_literals;

TEST(DurationTextTest, SecondsOrMillisecondsAsTheUserReadsThem) {
  const std::pair<std::chrono::milliseconds, const char*> cases[] = {
      {kCopyTimeout, "300 s"}, {kEndGrace, "10 s"}, {1500ms, "1 s"}, {999ms, "999 ms"}};
  for (const auto& [duration, text] : cases) EXPECT_EQ(DurationText(duration), text);
}

TEST(DeadlineTest, TheReasonNamesTheDeadlineThatPassed) {
  Deadline deadline(kCopyTimeout, kEndGrace);
  EXPECT_EQ(deadline.Late(), "em 300 s");
  EXPECT_EQ(deadline.GiveUpReason("a porta COM3"), "a porta COM3 não respondeu em 300 s");
  EXPECT_EQ(deadline.GiveUpReason("o dispositivo /dev/lp0", "não recebeu a etiqueta"),
            "o dispositivo /dev/lp0 não recebeu a etiqueta em 300 s");

  deadline.RequestEnd();
  EXPECT_EQ(deadline.Late(), "em 10 s depois do pedido para sair");
  EXPECT_EQ(deadline.GiveUpReason("a porta COM3"),
            "a porta COM3 não terminou em 10 s depois do pedido para sair");
  EXPECT_LE(deadline.Remaining(), kEndGrace);
  EXPECT_FALSE(deadline.Passed());
}

TEST(DeadlineTest, TheRequestToEndNeverLengthensTheTimeLeftAndCountsOnce) {
  Deadline shortOne(50ms, kEndGrace);
  const Deadline::Clock::time_point at = shortOne.At();
  shortOne.RequestEnd();
  EXPECT_EQ(shortOne.At(), at);

  Deadline longOne(kCopyTimeout, 200ms);
  longOne.RequestEnd();
  const Deadline::Clock::time_point cut = longOne.At();
  std::this_thread::sleep_for(5ms);
  longOne.RequestEnd();
  EXPECT_EQ(longOne.At(), cut);
}

// The printer of these tests, as the reasons name it.
constexpr char kCom9[] = "a porta COM9";

// A printer that never answers, but gives up as soon as it is asked to stop.
DispatchResult UntilStopped(std::stop_token stop, const Deadline& deadline) {
  return testing::UntilStopped(kCom9)(std::move(stop), deadline);
}

const DispatchResult kPrinted{DispatchOutcome::Printed, {}};

// Holds a dispatch until the test lets it go: a call that cannot be interrupted.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

const std::filesystem::path kLabel = "Etiqueta_OS214Plus.txt";

// The dispatch does not look at the deadline itself: only the runner's stop ends it.
TEST(DispatchRunnerTest, WhenTheCopyTimeoutPassesTheDispatchIsAskedToStopAndItsReasonStands) {
  testing::FakeDispatcher dispatcher(kCom9, UntilStopped);
  DispatchRunner runner({.copyTimeout = 100ms});

  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel),
            (DispatchResult{DispatchOutcome::Failed, "a porta COM9 não respondeu em 100 ms"}));
  EXPECT_FALSE(runner.Busy());
}

TEST(DispatchRunnerTest, AnEndRequestedDuringTheDispatchGivesTheLabelOnlyTheEndGrace) {
  std::stop_source end;
  testing::FakeDispatcher dispatcher(kCom9, [&](std::stop_token stop, const Deadline& deadline) {
    end.request_stop();
    return UntilStopped(std::move(stop), deadline);
  });
  DispatchRunner runner({.copyTimeout = 10min, .endGrace = 100ms});

  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel, end.get_token()),
            (DispatchResult{DispatchOutcome::Failed,
                            "a porta COM9 não terminou em 100 ms depois do pedido para sair"}));
}

TEST(DispatchRunnerTest, AnEndRequestedBeforeTheLabelGivesItTheEndGraceFromItsStart) {
  std::stop_source end;
  end.request_stop();
  testing::FakeDispatcher dispatcher(kCom9, UntilStopped);
  DispatchRunner runner({.copyTimeout = 10min, .endGrace = 100ms});

  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel, end.get_token()).reason,
            "a porta COM9 não terminou em 100 ms depois do pedido para sair");
}

TEST(DispatchRunnerTest, ALabelPrintedAsItsTimeRanOutIsPrinted) {
  testing::FakeDispatcher dispatcher(kCom9, [](std::stop_token stop, const Deadline& deadline) {
    UntilStopped(std::move(stop), deadline);
    return kPrinted;
  });
  DispatchRunner runner({.copyTimeout = 50ms});

  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel), kPrinted);
}

// A call inside a port driver cannot be interrupted: the label is given up without its answer,
// and the job keeps the printer until it ends. No second job goes out behind it.
TEST(DispatchRunnerTest, AJobThatIgnoresTheStopHoldsBackTheNextLabelsUntilItEnds) {
  Gate gate;
  testing::FakeDispatcher dispatcher(kCom9, [&](std::stop_token, const Deadline&) {
    gate.Wait();
    return kPrinted;
  });
  DispatchRunner runner({.copyTimeout = 100ms, .stopAnswer = 50ms});

  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel),
            (DispatchResult{DispatchOutcome::Failed,
                            "a porta COM9 não respondeu em 100 ms; o trabalho não pôde ser "
                            "cancelado e a etiqueta ainda pode sair na impressora"}));
  EXPECT_TRUE(runner.Busy());
  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel),
            (DispatchResult{DispatchOutcome::Deferred,
                            "a impressora ainda está com o trabalho anterior"}));
  EXPECT_EQ(dispatcher.calls, 1);

  gate.Open();
  while (runner.Busy()) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel), kPrinted);
  EXPECT_EQ(dispatcher.calls, 2);
}

// The pass that handed the printer over ends, and a printer chosen meanwhile replaces it, while
// the job given up still runs inside it: the job keeps that printer until it is over.
TEST(DispatchRunnerTest, AJobGivenUpKeepsItsPrinterAfterThePassDroppedIt) {
  Gate gate;
  auto printer =
      std::make_shared<testing::FakeDispatcher>(kCom9, [&](std::stop_token, const Deadline&) {
        gate.Wait();
        return kPrinted;
      });
  const std::weak_ptr<testing::FakeDispatcher> held = printer;
  DispatchRunner runner({.copyTimeout = 100ms, .stopAnswer = 50ms});

  EXPECT_EQ(runner.Run(std::move(printer), kLabel).outcome, DispatchOutcome::Failed);
  EXPECT_FALSE(held.expired()) << "the running job lost its printer";

  gate.Open();
  while (runner.Busy()) std::this_thread::sleep_for(1ms);
  // No printer chosen for this one: it is not sent, and the ended job is let go.
  EXPECT_EQ(runner.Run(nullptr, kLabel),
            (DispatchResult{DispatchOutcome::NotStarted, kReasonNoPrinterYet}));
  EXPECT_TRUE(held.expired());
}

TEST(DispatchRunnerTest, AnExceptionInTheDispatchBecomesAFailure) {
  const struct {
    std::function<void()> thrower;
    const char* reason;
  } cases[] = {
      {[] { throw std::runtime_error("sem memória"); },
       "falha interna ao enviar a etiqueta: sem memória"},
      {[] { throw 42; }, "falha interna desconhecida ao enviar a etiqueta"},
  };
  DispatchRunner runner;
  for (const auto& c : cases) {
    testing::FakeDispatcher dispatcher(kCom9,
                                       [&](std::stop_token, const Deadline&) -> DispatchResult {
                                         c.thrower();
                                         return kPrinted;
                                       });
    EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel),
              (DispatchResult{DispatchOutcome::Failed, c.reason}));
  }
}

// The request to end, from another thread just as a dispatch returns, never holds the wait:
// under MinGW, a std::stop_callback destroyed while the requesting thread still ran it could wait
// for ever, and the pass with it.
TEST(DispatchRunnerTest, AnEndRequestedFromAnotherThreadAsTheDispatchEndsNeverHoldsTheWait) {
  constexpr int kRounds = 500;
  const bool finished = testing::FinishesWithin(60s, [] {
    for (int round = 0; round < kRounds; ++round) {
      std::stop_source end;
      testing::FakeDispatcher dispatcher(kCom9,
                                         [](std::stop_token, const Deadline&) { return kPrinted; });
      DispatchRunner runner;
      std::thread ender([&] { end.request_stop(); });
      EXPECT_EQ(runner.Run(testing::Borrowed(dispatcher), kLabel, end.get_token()), kPrinted);
      ender.join();
    }
  });
  EXPECT_TRUE(finished) << "a wait for a dispatch hung on the request to end";
}

// The label job hands its end request to the runner: the label on its way gets the end grace,
// and the label goes to "Erro" with the reason.
TEST(DispatchRunnerTest, TheLabelJobsEndRequestReachesTheWait) {
  testing::TempFolder temp;
  testing::EventLog log;
  testing::FakeView view{log};
  testing::FakeUiThread window;
  testing::FakePassSide ui{window, log};
  StatusIndicator status{view, ui};
  testing::FakeProcessTable processes;
  testing::FakeWriterCheck writers;
  std::stop_source end;
  testing::FakeDispatcher dispatcher(kCom9, [&](std::stop_token stop, const Deadline& deadline) {
    end.request_stop();
    return UntilStopped(std::move(stop), deadline);
  });
  LabelJob job{status, processes, writers, DispatchLimits{.copyTimeout = 10min, .endGrace = 100ms}};
  job.SetEndRequest(end.get_token());
  testing::WriteFile(temp.path() / kLabel, "label");

  job.MonitorarPasta({TextFromPath(temp.path()), testing::Borrowed(dispatcher), {}});

  EXPECT_EQ(testing::ReadFile(temp.path() / "Erro" / kLabel), "label");
}

}  // namespace
}  // namespace kalvero

// Waiting for slow work on a worker thread while the window events run, with the deadlines.
#include "monitor/dispatch_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "fakes.h"
#include "print_result.h"

namespace kalvero {
namespace {

using namespace std::chrono_literals;

const DispatchResult kPrinted{DispatchOutcome::Printed, {}};
const DispatchResult kGaveUp{DispatchOutcome::Failed, "gave up"};

// Work that only ends when asked to stop: a printer that never answers.
DispatchResult UntilStopped(std::stop_token stop) {
  while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
  return kGaveUp;
}

class DispatchWaitTest : public ::testing::Test {
 protected:
  testing::EventLog log;
  testing::FakeUi ui{log};
};

// The work can only end after the window events have run: proof that it runs off this thread
// and that this thread keeps handling events meanwhile.
TEST_F(DispatchWaitTest, TheWindowEventsRunWhileTheWorkRuns) {
  std::atomic<int> eventRuns{0};
  ui.onProcessMessages = [&] { ++eventRuns; };

  const WorkOutcome outcome = RunWhileEventsRun(ui, {}, [&](std::stop_token) {
    while (eventRuns < 3) std::this_thread::sleep_for(1ms);
    return kPrinted;
  });

  EXPECT_EQ(outcome.end, WorkEnd::Finished);
  EXPECT_EQ(outcome.result, kPrinted);
}

TEST_F(DispatchWaitTest, WorkStillRunningAtTheCopyTimeoutIsAskedToStop) {
  const WorkOutcome outcome = RunWhileEventsRun(ui, {.copyTimeout = 50ms}, UntilStopped);
  EXPECT_EQ(outcome.end, WorkEnd::TimedOut);
  EXPECT_EQ(outcome.result, kGaveUp);
}

TEST_F(DispatchWaitTest, TheRequestToEndShortensTheWaitToTheEndGrace) {
  ui.terminated = true;
  const WorkOutcome outcome =
      RunWhileEventsRun(ui, {.copyTimeout = 10min, .endGrace = 50ms}, UntilStopped);
  EXPECT_EQ(outcome.end, WorkEnd::EndGraceOver);
}

// A modal dialog run from the events can hold this thread past the deadline; work that ended
// meanwhile is judged by its result, not by the clock.
TEST_F(DispatchWaitTest, WorkThatEndedWhileTheEventsHeldTheThreadKeepsItsResult) {
  std::atomic<bool> dialogOpen{false};
  std::atomic<bool> workReturning{false};
  ui.onProcessMessages = [&] {
    if (dialogOpen.exchange(true)) return;
    while (!workReturning) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);  // the dialog stays open past the deadline
  };

  const WorkOutcome outcome = RunWhileEventsRun(ui, {.copyTimeout = 20ms}, [&](std::stop_token) {
    while (!dialogOpen) std::this_thread::sleep_for(1ms);
    workReturning = true;
    return kPrinted;
  });

  EXPECT_EQ(outcome.end, WorkEnd::Finished);
  EXPECT_EQ(outcome.result, kPrinted);
}

TEST_F(DispatchWaitTest, AnExceptionInTheWorkBecomesAFailure) {
  const WorkOutcome outcome = RunWhileEventsRun(
      ui, {}, [](std::stop_token) -> DispatchResult { throw std::runtime_error("sem memória"); });
  EXPECT_EQ(outcome.end, WorkEnd::Finished);
  EXPECT_EQ(outcome.result, (DispatchResult{DispatchOutcome::Failed,
                                            "falha interna ao enviar a etiqueta: sem memória"}));
}

}  // namespace
}  // namespace kalvero

#include "pickup/pickup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kalvero {
namespace {

class FakeOneShot final : public OneShotTimer {
 public:
  void Start(std::chrono::milliseconds delay) override {
    ++starts;
    due = delay;
  }
  void Cancel() override { due.reset(); }
  // The event loop delivers the firing, if one is set.
  bool Fire(PickupCoordinator& coordinator) {
    if (!due) return false;
    due.reset();
    coordinator.OnPickupDue();
    return true;
  }
  std::optional<std::chrono::milliseconds> due;
  int starts = 0;
};

// Runs the pass at once and reports its end before returning, unless told to leave the pass
// running (as the pass's worker does) until the test ends it.
class FakeRunner final : public PassRunner {
 public:
  void RunPass() override {
    ++passes;
    ++depth;
    maxDepth = std::max(maxDepth, depth);
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth};
    // What the window's events handled while the pass runs do.
    if (duringPass) duringPass();
    if (reportsEnd && coordinator) coordinator->OnPassEnded();
  }
  std::function<void()> duringPass;
  PickupCoordinator* coordinator = nullptr;
  bool reportsEnd = true;
  int passes = 0;
  int depth = 0;
  int maxDepth = 0;
};

class PickupTest : public ::testing::Test {
 protected:
  // Lets the event loop run until no firing is left.
  void Settle() {
    for (int i = 0; i < 10 && timer_.Fire(coordinator_); ++i) {
    }
  }
  PickupTest() { runner_.coordinator = &coordinator_; }
  FakeRunner runner_;
  FakeOneShot timer_;
  PickupCoordinator coordinator_{runner_, timer_};
};

TEST_F(PickupTest, AChangeAsksForOnePassWithinThePickupDelay) {
  coordinator_.OnLabelChanged();
  ASSERT_TRUE(timer_.due);
  EXPECT_LE(*timer_.due, std::chrono::milliseconds(300));
  EXPECT_EQ(runner_.passes, 0);  // not inside the watcher's report
  Settle();
  EXPECT_EQ(runner_.passes, 1);
  EXPECT_FALSE(coordinator_.PassRunning());
}

TEST_F(PickupTest, ABurstOfChangesRunsAtMostTwoPasses) {
  const struct {
    const char* name;
    int before;  // changes before the first pass starts
    int during;  // changes while it runs
    int passes;
  } cases[] = {
      {"one change", 1, 0, 1},
      {"burst before the pass", 20, 0, 1},
      {"one change during the pass", 1, 1, 2},
      {"burst before and during the pass", 20, 20, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRunner runner;
    FakeOneShot timer;
    PickupCoordinator coordinator(runner, timer);
    runner.coordinator = &coordinator;
    int during = c.during;
    runner.duringPass = [&] {
      for (; during > 0; --during) coordinator.OnLabelChanged();
    };
    for (int i = 0; i < c.before; ++i) coordinator.OnLabelChanged();
    while (timer.Fire(coordinator)) {
    }
    EXPECT_EQ(runner.passes, c.passes);
    EXPECT_EQ(timer.starts, c.passes);
  }
}

TEST_F(PickupTest, NoPassRunsInsideAPass) {
  // Every way in that the events of a pass's pauses can take.
  runner_.duringPass = [&] {
    if (runner_.passes > 1) return;
    coordinator_.OnTimerTick();
    coordinator_.OnLabelChanged();
    coordinator_.OnPickupDue();
    timer_.Fire(coordinator_);
    EXPECT_TRUE(coordinator_.PassRunning());
  };
  coordinator_.OnTimerTick();
  Settle();
  EXPECT_EQ(runner_.maxDepth, 1);
  EXPECT_EQ(runner_.passes, 2);  // the tick's pass and the one that follows the change
}

// The pass runs elsewhere: from its start to the report of its end it is the one pass, whatever
// asks for another meanwhile; a change seen meanwhile gets its pass after the end.
TEST_F(PickupTest, APassRunningElsewhereIsTheOnlyOneUntilItsEndIsReported) {
  runner_.reportsEnd = false;
  coordinator_.OnTimerTick();
  EXPECT_TRUE(coordinator_.PassRunning());
  coordinator_.OnTimerTick();
  coordinator_.OnLabelChanged();
  coordinator_.OnPickupDue();
  EXPECT_FALSE(timer_.due);
  EXPECT_EQ(runner_.passes, 1);

  coordinator_.OnPassEnded();
  EXPECT_FALSE(coordinator_.PassRunning());
  ASSERT_TRUE(timer_.due);
  timer_.Fire(coordinator_);
  EXPECT_EQ(runner_.passes, 2);
  // A late or repeated report of an end changes nothing.
  coordinator_.OnPassEnded();
  coordinator_.OnPassEnded();
  EXPECT_FALSE(coordinator_.PassRunning());
  EXPECT_FALSE(timer_.due);
}

TEST_F(PickupTest, ATimerTickServesAPendingChange) {
  coordinator_.OnLabelChanged();
  coordinator_.OnTimerTick();
  EXPECT_EQ(runner_.passes, 1);
  EXPECT_FALSE(timer_.due);
  // A firing the system had queued before the tick's pass is stale.
  coordinator_.OnPickupDue();
  Settle();
  EXPECT_EQ(runner_.passes, 1);
}

TEST_F(PickupTest, AFailedPassLeavesTheCoordinatorReady) {
  runner_.duringPass = [&] {
    coordinator_.OnLabelChanged();
    throw std::runtime_error("Not enough timers available");
  };
  EXPECT_THROW(coordinator_.OnTimerTick(), std::runtime_error);
  EXPECT_FALSE(coordinator_.PassRunning());
  runner_.duringPass = nullptr;
  Settle();  // the change made during the failed pass still gets its pass
  EXPECT_EQ(runner_.passes, 2);
  coordinator_.OnLabelChanged();
  Settle();
  EXPECT_EQ(runner_.passes, 3);
}

}  // namespace
}  // namespace kalvero

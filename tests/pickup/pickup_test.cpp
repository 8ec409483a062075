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
    // What the window events handled during the pass's status pauses do.
    if (duringPass) duringPass();
  }
  std::function<void()> duringPass;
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

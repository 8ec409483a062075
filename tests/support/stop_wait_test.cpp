#include "support/stop_wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "tests/patience.h"

namespace kalvero {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::kPatience;

// Longer than any test runs: only a stop can end a wait this long.
constexpr std::chrono::milliseconds kOnlyAStopEndsIt = std::chrono::hours(1);

enum class Stop { Never, Before, FromAnotherThread };

struct WaitCase {
  std::string name;
  std::chrono::milliseconds duration;
  Stop stop;
};

class WaitUnlessStoppedTest : public ::testing::TestWithParam<WaitCase> {};

// The bounds are generous on purpose: how soon a wait ends is measured by the benchmarks; here
// only that it ends, and never before its time when nothing asked it to.
TEST_P(WaitUnlessStoppedTest, EndsAtTheDurationOrSoonAfterAStop) {
  const WaitCase& c = GetParam();
  std::stop_source source;
  if (c.stop == Stop::Before) source.request_stop();
  const auto start = Clock::now();
  {
    // Several slices in: the stop most likely comes while the wait sleeps, though it may come
    // before the wait starts; either way it must end the wait.
    std::jthread stopper;
    if (c.stop == Stop::FromAnotherThread) {
      stopper = std::jthread([source]() mutable {
        std::this_thread::sleep_for(3 * kStopSlice);
        source.request_stop();
      });
    }
    WaitUnlessStopped(c.duration, source.get_token());
  }
  const auto took = Clock::now() - start;

  if (c.stop == Stop::Never) {
    EXPECT_GE(took, c.duration);
  }
  EXPECT_LT(took, kPatience);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitUnlessStoppedTest,
    ::testing::Values(WaitCase{"ShorterThanASlice", kStopSlice / 2, Stop::Never},
                      WaitCase{"SeveralSlices", 5 * kStopSlice + 3ms, Stop::Never},
                      WaitCase{"Nothing", 0ms, Stop::Never},
                      WaitCase{"LessThanNothing", -1s, Stop::Never},
                      WaitCase{"StoppedBefore", kOnlyAStopEndsIt, Stop::Before},
                      WaitCase{"StoppedWhileWaiting", kOnlyAStopEndsIt, Stop::FromAnotherThread}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

TEST(StopSlice, IsTheRemainderCappedAtTheSliceAndNeverBelowZero) {
  EXPECT_EQ(StopSlice(-5ms), 0ms);
  EXPECT_EQ(StopSlice(0ms), 0ms);
  EXPECT_EQ(StopSlice(kStopSlice - 1ms), kStopSlice - 1ms);
  EXPECT_EQ(StopSlice(kStopSlice), kStopSlice);
  EXPECT_EQ(StopSlice(kOnlyAStopEndsIt), kStopSlice);
}

}  // namespace
}  // namespace kalvero

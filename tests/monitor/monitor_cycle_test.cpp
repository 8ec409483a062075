#include "monitor/monitor_cycle.h"

#include <gtest/gtest.h>

#include "tests/doubles/fakes.h"

namespace kalvero {
namespace {

using testing::EventLog;

// Where the pass ends: logs it, and fails as the test says.
class EndOfPass final : public PassObserver {
 public:
  explicit EndOfPass(EventLog& log) : log_(log) {}
  void PassFinished(const PassState&) override {
    log_.push_back("pass");
    if (fails) throw std::runtime_error("disk gone");
  }
  bool fails = false;

 private:
  EventLog& log_;
};

class MonitorCycleTest : public ::testing::Test {
 protected:
  MonitorCycleTest() { job.SetPassObserver(&endOfPass); }
  // The pass, and the owner of the timer switching it on when the job is over.
  void Tick() {
    cycle.TimerMonitorArgoxTimer(PassRequest{{}, testing::Borrowed(dispatcher), {}},
                                 [this] { timer.SetEnabled(true); });
  }

  EventLog log;
  testing::FakeView view{log};
  testing::FakeUiThread window;
  testing::FakePassSide ui{window, log};
  testing::FakeTimer timer{log};
  testing::FakeDispatcher dispatcher{log};
  StatusIndicator status{view, ui};
  EndOfPass endOfPass{log};
  LabelJob job{status};
  MonitorCycle cycle{status, job};
};

const EventLog kClosing{"timer on", "status Dormindo", "pause 1000"};

TEST_F(MonitorCycleTest, ATickRunsThePassAndEndsTheJobBeforeDormindo) {
  Tick();

  EventLog expected{"status Monitorando", "pause 1000", "pass"};
  expected.insert(expected.end(), kClosing.begin(), kClosing.end());
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(timer.enabled);
}

TEST_F(MonitorCycleTest, AnErrorOfThePassComesAfterTheClosingStatus) {
  endOfPass.fails = true;

  EXPECT_THROW(
      {
        try {
          Tick();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "disk gone");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(EventLog(log.end() - 3, log.end()), kClosing);
  EXPECT_TRUE(timer.enabled);
}

}  // namespace
}  // namespace kalvero

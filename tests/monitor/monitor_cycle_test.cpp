#include "monitor/monitor_cycle.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace kalvero {
namespace {

using testing::EventLog;

class MonitorCycleTest : public ::testing::Test {
 protected:
  EventLog log;
  testing::FakeView view{log};
  testing::FakeUi ui{log};
  testing::FakeTimer timer{log};
  testing::FakeDispatcher dispatcher{log};
  StatusIndicator status{view, ui};
  std::function<std::string()> source = [] { return std::string(); };
  LabelJob job{[this] { return source(); }, status, dispatcher};
  MonitorCycle cycle{timer, ui, status, job};
};

const EventLog kClosing{"timer on", "status Dormindo", "pause 1000"};

TEST_F(MonitorCycleTest, ATickStopsTheTimerRunsThePassAndRestartsBeforeDormindo) {
  source = [this] {
    log.push_back("pass");
    return std::string();
  };
  cycle.TimerMonitorArgoxTimer();

  EventLog expected{"timer off", "status Monitorando", "pause 1000", "pass"};
  expected.insert(expected.end(), kClosing.begin(), kClosing.end());
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(timer.enabled);
}

TEST_F(MonitorCycleTest, AnErrorOfThePassComesAfterTheClosingStatus) {
  source = []() -> std::string { throw std::runtime_error("disk gone"); };

  EXPECT_THROW(
      {
        try {
          cycle.TimerMonitorArgoxTimer();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "disk gone");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(EventLog(log.end() - 3, log.end()), kClosing);
  EXPECT_TRUE(timer.enabled);
}

TEST_F(MonitorCycleTest, NoTimerLeftSkipsTheClosingStatusAndWinsOverThePassError) {
  timer.failOnEnable = true;
  for (bool passFails : {false, true}) {
    log.clear();
    source = [passFails]() -> std::string {
      if (passFails) throw std::runtime_error("disk gone");
      return {};
    };
    try {
      cycle.TimerMonitorArgoxTimer();
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Not enough timers available");
    }
    EXPECT_EQ(log.back(), "timer on");
    EXPECT_EQ(view.text, "Monitorando");
  }
}

}  // namespace
}  // namespace kalvero

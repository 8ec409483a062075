#include "monitor/status.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace kalvero {
namespace {

using testing::EventLog;

struct StatusCase {
  int code;
  std::string expectedText;
};

class StatusIndicatorTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusIndicatorTest, ShowsTextThenRunsEventsThenPausesOneSecond) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUi ui(log);
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(GetParam().code);

  EXPECT_EQ(view.text, GetParam().expectedText);
  const std::string shown =
      GetParam().expectedText == "DORMINDO" ? "repaint" : "status " + GetParam().expectedText;
  EXPECT_EQ(log, (EventLog{shown, "events", "pause 1000"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, StatusIndicatorTest,
                         ::testing::Values(StatusCase{1, "Dormindo"}, StatusCase{2, "Monitorando"},
                                           StatusCase{3, "Imprimindo"},
                                           // Unknown codes keep the text but still repaint,
                                           // run events and pause.
                                           StatusCase{0, "DORMINDO"}, StatusCase{4, "DORMINDO"},
                                           StatusCase{-1, "DORMINDO"}));

TEST(StatusIndicator, SameCodeTwicePausesTwice) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUi ui(log);
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(sitImprimindo);
  status.AtualizarSituacao(sitImprimindo);

  EXPECT_EQ(log, (EventLog{"status Imprimindo", "events", "pause 1000", "status Imprimindo",
                           "events", "pause 1000"}));
}

TEST(StatusIndicator, EndRequestDuringEventsDoesNotCutThePause) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUi ui(log);
  ui.onProcessMessages = [&] { ui.terminated = true; };
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(sitMonitorando);

  EXPECT_TRUE(ui.terminated);
  EXPECT_EQ(log.back(), "pause 1000");
}

}  // namespace
}  // namespace kalvero

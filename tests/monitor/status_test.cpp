#include "monitor/status.h"

#include <gtest/gtest.h>

#include "tests/doubles/fakes.h"

namespace kalvero {
namespace {

using testing::EventLog;

struct StatusCase {
  int code;
  std::string expectedText;
};

class StatusIndicatorTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusIndicatorTest, ShowsTextThenPausesOneSecond) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUiThread window;
  testing::FakePassSide ui(window, log);
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(GetParam().code);

  EXPECT_EQ(view.text, GetParam().expectedText);
  const std::string shown =
      GetParam().expectedText == "DORMINDO" ? "repaint" : "status " + GetParam().expectedText;
  EXPECT_EQ(log, (EventLog{shown, "pause 1000"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, StatusIndicatorTest,
                         ::testing::Values(StatusCase{1, "Dormindo"}, StatusCase{2, "Monitorando"},
                                           StatusCase{3, "Imprimindo"},
                                           // Unknown codes keep the text but still repaint
                                           // and pause.
                                           StatusCase{0, "DORMINDO"}, StatusCase{4, "DORMINDO"},
                                           StatusCase{-1, "DORMINDO"}));

TEST(StatusIndicator, SameCodeTwicePausesTwice) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUiThread window;
  testing::FakePassSide ui(window, log);
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(sitImprimindo);
  status.AtualizarSituacao(sitImprimindo);

  EXPECT_EQ(log, (EventLog{"status Imprimindo", "pause 1000", "status Imprimindo", "pause 1000"}));
}

// The pause is the caller's (the pass's worker); the view is only ever touched by the task the
// window's thread runs, in the order the statuses were asked for.
TEST(StatusIndicator, TheViewIsChangedOnlyByThePostedTasksInOrder) {
  EventLog log;
  testing::FakeView view(log);
  testing::FakeUiThread window;
  testing::FakePassSide ui(window, log);
  ui.windowHeld = true;
  StatusIndicator status(view, ui);

  status.AtualizarSituacao(sitMonitorando);
  status.AtualizarSituacao(sitImprimindo);
  status.AtualizarSituacao(0);

  EXPECT_EQ(log, (EventLog{"pause 1000", "pause 1000", "pause 1000"}));
  EXPECT_EQ(view.text, "DORMINDO");
  window.RunPosted();
  EXPECT_EQ(EventLog(log.begin() + 3, log.end()),
            (EventLog{"status Monitorando", "status Imprimindo", "repaint"}));
}

}  // namespace
}  // namespace kalvero

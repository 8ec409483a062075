// The standard warning: the real dialogs answered by the probe tool
// from outside, as a user would (they need no notification area).
#include "win/message_dialog_win.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program/app_info.h"
#include "program/history_page.h"
#include "tests/shell/tray/test_support.h"

namespace kalvero {
namespace {

// The warning of a second copy of the program.
constexpr char kSecondCopyText[] = "O m\u00f3dulo Argox j\u00e1 est\u00e1 em execu\u00e7\u00e3o.";

TEST(Warning, EveryFormShowsCaptionTextAndADefaultOkButtonUntilOkIsPressed) {
  const struct {
    const char* form;
    void (*show)(const std::string& caption, const std::string& text);
  } forms[] = {
      {"task dialog",
       [](const std::string& caption, const std::string& text) {
         ASSERT_TRUE(ShowWarningTaskDialog(caption, text));
       }},
      {"message box", ShowWarningMessageBox},
      {"the program's choice", ShowWarning},
  };
  // A second copy's warning in the platform's words; the program's own in Portuguese.
  const struct {
    const char* caption;
    const char* text;
  } warnings[] = {
      {kWarningCaption, kSecondCopyText},
      {kTituloAviso, kReprintNoneChosen},
  };
  for (const auto& form : forms) {
    for (const auto& warning : warnings) {
      SCOPED_TRACE(std::string(form.form) + ", " + warning.caption);
      test::ChildProcess probe = test::StartProbe(
          {"press-ok", "--title", warning.caption, "--pid", std::to_string(GetCurrentProcessId()),
           "--timeout", std::to_string(test::kPatience.count())});
      form.show(warning.caption, warning.text);
      const test::ProcessResult answer = probe.Finish();
      const std::vector<std::string> lines = test::Lines(answer.output);
      EXPECT_EQ(answer.exitCode, 0u) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, std::string("caption\t") + warning.caption))
          << answer.output;
      EXPECT_TRUE(test::HasLine(lines, std::string("Static\t") + warning.text)) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "Button\tOK")) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "default\t" + std::to_string(IDOK))) << answer.output;
      EXPECT_TRUE(test::HasLine(lines, "pressed OK")) << answer.output;
    }
  }
}

TEST(Warning, MessageBoxIsCentredOnTheScreen) {
  test::ChildProcess probe =
      test::StartProbe({"press-ok", "--pid", std::to_string(GetCurrentProcessId()), "--timeout",
                        std::to_string(test::kPatience.count())});
  ShowWarningMessageBox(kWarningCaption, kSecondCopyText);
  const test::ProcessResult answer = probe.Finish();
  RECT box{};
  bool found = false;
  for (const std::string& line : test::Lines(answer.output)) {
    if (line.rfind("rect\t", 0) == 0) {
      std::istringstream(line.substr(5)) >> box.left >> box.top >> box.right >> box.bottom;
      found = true;
    }
  }
  ASSERT_TRUE(found) << answer.output;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Centred within a pixel of rounding.
  EXPECT_NEAR((box.left + box.right) / 2, (work.left + work.right) / 2, 1) << answer.output;
  EXPECT_NEAR((box.top + box.bottom) / 2, (work.top + work.bottom) / 2, 1) << answer.output;
}

}  // namespace
}  // namespace kalvero

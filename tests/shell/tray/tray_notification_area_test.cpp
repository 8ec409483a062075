// The tray icon in a real notification area: Wine's virtual desktop with its taskbar, under a
// private Xvfb (CTest runs this program through scripts/xvfb-wine.sh). The probe tool looks and
// clicks from outside, as the user would; screenshots are taken when the script asks for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "program/app_info.h"
#include "resources/resource.h"
#include "tests/shell/tray/test_support.h"
#include "win/message_dialog_win.h"
#include "win/tray_win.h"

namespace kalvero {
namespace {

using test::kShellTrayClass;
using test::ProcessResult;
using test::RunProbe;

constexpr char kTooltipClass[] = "tooltips_class32";
// How long nothing must happen after a click that should open nothing: long enough for the click
// to have come through the shell and been handled.
constexpr std::chrono::milliseconds kQuietTime{1000};
// The warning of a second copy of the program.
constexpr char kSecondCopyText[] = "O m\u00f3dulo Argox j\u00e1 est\u00e1 em execu\u00e7\u00e3o.";

std::string Number(long long value) {
  return std::to_string(value);
}

std::string HandleNumber(HWND window) {
  return Number(static_cast<long long>(reinterpret_cast<UINT_PTR>(window)));
}

std::string Patience() {
  return Number(test::kPatience.count());
}

class TrayNotificationAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(FindWindowW(kShellTrayClass, nullptr), nullptr)
        << "no notification area: run through scripts/xvfb-wine.sh";
    ASSERT_TRUE(icon_);
    tray_.emplace(ui_);
    tray_->SetHint(kApplicationTitle);
    tray_->SetIcon(icon_.get());
    tray_->SetPopupMenu(&menu_);
    tray_->SetMainWindow(main_.Handle());
    tray_->SetOnCommand([this](UINT id) { commands_.push_back(id); });
  }

  // Asks the probe whether the notification area holds the icon of `window`.
  ProcessResult ProbeIcon(HWND window, const char* state) {
    return RunProbe({"tray", "--hwnd", HandleNumber(window), "--id", Number(kTrayIconId), "--state",
                     state, "--timeout", Patience()});
  }

  // Handles this thread's events until `done` is set by another thread.
  static void PumpUntil(const std::atomic<bool>& done) {
    while (!done) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(test::kPollInterval.count()),
                                QS_ALLINPUT);
      test::PumpMessages();
    }
  }

  testing::FakeUiThread ui_{test::PumpMessages};
  IconHandle icon_ = LoadTrayIcon(GetModuleHandleW(nullptr), IDI_APP);
  PopupMenu menu_ = CreateTrayPopupMenu();
  test::FakeMainWindow main_;
  std::optional<TrayIcon> tray_;
  std::vector<UINT> commands_;
};

TEST_F(TrayNotificationAreaTest, IconWithItsTooltipIsAddedAndRemoved) {
  tray_->SetVisible(true);
  EXPECT_TRUE(tray_->Added());
  const ProcessResult byClass =
      RunProbe({"tray", "--class", "kalveroTrayIconWindow", "--pid", Number(GetCurrentProcessId()),
                "--id", Number(kTrayIconId)});
  EXPECT_EQ(byClass.exitCode, 0u) << byClass.output;

  // The mouse resting on the icon shows the tooltip.
  const POINT icon = test::IconCentre(tray_->Window(), kTrayIconId);
  RunProbe({"cursor", "--x", "0", "--y", "0"});
  RunProbe({"cursor", "--x", Number(icon.x), "--y", Number(icon.y)});
  const ProcessResult tooltip =
      RunProbe({"texts", "--class", kTooltipClass, "--visible", "--timeout", Patience()});
  EXPECT_TRUE(test::HasLine(tooltip.output, "caption\tkalvero Monitor Argox")) << tooltip.output;
  test::RequestScreenshot("tray-tooltip");
  RunProbe({"cursor", "--x", "0", "--y", "0"});

  tray_->SetVisible(false);
  const ProcessResult hidden = ProbeIcon(tray_->Window(), "absent");
  EXPECT_EQ(hidden.exitCode, 0u) << hidden.output;

  tray_->SetVisible(true);
  const HWND window = tray_->Window();
  tray_.reset();
  const ProcessResult destroyed = ProbeIcon(window, "absent");
  EXPECT_EQ(destroyed.exitCode, 0u) << destroyed.output;
}

TEST_F(TrayNotificationAreaTest, IconComesBackWhenTheShellAnnouncesANewTaskbar) {
  tray_->SetVisible(true);
  // The shell restarted and lost its icons.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = tray_->Window();
  data.uID = kTrayIconId;
  ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  ASSERT_EQ(ProbeIcon(tray_->Window(), "absent").exitCode, 0u);

  SendMessageW(tray_->Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);

  const ProcessResult back = ProbeIcon(tray_->Window(), "present");
  EXPECT_EQ(back.exitCode, 0u) << back.output;
}

TEST_F(TrayNotificationAreaTest, RightClickOnTheIconOpensTheMenuWhoseItemsReachTheProgram) {
  tray_->SetVisible(true);
  const POINT icon = test::IconCentre(tray_->Window(), kTrayIconId);
  const struct {
    const char* key;
    std::vector<UINT> commands;
  } cases[] = {
      {"ESC", {}},
      {"S", {kSair1Id}},
      {"A", {kSobreokalveroAssistente1Id}},
  };
  bool screenshotTaken = false;
  int side = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Quick clicks on the same spot make a double click: each click lands beside the last one.
    side = -side;
    const POINT at{icon.x + side * GetSystemMetrics(SM_CXDOUBLECLK), icon.y};
    commands_.clear();
    const int nullsBefore = main_.Received(WM_NULL);
    std::atomic<bool> done{false};
    ProcessResult click, open, key, closed;
    // The user's hand, in another thread: this one must keep handling events meanwhile.
    std::thread user([&] {
      click = RunProbe({"click", "--button", "right", "--x", Number(at.x), "--y", Number(at.y)});
      open = RunProbe({"menu", "--state", "open", "--timeout", Patience()});
      if (open.exitCode != 0) {
        // On a desktop that has only just started, the first click can be lost before the
        // notification area takes it; a user clicks again.
        click = RunProbe({"click", "--button", "right", "--x", Number(at.x), "--y", Number(at.y)});
        open = RunProbe({"menu", "--state", "open", "--timeout", Patience()});
      }
      if (open.exitCode == 0 && !screenshotTaken) {
        test::RequestScreenshot("tray-menu");
        screenshotTaken = true;
      }
      key = RunProbe({"menu-key", "--key", c.key});
      closed = RunProbe({"menu", "--state", "closed", "--timeout", Patience()});
      // Never leave the menu open behind a failed test.
      if (closed.exitCode != 0) PostMessageW(tray_->Window(), WM_CANCELMODE, 0, 0);
      done = true;
    });
    PumpUntil(done);
    user.join();
    test::PumpMessages();

    EXPECT_EQ(click.exitCode, 0u) << click.output;
    EXPECT_EQ(open.exitCode, 0u) << open.output;
    EXPECT_EQ(key.exitCode, 0u) << key.output;
    EXPECT_EQ(closed.exitCode, 0u) << closed.output;
    EXPECT_EQ(commands_, c.commands);
    EXPECT_EQ(main_.Received(WM_NULL), nullsBefore + 1);
  }
}

TEST_F(TrayNotificationAreaTest, LeftClicksOnTheIconOpenNothing) {
  tray_->SetVisible(true);
  const POINT icon = test::IconCentre(tray_->Window(), kTrayIconId);
  for (const char* button : {"left", "double"}) {
    SCOPED_TRACE(button);
    std::atomic<bool> done{false};
    ProcessResult click, menu;
    std::thread user([&] {
      click = RunProbe({"click", "--button", button, "--x", Number(icon.x), "--y", Number(icon.y)});
      menu = RunProbe({"menu", "--state", "open", "--timeout", Number(kQuietTime.count())});
      if (menu.exitCode == 0) PostMessageW(tray_->Window(), WM_CANCELMODE, 0, 0);
      done = true;
    });
    PumpUntil(done);
    user.join();
    EXPECT_EQ(click.exitCode, 0u) << click.output;
    EXPECT_NE(menu.exitCode, 0u) << menu.output;
  }
  EXPECT_EQ(ui_.processed, 0);
  EXPECT_TRUE(commands_.empty());
}

TEST(WarningOnScreen, TaskDialogIsAnsweredByTheProbe) {
  ProcessResult seen, answer;
  std::thread user([&] {
    seen = RunProbe(
        {"find", "--title", kWarningCaption, "--state", "visible", "--timeout", Patience()});
    test::RequestScreenshot("warning");
    answer = RunProbe({"press-ok", "--timeout", Patience()});
  });
  ShowWarning(kWarningCaption, kSecondCopyText);
  user.join();
  EXPECT_EQ(seen.exitCode, 0u) << seen.output;
  EXPECT_EQ(answer.exitCode, 0u) << answer.output;
  EXPECT_TRUE(test::HasLine(answer.output, std::string("Static\t") + kSecondCopyText))
      << answer.output;
}

}  // namespace
}  // namespace kalvero

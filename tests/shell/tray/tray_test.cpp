// The tray icon against a recording shell, and its mouse handling with real pop-up menus. These
// tests need no notification area (they run headless under Wine's null display driver).
#include "win/tray_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/utf16_win.h"
#include "tests/shell/tray/test_support.h"
#include "win/dialogs_win.h"

namespace kalvero {
namespace {

using test::FakeMainWindow;
using test::MenuWatch;
using test::PumpMessages;

// Reads one item's text with the "&" of its access key still in it. The buffer starts zeroed, so a
// position without an item gives an empty string.
std::wstring MenuText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
  return text;
}

TEST(TrayPopupMenu, HasOpenSeparatorAndExitInThisOrderWithoutDefaultItem) {
  const PopupMenu menu = CreateTrayPopupMenu();
  ASSERT_EQ(GetMenuItemCount(menu.Handle()), 3);
  EXPECT_EQ(MenuText(menu.Handle(), 0), L"&Abrir kalvero Monitor Argox");
  EXPECT_EQ(GetMenuItemID(menu.Handle(), 0), kSobreokalveroAssistente1Id);
  // Depends on the count asserted above: for an item that does not exist GetMenuState returns all
  // bits set, and this check would pass too.
  EXPECT_TRUE(GetMenuState(menu.Handle(), 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(MenuText(menu.Handle(), 2), L"&Sair");
  EXPECT_EQ(GetMenuItemID(menu.Handle(), 2), kSair1Id);
  // GMDI_USEDISABLED makes a greyed default item count as well, so -1 means there is no default at
  // all.
  EXPECT_EQ(GetMenuDefaultItem(menu.Handle(), FALSE, GMDI_USEDISABLED), static_cast<UINT>(-1));
  EXPECT_TRUE(menu.AutoPopup());
}

// What the tray icon told the shell.
struct ShellCall {
  DWORD message;
  // A copy, so the tests can look at it after the notifier has returned.
  NOTIFYICONDATAW data;
};

// A notification area that records every call and answers as told.
struct RecordingShell {
  std::vector<ShellCall> calls;
  bool available = true;
  // The icons it holds, as the real shell would: NIM_ADD of a known icon fails.
  bool holdsIcon = false;

  // The returned function keeps a pointer to this object, so the recorder must stay where it is
  // and outlive the tray icon that calls it.
  TrayIcon::ShellNotify Notify() {
    return [this](DWORD message, const NOTIFYICONDATAW& data) {
      // Recorded before the answer is decided, so refused calls show up in Messages() too.
      calls.push_back({message, data});
      if (!available) return false;
      switch (message) {
        case NIM_ADD:
          if (holdsIcon) return false;
          holdsIcon = true;
          return true;
        case NIM_MODIFY:
          return holdsIcon;
        case NIM_DELETE:
          // Succeeds once per added icon: the exchange clears the flag and returns what it was, so
          // a second NIM_DELETE fails.
          return std::exchange(holdsIcon, false);
        default:
          return false;
      }
    };
  }
  std::vector<DWORD> Messages() const {
    std::vector<DWORD> messages;
    for (const ShellCall& call : calls) messages.push_back(call.message);
    return messages;
  }
};

// The tray icon is declared after the recorder and so destroyed before it: the NIM_DELETE of a
// still visible icon finds the recorder alive. The optional lets a test destroy the icon early and
// look at what that sent.
class TrayIconShellTest : public ::testing::Test {
 protected:
  void SendTaskbarCreated() {
    // Registering the same name gives the same message number everywhere in the session, so this
    // matches what the tray window listens for. Sent, not posted: it has been handled when the
    // call returns.
    SendMessageW(tray_->Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  }

  testing::FakeUiThread ui_{PumpMessages};
  RecordingShell shell_;
  std::optional<TrayIcon> tray_{std::in_place, ui_, shell_.Notify()};
};

TEST_F(TrayIconShellTest, VisibleAddsTheIconWithItsTooltipCallbackAndIcon) {
  const HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  tray_->SetHint("kalvero Monitor Argox — impressão");
  tray_->SetIcon(icon);
  EXPECT_TRUE(shell_.calls.empty()) << "nothing reaches the shell while the icon is hidden";

  tray_->SetVisible(true);

  // The hint and icon set while hidden arrive together in this single add; no NIM_MODIFY follows.
  ASSERT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_ADD});
  const NOTIFYICONDATAW& data = shell_.calls[0].data;
  EXPECT_EQ(data.cbSize, sizeof(NOTIFYICONDATAW));
  EXPECT_EQ(data.hWnd, tray_->Window());
  EXPECT_EQ(data.uID, kTrayIconId);
  // Compared as a whole, so an extra flag such as NIF_INFO, which would bring up a balloon, fails
  // the test.
  EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP));
  EXPECT_EQ(data.uCallbackMessage, kTrayCallbackMessage);
  EXPECT_EQ(data.hIcon, icon);
  EXPECT_STREQ(data.szTip, L"kalvero Monitor Argox \u2014 impress\u00e3o");
  EXPECT_TRUE(tray_->Visible());
  EXPECT_TRUE(tray_->Added());

  // The tray window is top level (it must be able to take the foreground) and stays hidden.
  EXPECT_EQ(GetParent(tray_->Window()), nullptr);
  EXPECT_FALSE(IsWindowVisible(tray_->Window()));
  wchar_t className[64] = {};
  GetClassNameW(tray_->Window(), className, 64);
  EXPECT_STREQ(className, L"kalveroTrayIconWindow");
}

TEST_F(TrayIconShellTest, HintIsCutToWhatTheShellKeepsWithoutSplittingACharacter) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  // Lengths are in UTF-16 units; szTip holds 128 with its terminator, so 127 are left for text.
  // 126 letters and the emoji make 128 units: a cut at 127 would leave half a surrogate pair, so
  // the whole emoji goes and 126 remain. 125 letters and the emoji make exactly 127 and stay
  // whole.
  const struct {
    std::string hint;
    size_t expectedLength;
  } cases[] = {
      {std::string(127, 'a'), 127},
      {std::string(200, 'a'), 127},
      {std::string(126, 'a') + emoji, 126},
      {std::string(125, 'a') + emoji, 127},
  };
  // Shown first, so each SetHint below reaches the shell and the last recorded call belongs to the
  // current case.
  tray_->SetVisible(true);
  for (const auto& c : cases) {
    tray_->SetHint(c.hint);
    const NOTIFYICONDATAW& data = shell_.calls.back().data;
    EXPECT_EQ(wcslen(data.szTip), c.expectedLength) << c.hint;
    EXPECT_EQ(std::wstring(data.szTip), Widen(c.hint).substr(0, c.expectedLength));
  }
}

TEST_F(TrayIconShellTest, ABalloonIsAWarningOfTheVisibleIconCutToWhatTheShellKeeps) {
  tray_->SetHint("kalvero Monitor Argox");
  tray_->ShowBalloon("Etiqueta não impressa", "a porta LPT1 não respondeu");
  EXPECT_TRUE(shell_.calls.empty()) << "no balloon without the icon";

  tray_->SetVisible(true);
  tray_->ShowBalloon("Etiqueta não impressa", "a porta LPT1 não respondeu");

  ASSERT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY}));
  const NOTIFYICONDATAW& data = shell_.calls.back().data;
  EXPECT_TRUE(data.uFlags & NIF_INFO);
  EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
  EXPECT_STREQ(data.szInfoTitle, L"Etiqueta n\u00e3o impressa");
  EXPECT_STREQ(data.szInfo, L"a porta LPT1 n\u00e3o respondeu");
  // The tooltip stays.
  EXPECT_TRUE(data.uFlags & NIF_TIP);
  EXPECT_STREQ(data.szTip, L"kalvero Monitor Argox");

  // Both texts are too long for the shell's fields, which hold 64 and 256 units with the
  // terminator.
  tray_->ShowBalloon(std::string(100, 't'), std::string(300, 'x'));
  // Looked up anew: the call just recorded may have moved the vector's elements, so `data` from
  // above must not be used any more.
  EXPECT_EQ(wcslen(shell_.calls.back().data.szInfoTitle), kMaxBalloonTitleLength);
  EXPECT_EQ(wcslen(shell_.calls.back().data.szInfo), kMaxBalloonTextLength);
  // A later change of the icon shows no balloon again.
  tray_->SetHint("outro");
  EXPECT_FALSE(shell_.calls.back().data.uFlags & NIF_INFO);
}

TEST_F(TrayIconShellTest, ChangesWhileVisibleModifyTheIcon) {
  tray_->SetVisible(true);
  tray_->SetHint("outro");
  tray_->SetIcon(LoadIconW(nullptr, IDI_WARNING));
  EXPECT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_MODIFY, NIM_MODIFY}));
  EXPECT_STREQ(shell_.calls.back().data.szTip, L"outro");
}

TEST_F(TrayIconShellTest, HiddenAndDestroyedRemoveTheIconOnce) {
  tray_->SetVisible(true);
  tray_->SetVisible(false);
  EXPECT_FALSE(tray_->Visible());
  tray_->SetVisible(true);
  // Destroyed while visible, which accounts for the second NIM_DELETE below.
  tray_.reset();
  EXPECT_EQ(shell_.Messages(), (std::vector<DWORD>{NIM_ADD, NIM_DELETE, NIM_ADD, NIM_DELETE}));
  EXPECT_FALSE(shell_.holdsIcon);
}

TEST_F(TrayIconShellTest, NeverShownIconIsNotRemoved) {
  tray_.reset();
  EXPECT_TRUE(shell_.calls.empty());
}

TEST_F(TrayIconShellTest, CountsAsVisibleWithoutNotificationAreaAndIsAddedWhenTheTaskbarComes) {
  shell_.available = false;
  tray_->SetHint("kalvero Monitor Argox");
  tray_->SetVisible(true);
  // Visible() is what the program asked for, Added() whether the shell took the icon; here they
  // differ.
  EXPECT_TRUE(tray_->Visible());
  EXPECT_FALSE(tray_->Added());

  shell_.available = true;
  // Drops the refused attempt, so the list below holds just what the announcement caused.
  shell_.calls.clear();
  SendTaskbarCreated();

  ASSERT_EQ(shell_.Messages(), std::vector<DWORD>{NIM_ADD});
  EXPECT_STREQ(shell_.calls[0].data.szTip, L"kalvero Monitor Argox");
  EXPECT_TRUE(tray_->Added());
  EXPECT_TRUE(shell_.holdsIcon);
}

TEST_F(TrayIconShellTest, NewTaskbarAddsTheIconAgainAfterTheShellLostIt) {
  tray_->SetVisible(true);
  // Only the recorder forgets the icon; the tray still believes it is added. The announcement must
  // therefore lead to a new NIM_ADD whatever Added() says.
  shell_.holdsIcon = false;  // the shell restarted
  SendTaskbarCreated();
  EXPECT_TRUE(shell_.holdsIcon);
  // A repeated announcement while the shell still has the icon keeps it.
  SendTaskbarCreated();
  // The recorder refuses a NIM_ADD for an icon it holds, so a refusal at this point must not end
  // with Added() false.
  EXPECT_TRUE(shell_.holdsIcon);
  EXPECT_TRUE(tray_->Added());
}

TEST_F(TrayIconShellTest, NewTaskbarLeavesAHiddenIconAlone) {
  SendTaskbarCreated();
  tray_->SetVisible(true);
  tray_->SetVisible(false);
  shell_.calls.clear();
  SendTaskbarCreated();
  EXPECT_TRUE(shell_.calls.empty());
}

TEST(TrayIconRealShell, CountsAsVisibleWhenThereIsNoNotificationArea) {
  // With a taskbar present the add could succeed, and the checks on Added() would not hold.
  if (FindWindowW(L"Shell_TrayWnd", nullptr)) GTEST_SKIP() << "a notification area exists";
  testing::FakeUiThread ui{PumpMessages};
  TrayIcon tray(ui);
  tray.SetVisible(true);
  EXPECT_TRUE(tray.Visible());
  EXPECT_FALSE(tray.Added());
  SendMessageW(tray.Window(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(tray.Visible());
  EXPECT_FALSE(tray.Added());
}

// The tray icon with the program's menu and a stand-in main window; every command is recorded.
class TrayIconMouseTest : public ::testing::Test {
 protected:
  TrayIconMouseTest() {
    tray_.SetPopupMenu(&menu_);
    tray_.SetMainWindow(main_.Handle());
    tray_.SetOnCommand([this](UINT id) { commands_.push_back(id); });
  }

  // What the shell sends when the mouse does `mouseMessage` on the icon.
  void Mouse(UINT mouseMessage) {
    // The shell's callback carries the icon's id in wParam and the mouse or balloon event in
    // lParam. A menu opened by it runs its modal loop inside this call, which returns once the
    // menu is closed.
    SendMessageW(tray_.Window(), kTrayCallbackMessage, kTrayIconId, mouseMessage);
    // Delivers what the handling left in the queue, such as the WM_NULL posted to the main window.
    PumpMessages();
  }

  testing::FakeUiThread ui_{PumpMessages};
  PopupMenu menu_ = CreateTrayPopupMenu();
  FakeMainWindow main_;
  std::vector<std::string> reported_;
  // Accepts every shell call, so no notification area is needed. The last argument collects the
  // error texts the tray reports.
  TrayIcon tray_{ui_, [](DWORD, const NOTIFYICONDATAW&) { return true; },
                 [this](const std::string& text) { reported_.push_back(text); }};
  std::vector<UINT> commands_;
};

TEST_F(TrayIconMouseTest, RightButtonRunsWaitingEventsThenOpensTheMenuThenPostsNull) {
  // An event already waiting when the button is pressed.
  constexpr UINT kWaitingEvent = WM_APP + 7;
  PostMessageW(main_.Handle(), kWaitingEvent, 0, 0);
  // -1 tells "the menu handler never ran" from a real count of 0.
  int waitingEventsBeforeMenu = -1;
  int nullsWhileMenuOpen = -1;
  HWND foregroundWhileMenuOpen = nullptr;
  MenuWatch watch([&](HWND menu) {
    waitingEventsBeforeMenu = main_.Received(kWaitingEvent);
    nullsWhileMenuOpen = main_.Received(WM_NULL);
    foregroundWhileMenuOpen = GetForegroundWindow();
    // Without this the menu's modal loop would go on and the SendMessageW below would not return.
    MenuWatch::CloseWithEscape(menu);
  });
  bool menuOpenDuringRun = false;
  // Replaces the fixture's pumping, so it must pump the queue itself; otherwise the waiting event
  // would not be delivered before the menu.
  ui_.duringProcessMessages = [&] {
    menuOpenDuringRun = menuOpenDuringRun || test::OpenMenuOfThisThread() != nullptr;
    PumpMessages();
  };

  // Sent directly and not through Mouse(), which would pump the queue at once; the WM_NULL is to
  // be counted in a step of its own.
  SendMessageW(tray_.Window(), kTrayCallbackMessage, kTrayIconId, WM_RBUTTONDOWN);

  EXPECT_EQ(watch.MenusSeen(), 1);
  EXPECT_EQ(ui_.processed, 1);
  EXPECT_FALSE(menuOpenDuringRun) << "the waiting events run before the menu opens";
  EXPECT_EQ(waitingEventsBeforeMenu, 1);
  // Windows closes a pop-up menu on a click elsewhere only if its owner window is in the
  // foreground.
  EXPECT_EQ(foregroundWhileMenuOpen, tray_.Window());
  EXPECT_EQ(nullsWhileMenuOpen, 0) << "WM_NULL came before the menu closed";
  PumpMessages();
  EXPECT_EQ(main_.Received(WM_NULL), 1) << "one WM_NULL after the menu closed";
  EXPECT_TRUE(commands_.empty()) << "Escape chooses nothing";
}

TEST_F(TrayIconMouseTest, MenuItemsReachTheCommandHandlerByTheirKeyboardLetters) {
  const struct {
    WPARAM letter;
    UINT command;
  } cases[] = {{L'a', kSobreokalveroAssistente1Id}, {L's', kSair1Id}};
  for (const auto& c : cases) {
    commands_.clear();
    // The letter chooses the item and thereby closes the menu, as a MenuWatch handler must.
    MenuWatch watch([&](HWND menu) { PostMessageW(menu, WM_CHAR, c.letter, 0); });
    Mouse(WM_RBUTTONDOWN);
    EXPECT_EQ(watch.MenusSeen(), 1);
    EXPECT_EQ(commands_, std::vector<UINT>{c.command}) << static_cast<char>(c.letter);
  }
}

TEST_F(TrayIconMouseTest, CommandsPostedToTheTrayWindowReachTheHandler) {
  PostMessageW(tray_.Window(), WM_COMMAND, MAKEWPARAM(kSair1Id, 0), 0);
  PumpMessages();
  EXPECT_EQ(commands_, std::vector<UINT>{kSair1Id});
}

TEST_F(TrayIconMouseTest, AClickOnTheBalloonReachesItsHandlerAndOpensNoMenu) {
  MenuWatch watch;
  int clicks = 0;
  tray_.SetOnBalloonClick([&] { ++clicks; });
  // Balloon events come in the same callback message as mouse events, told apart by lParam alone.
  Mouse(NIN_BALLOONUSERCLICK);
  // Shown and timed-out balloons are not clicks.
  Mouse(NIN_BALLOONSHOW);
  Mouse(NIN_BALLOONTIMEOUT);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(watch.MenusSeen(), 0);
  EXPECT_TRUE(commands_.empty());
}

TEST_F(TrayIconMouseTest, OtherMouseEventsOpenNothing) {
  MenuWatch watch;
  // Includes the release of the right button: the menu belongs to the press, and reacting to both
  // would open it twice.
  for (UINT mouseMessage : {WM_RBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                            WM_RBUTTONDBLCLK, WM_MOUSEMOVE}) {
    Mouse(mouseMessage);
  }
  EXPECT_EQ(watch.MenusSeen(), 0);
  // Waiting events are run just ahead of a menu, so none may be run here.
  EXPECT_EQ(ui_.processed, 0);
  EXPECT_TRUE(commands_.empty());
  EXPECT_EQ(main_.Received(WM_NULL), 0);
}

TEST_F(TrayIconMouseTest, RightButtonOpensNothingWithoutMenuOrAutomaticPopup) {
  MenuWatch watch;
  // Changed after the menu was handed over, so the tray has to look at the flag at the time of the
  // click.
  menu_.SetAutoPopup(false);
  Mouse(WM_RBUTTONDOWN);
  tray_.SetPopupMenu(nullptr);
  Mouse(WM_RBUTTONDOWN);
  EXPECT_EQ(watch.MenusSeen(), 0);
  EXPECT_EQ(main_.Received(WM_NULL), 0);
}

TEST_F(TrayIconMouseTest, DoubleClickChoosesTheDefaultItemOnlyWithAutomaticPopup) {
  const struct {
    std::optional<UINT> defaultItem;
    bool autoPopup;
    std::vector<UINT> expected;
  } cases[] = {
      {std::nullopt, true, {}},  // the program's menu: nothing
      {kSair1Id, true, {kSair1Id}},
      {kSair1Id, false, {}},
  };
  MenuWatch watch;
  for (const auto& c : cases) {
    PopupMenu menu = CreateTrayPopupMenu();
    // FALSE means the value is a command id, not a position.
    if (c.defaultItem) SetMenuDefaultItem(menu.Handle(), *c.defaultItem, FALSE);
    menu.SetAutoPopup(c.autoPopup);
    tray_.SetPopupMenu(&menu);
    commands_.clear();
    Mouse(WM_LBUTTONDBLCLK);
    EXPECT_EQ(commands_, c.expected) << c.autoPopup;
  }
  EXPECT_EQ(watch.MenusSeen(), 0);
}

TEST_F(TrayIconMouseTest, AnErrorInTheCommandHandlerIsReportedAndTheTrayGoesOn) {
  tray_.SetOnCommand([](UINT) { throw std::runtime_error("Falhou"); });
  PostMessageW(tray_.Window(), WM_COMMAND, MAKEWPARAM(kSair1Id, 0), 0);
  PumpMessages();
  // The exception must be caught before it leaves the window procedure, since it may not pass
  // through Windows' own frames. The report ends in a full stop that the exception's text lacks:
  // "Falhou" becomes "Falhou."
  EXPECT_EQ(reported_, std::vector<std::string>{"Falhou."});
}

}  // namespace
}  // namespace kalvero

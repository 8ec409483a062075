// The program's presence in the notification area: one icon with a tooltip and a pop-up menu,
// kept by a hidden window of its own that receives the shell's mouse notifications.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>

#include "program/app_info.h"
#include "support/handle_win.h"
#include "support/ui_thread.h"
#include "win/dialogs_win.h"

namespace kalvero {

// Class of the tray icon's hidden window. Outside test tools find the window by it.
inline constexpr wchar_t kTrayWindowClass[] = L"kalveroTrayIconWindow";
// Id of the icon among the icons of its window: the program shows only one.
inline constexpr UINT kTrayIconId = 1;
// What the shell sends the tray window about mouse events on the icon: wParam is the icon id,
// lParam the mouse message (WM_RBUTTONDOWN...).
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
// Registered message the shell broadcasts when its taskbar has been (re)created.
inline constexpr wchar_t kTaskbarCreatedMessage[] = L"TaskbarCreated";
// The shell keeps tooltips of at most this many UTF-16 units (the terminating null excluded).
inline constexpr size_t kMaxTrayHintLength = 127;
// And balloon titles and texts of at most these (szInfoTitle, szInfo).
inline constexpr size_t kMaxBalloonTitleLength = 63;
inline constexpr size_t kMaxBalloonTextLength = 255;

// How long after a balloon was put up a left click on the icon counts as a click on the balloon.
// Wine's notification area tells nothing when its balloon is clicked (no NIN_BALLOONUSERCLICK, in
// either form of the notifications, nor NIN_BALLOONTIMEOUT): only the icon's own mouse messages
// reach the program. It shows a balloon 2 s after it was asked for, for 10 s.
inline constexpr UINT kBalloonClickMs = 12000;
// The tray window's timer that ends that time.
inline constexpr UINT_PTR kBalloonTimerId = 1;

// The tray menu's items (captions in program/app_info.h). The commands reach the tray window as
// WM_COMMAND with these ids.
inline constexpr UINT kSobreokalveroAssistente1Id = 101;
inline constexpr UINT kSair1Id = 102;

// A pop-up menu with its automatic pop-up flag: while the flag is on, a right click on the tray
// icon opens the menu.
class PopupMenu {
 public:
  explicit PopupMenu(MenuHandle menu) : menu_(std::move(menu)) {}

  HMENU Handle() const { return menu_.get(); }
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool on) { autoPopup_ = on; }

 private:
  MenuHandle menu_;
  bool autoPopup_ = true;
};

// The tray menu: "&Abrir kalvero Monitor Argox", a separator and "&Sair", in this order, with no
// default item. Throws std::runtime_error when Windows cannot build it.
PopupMenu CreateTrayPopupMenu();

// The application icon at the size the notification area shows (small icon metrics); empty when
// the resource cannot be loaded. The caller owns it and keeps it while a tray icon shows it.
IconHandle LoadTrayIcon(HINSTANCE instance, int resourceId);

// One notification-area icon. The hint, icon, menu and main window can be set in any order;
// changes reach the shell at once while the icon is visible.
class TrayIcon {
 public:
  // Talks to the notification area: Shell_NotifyIconW unless a test brings its own shell.
  using ShellNotify = std::function<bool(DWORD message, const NOTIFYICONDATAW& data)>;
  using CommandHandler = std::function<void(UINT id)>;
  using BalloonClickHandler = std::function<void()>;

  // `uiThread` runs the waiting window events before the menu opens. Errors of the icon's own
  // handlers go to the error box (or `errorBox`). Throws std::runtime_error when the hidden window
  // cannot be created.
  explicit TrayIcon(UiThread& uiThread, ShellNotify notify = {}, ErrorBoxSink errorBox = {});
  // Removes the icon from the notification area.
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // The tooltip (UTF-8); the shell gets its first kMaxTrayHintLength UTF-16 units.
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }
  // Not owned: the caller keeps the icon alive as long as this tray icon shows it.
  void SetIcon(HICON icon);
  HICON Icon() const { return icon_; }
  // Not owned; null for no menu.
  void SetPopupMenu(PopupMenu* menu) { menu_ = menu; }
  PopupMenu* GetPopupMenu() const { return menu_; }
  // The window that gets WM_NULL after the menu closed (the tray's own window while there is none).
  // Showing and hiding it is its owner's business: the icon only reports the menu's commands.
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  HWND MainWindow() const { return mainWindow_; }
  // Receives the menu's commands (and the default item of a double click).
  void SetOnCommand(CommandHandler handler) { onCommand_ = std::move(handler); }
  // Told when the user clicks the balloon (NIN_BALLOONUSERCLICK), or the icon with the left
  // button while the balloon is up (kBalloonClickMs): where the shell tells nothing of a click
  // on its balloon, the user then clicks the icon.
  void SetOnBalloonClick(BalloonClickHandler handler) { onBalloonClick_ = std::move(handler); }

  // A balloon from the icon with the warning icon, `title` above `text` (UTF-8, cut to what the
  // shell keeps); the tooltip stays. Nothing while the icon is not in the notification area: there
  // is nowhere to show it, and the record keeps what it said.
  void ShowBalloon(const std::string& title, const std::string& text);

  // Adds the icon to the notification area or removes it. The icon counts as visible even when
  // the notification area is not there yet; it is added as soon as the shell announces its
  // taskbar.
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // True while the shell has accepted the icon.
  bool Added() const { return added_; }
  // The hidden window the shell talks to.
  HWND Window() const { return window_.get(); }

 private:
  friend struct WindowProcedure;
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void HandleMouse(UINT mouseMessage);
  void OpenMenu();
  void ClickDefaultItem();
  void BalloonClicked();
  void BalloonGone();
  void RunCommand(UINT id);
  NOTIFYICONDATAW IconData() const;
  void Add();
  void Update();

  UiThread& uiThread_;
  ShellNotify notify_;
  ErrorBoxSink errorBox_;
  UINT taskbarCreated_ = 0;
  std::string hint_;
  HICON icon_ = nullptr;
  PopupMenu* menu_ = nullptr;
  HWND mainWindow_ = nullptr;
  CommandHandler onCommand_;
  BalloonClickHandler onBalloonClick_;
  bool visible_ = false;
  bool added_ = false;
  bool menuOpening_ = false;
  // A balloon is up, as far as the program can tell (kBalloonClickMs).
  bool balloonUp_ = false;
  // While the menu is open the icon's tooltip is off: Wine's would stand over the menu's rows.
  bool tipOff_ = false;
  WindowHandle window_;
};

}  // namespace kalvero

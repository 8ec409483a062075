#include "win/tray_win.h"

#include <stdexcept>

#include "support/module_win.h"
#include "support/utf16_win.h"
#include "win/dialogs_win.h"
#include "win/window_proc_win.h"

namespace kalvero {

namespace {

// GetMenuDefaultItem's answer when the menu has no default item.
constexpr UINT kNoDefaultItem = static_cast<UINT>(-1);

// What the program reports when Windows refuses the tray's resources (shown in the error box).
constexpr char kNoWindowClassMessage[] = "Cannot register the tray icon's window class";
constexpr char kNoWindowMessage[] = "Cannot create the tray icon's window";
constexpr char kNoMenuMessage[] = "Cannot build the tray menu";

void RegisterTrayWindowClass(HINSTANCE instance, WNDPROC windowProc) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kTrayWindowClass, &existing)) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kTrayWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw std::runtime_error(kNoWindowClassMessage);
  }
}

void AppendItem(HMENU menu, UINT id, const char* caption) {
  if (!AppendMenuW(menu, MF_STRING, id, Widen(caption).c_str())) {
    throw std::runtime_error(kNoMenuMessage);
  }
}

}  // namespace

PopupMenu CreateTrayPopupMenu() {
  MenuHandle menu(CreatePopupMenu());
  if (!menu) throw std::runtime_error(kNoMenuMessage);
  AppendItem(menu.get(), kSobreokalveroAssistente1Id, kSobreokalveroAssistente1Caption);
  if (!AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr)) {
    throw std::runtime_error(kNoMenuMessage);
  }
  AppendItem(menu.get(), kSair1Id, kSair1Caption);
  return PopupMenu(std::move(menu));
}

IconHandle LoadTrayIcon(HINSTANCE instance, int resourceId) {
  return IconHandle(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId),
                                                  IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                  GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR)));
}

TrayIcon::TrayIcon(UiThread& uiThread, ShellNotify notify, ErrorBoxSink errorBox)
    : uiThread_(uiThread), notify_(std::move(notify)), errorBox_(std::move(errorBox)) {
  if (!notify_) {
    notify_ = [](DWORD message, const NOTIFYICONDATAW& data) {
      return Shell_NotifyIconW(message, const_cast<NOTIFYICONDATAW*>(&data)) != FALSE;
    };
  }
  taskbarCreated_ = RegisterWindowMessageW(kTaskbarCreatedMessage);
  const HINSTANCE instance = ModuleInstance();
  RegisterTrayWindowClass(instance, &WindowProcedure::Of<TrayIcon>);
  // A hidden top-level window, not a message-only one: it must be able to become the foreground
  // window for the menu, and only top-level windows hear the shell's "TaskbarCreated" broadcast.
  window_.reset(CreateWindowExW(0, kTrayWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, this));
  if (!window_) throw std::runtime_error(kNoWindowMessage);
}

TrayIcon::~TrayIcon() {
  SetVisible(false);
  SetWindowLongPtrW(window_.get(), GWLP_USERDATA, 0);
}

void TrayIcon::SetHint(const std::string& hint) {
  hint_ = hint;
  Update();
}

void TrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  Update();
}

void TrayIcon::SetVisible(bool visible) {
  if (visible) {
    visible_ = true;
    if (!added_) Add();
    return;
  }
  if (visible_) notify_(NIM_DELETE, IconData());
  visible_ = false;
  added_ = false;
}

void TrayIcon::ShowBalloon(const std::string& title, const std::string& text) {
  if (!visible_ || !added_) return;
  NOTIFYICONDATAW data = IconData();
  data.uFlags |= NIF_INFO;
  data.dwInfoFlags = NIIF_WARNING;
  const std::wstring balloonTitle = CutToLength(Widen(title), kMaxBalloonTitleLength);
  balloonTitle.copy(data.szInfoTitle, balloonTitle.size());
  const std::wstring balloonText = CutToLength(Widen(text), kMaxBalloonTextLength);
  balloonText.copy(data.szInfo, balloonText.size());
  if (!notify_(NIM_MODIFY, data)) return;
  balloonUp_ = true;
  SetTimer(window_.get(), kBalloonTimerId, kBalloonClickMs, nullptr);
}

void TrayIcon::BalloonClicked() {
  BalloonGone();
  if (onBalloonClick_) Guarded(errorBox_, [&] { onBalloonClick_(); });
}

void TrayIcon::BalloonGone() {
  balloonUp_ = false;
  KillTimer(window_.get(), kBalloonTimerId);
}

NOTIFYICONDATAW TrayIcon::IconData() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_.get();
  data.uID = kTrayIconId;
  data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (icon_ ? NIF_ICON : 0);
  data.uCallbackMessage = kTrayCallbackMessage;
  data.hIcon = icon_;
  const std::wstring tip = tipOff_ ? std::wstring() : CutToLength(Widen(hint_), kMaxTrayHintLength);
  tip.copy(data.szTip, tip.size());
  return data;
}

void TrayIcon::Add() {
  const NOTIFYICONDATAW data = IconData();
  // An icon the shell still knows (a repeated "TaskbarCreated") is refreshed instead.
  added_ = notify_(NIM_ADD, data) || notify_(NIM_MODIFY, data);
}

void TrayIcon::Update() {
  if (!visible_) return;
  if (!added_) {
    Add();
    return;
  }
  const NOTIFYICONDATAW data = IconData();
  added_ = notify_(NIM_MODIFY, data) || notify_(NIM_ADD, data);
}

LRESULT TrayIcon::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (taskbarCreated_ != 0 && message == taskbarCreated_) {
    // The shell (re)started and knows no icons: add ours again if it counts as visible.
    if (visible_) Guarded(errorBox_, [&] { Add(); });
    return 0;
  }
  switch (message) {
    case kTrayCallbackMessage:
      // The mouse message sits in the low word (the only word in the classic notification form).
      HandleMouse(LOWORD(lParam));
      return 0;
    case WM_COMMAND:
      // Menu items (notification code 0, no control window).
      if (HIWORD(wParam) == 0 && lParam == 0) RunCommand(LOWORD(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kBalloonTimerId) BalloonGone();
      return 0;
    default:
      // Also during creation, before window_ knows the handle.
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

void TrayIcon::HandleMouse(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_RBUTTONDOWN:
      Guarded(errorBox_, [&] { OpenMenu(); });
      break;
    case WM_LBUTTONDBLCLK:
      ClickDefaultItem();
      break;
    // The mouse message sits in the low word in both forms of the notifications (the version 4
    // form adds the icon's id in the high word).
    case NIN_BALLOONUSERCLICK:
      BalloonClicked();
      break;
    case WM_LBUTTONUP:
      if (balloonUp_) BalloonClicked();
      break;
    case NIN_BALLOONTIMEOUT:
    case NIN_BALLOONHIDE:
      BalloonGone();
      break;
    default:
      // Releasing the right button and the left button open nothing.
      break;
  }
}

void TrayIcon::OpenMenu() {
  if (!menu_ || !menu_->AutoPopup() || menuOpening_) return;
  // A second press while the waiting events run below must not open a second menu.
  menuOpening_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{menuOpening_};
  // The menu closes when the user clicks elsewhere only if its owner is the foreground window.
  SetForegroundWindow(window_.get());
  uiThread_.ProcessMessages();
  POINT cursor{};
  GetCursorPos(&cursor);
  // The icon's tooltip, shown while the mouse rested on the icon, would come back over the menu.
  tipOff_ = true;
  Update();
  // Returns when the menu has closed; a chosen item arrives as WM_COMMAND.
  TrackPopupMenu(menu_->Handle(), TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0,
                 window_.get(), nullptr);
  tipOff_ = false;
  Update();
  // Switches tasks properly away from the menu (the shell's documented need after a tray menu).
  PostMessageW(mainWindow_ ? mainWindow_ : window_.get(), WM_NULL, 0, 0);
}

void TrayIcon::ClickDefaultItem() {
  // There is no left-button menu, so only the automatic pop-up flag decides.
  if (!menu_ || !menu_->AutoPopup()) return;
  const UINT id = GetMenuDefaultItem(menu_->Handle(), FALSE, 0);
  if (id != kNoDefaultItem) RunCommand(id);
}

void TrayIcon::RunCommand(UINT id) {
  if (onCommand_) Guarded(errorBox_, [&] { onCommand_(id); });
}

}  // namespace kalvero

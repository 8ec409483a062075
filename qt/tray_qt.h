// The program's icon in the notification area through QSystemTrayIcon, with its menu
// "&Abrir kalvero Monitor Argox" / separator / "&Sair".
#pragma once

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <chrono>

#include <functional>
#include <string>

#include "program/app_info.h"
#include "program/program_ports.h"

namespace kalvero {

// How often a shown icon checks that the notification area is still there: a tray that goes away
// (its panel ended or crashed) takes the icon with it, and the window must then come back.
inline constexpr std::chrono::milliseconds kTrayCheckInterval{3000};

// Shows a balloon from the icon: QSystemTrayIcon::showMessage with the warning sign.
using TrayMessage =
    std::function<void(QSystemTrayIcon& icon, const std::string& title, const std::string& text)>;
void ShowTrayMessage(QSystemTrayIcon& icon, const std::string& title, const std::string& text);

// Whether the desktop has a notification area now.
using TrayAvailability = std::function<bool()>;
bool DesktopHasTray();

class QtTrayIcon final : public TrayView {
 public:
  // `window` is shown instead of the icon while the desktop has no notification area, so the
  // user never has a running program they cannot see.
  QtTrayIcon(const QIcon& icon, MainWindowView& window, const UiThread& loop,
             TrayAvailability available = DesktopHasTray,
             std::chrono::milliseconds checkInterval = kTrayCheckInterval,
             TrayMessage message = ShowTrayMessage);

  // Shows (or hides) the icon; not once the program was asked to end. Qt puts a shown icon into
  // a notification area that appears later. While it is shown, a notification area that goes
  // away brings the window back.
  void ShowIcon(bool visible) override;
  // While enabled, a right click opens the menu and a double click runs its first item.
  void EnableMenu(bool enabled) override;
  // A click on the balloon reports TrayMenuEvents::NoticeClicked.
  void ShowNotice(const std::string& title, const std::string& text) override;
  // Who the menu's items, the double click and the balloon report to; null: nobody.
  void SetEvents(TrayMenuEvents* events) { events_ = events; }

  QSystemTrayIcon& Icon() { return icon_; }
  QMenu& PopupMenu1() { return menu_; }
  QAction& SobreokalveroAssistente1() { return *abrir_; }
  QAction& Sair1() { return *sair_; }

 private:
  MainWindowView& window_;
  const UiThread& loop_;
  TrayAvailability available_;
  TrayMessage message_;
  QMenu menu_;
  QAction* abrir_;
  QAction* sair_;
  QSystemTrayIcon icon_;
  QTimer trayCheck_;
  bool trayWasThere_ = false;
  bool menuEnabled_ = false;
  TrayMenuEvents* events_ = nullptr;

  void CheckTray();
};

}  // namespace kalvero

#include "qt/tray_qt.h"

#include "program/app_info.h"

namespace kalvero {

bool DesktopHasTray() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

void ShowTrayMessage(QSystemTrayIcon& icon, const std::string& title, const std::string& text) {
  icon.showMessage(QString::fromStdString(title), QString::fromStdString(text),
                   QSystemTrayIcon::Warning);
}

QtTrayIcon::QtTrayIcon(const QIcon& icon, MainWindowView& window, const UiThread& loop,
                       TrayAvailability available, std::chrono::milliseconds checkInterval,
                       TrayMessage message)
    : window_(window), loop_(loop), available_(std::move(available)), message_(std::move(message)) {
  trayCheck_.setInterval(checkInterval);
  QObject::connect(&trayCheck_, &QTimer::timeout, [this] { CheckTray(); });
  menu_.setObjectName("PopupMenu1");
  abrir_ = menu_.addAction(QString::fromUtf8(kSobreokalveroAssistente1Caption));
  abrir_->setObjectName("SobreokalveroAssistente1");
  menu_.setDefaultAction(abrir_);
  menu_.addSeparator();
  sair_ = menu_.addAction(QString::fromUtf8(kSair1Caption));
  sair_->setObjectName("Sair1");
  // Menu items run from Qt's event dispatch: the program's handlers keep their errors there.
  QObject::connect(abrir_, &QAction::triggered, [this] {
    if (events_) events_->SobreokalveroAssistente1Click();
  });
  QObject::connect(sair_, &QAction::triggered, [this] {
    if (events_) events_->Sair1Click();
  });
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     if (reason == QSystemTrayIcon::DoubleClick && menuEnabled_ && events_) {
                       events_->SobreokalveroAssistente1Click();
                     }
                   });
  QObject::connect(&icon_, &QSystemTrayIcon::messageClicked, [this] {
    if (events_) events_->NoticeClicked();
  });
  icon_.setIcon(icon);
  icon_.setToolTip(QString::fromUtf8(kApplicationTitle));
}

void QtTrayIcon::ShowIcon(bool visible) {
  // A copy that was asked to end (a second copy) puts up no icon: it would only flicker in the
  // tray, shifting the running copy's icon from under the user's pointer.
  if (visible && loop_.Terminated()) return;
  icon_.setVisible(visible);
  if (!visible) {
    trayCheck_.stop();
    return;
  }
  trayCheck_.start();
  trayWasThere_ = available_();
  // Without a notification area the icon shows nothing: the window stands in for it. Closing
  // the window ends the program, so no invisible process is left.
  if (!trayWasThere_) window_.ShowInFront();
}

void QtTrayIcon::CheckTray() {
  const bool there = available_();
  // Only when the tray goes: while there is none, the window stays shown ("Minimizar" shows it
  // again), and the user may keep it where they put it.
  if (trayWasThere_ && !there && !loop_.Terminated()) window_.ShowInFront();
  trayWasThere_ = there;
}

void QtTrayIcon::ShowNotice(const std::string& title, const std::string& text) {
  message_(icon_, title, text);
}

void QtTrayIcon::EnableMenu(bool enabled) {
  menuEnabled_ = enabled;
  icon_.setContextMenu(enabled ? &menu_ : nullptr);
}

}  // namespace kalvero

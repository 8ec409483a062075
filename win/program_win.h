// The Win32 shell put together: the main window, its monitor timer, the tray icon with its menu,
// the Win32 implementations of the program layer's ports, and the program itself, wired to each
// other. This is the one place that knows both the program layer and Win32.
#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/system_log.h"
#include "monitor/monitor_cycle.h"
#include "printers/catalog_win.h"
#include "printers/factory.h"
#include "program/platform_printers.h"
#include "program/program.h"
#include "program/settings_store.h"
#include "program/shell_wiring.h"
#include "support/instance_guard_win.h"
#include "win/UnPrincipal_win.h"
#include "win/dialogs_win.h"
#include "win/event_loop_win.h"
#include "win/folder_watcher_win.h"
#include "win/label_window_win.h"
#include "win/message_dialog_win.h"
#include "win/one_shot_timer_win.h"
#include "win/timer_win.h"
#include "win/tray_win.h"

namespace kalvero {

// The folder browser's flags: only file-system folders can be confirmed, the new-style browser,
// no button for making a folder (BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE |
// BIF_NONEWFOLDERBUTTON).
inline constexpr UINT kFlagsSelecaoPasta = 0x241;

// Opens a folder in the file manager.
using FolderOpener = std::function<void(const std::string& folder)>;
// The shell's "open" on the folder with the normal show mode; the result is ignored.
void OpenInFileManager(const std::string& folder);

// Shows a warning with its caption and returns when it is closed.
using WarningDialog = std::function<void(const std::string& caption, const std::string& text)>;

// Asks a question answered yes or no, modal to `owner`; true for yes.
using ConfirmDialog = std::function<bool(HWND owner, const std::string& question)>;
// The standard message box with the application title, the question icon and the buttons yes and
// no in the system's language; no is the default, so Enter pressed by habit changes nothing.
bool AskYesNo(HWND owner, const std::string& question);

struct Win32ProgramOptions {
  std::chrono::milliseconds monitorInterval = kMonitorInterval;
  std::chrono::milliseconds statusPause = kStatusPause;
  // The deadlines and the command interpreter of every printer "Porta" chooses.
  PrinterOptions printers;
  FolderBrowser folderBrowser = BrowseForFolder;
  FolderOpener folderOpener = OpenInFileManager;
  WarningDialog warning = ShowWarning;
  ConfirmDialog confirm = AskYesNo;
  // Whether changes in the monitored folder start a pass at once (the folder watcher); off, the
  // monitor timer alone serves the folder.
  bool instantPickup = true;
  // Where every error box's text goes; empty: the real error box.
  ErrorBoxSink errorBox;
  // The settings file; empty: the one beside the executable (NomeArquivoIni).
  std::filesystem::path settingsFile;
  // The file whose last-write time is the version; empty: the running executable.
  std::filesystem::path executable;
  // Dots per inch the window is built for; 0: the screen's setting.
  int dpi = 0;
  // The single-instance guard the creation handler asks.
  std::function<bool()> jaEstaEmExecucao = [] { return JaEstaEmExecucao(); };
  // How the tray icon talks to the notification area; empty: Shell_NotifyIconW.
  TrayIcon::ShellNotify trayNotify;
  // Where "Salvar imagem…" of the window "Etiqueta" asks for the file.
  ImageFileDialog imageFile = AskImageFile;
  // Where the failed labels and the problems go for IT besides the record; null: nowhere.
  std::shared_ptr<SystemLog> systemLog = MakeSystemLog();
};

// The dialogs through Win32: the warning, the error box and the shell's folder browser, modal to
// the main window; the question of "Imprimir de novo" to the window it was asked from.
class Win32Dialogs final : public ProgramDialogs {
 public:
  Win32Dialogs(const TfrmPrincipal& owner, const TfrmEtiqueta& labelWindow,
               const Win32ProgramOptions& options)
      : owner_(owner), labelWindow_(labelWindow), options_(options) {}
  void ShowWarning(const std::string& text) override;
  void ShowSecondCopyWarning(const std::string& text) override;
  void ShowError(const std::string& message) override;
  std::optional<std::string> ChooseFolder(const FolderRequest& request) override;
  bool Confirm(const std::string& question) override;

 private:
  const TfrmPrincipal& owner_;
  const TfrmEtiqueta& labelWindow_;
  const Win32ProgramOptions& options_;
};

// The executable's last-write time and the user's regional separators.
class Win32ExecutableFacts final : public ExecutableFacts {
 public:
  // `executable` empty: the running executable.
  explicit Win32ExecutableFacts(std::filesystem::path executable = {})
      : executable_(std::move(executable)) {}
  std::optional<VersionTime> LastWriteTime() override;
  std::string DateSeparatorSetting() override;
  std::string TimeSeparatorSetting() override;

 private:
  std::filesystem::path executable_;
};

class Win32Program {
 public:
  // Builds the windows hidden (the main window and "Etiqueta"), the tray icon (not yet visible)
  // and its menu, and the program, whose monitor timer then runs. The event loop gets the windows
  // for keyboard navigation. Throws std::runtime_error when a window cannot be made.
  Win32Program(EventLoop& loop, Win32ProgramOptions options = {});
  // The windows go first, quietly; then the tray icon leaves the notification area.
  ~Win32Program();
  Win32Program(const Win32Program&) = delete;
  Win32Program& operator=(const Win32Program&) = delete;

  Program& Programa() { return *program_; }
  TfrmPrincipal& Janela() { return window_; }
  TfrmEtiqueta& JanelaEtiqueta() { return labelWindow_; }
  WindowTimer& TimerMonitorArgox() { return timer_; }
  TrayIcon& TrayIcon1() { return trayIcon1_; }
  PopupMenu& PopupMenu1() { return popupMenu1_; }
  // Null when the pick-up is off or Windows refused the watcher.
  FolderWatcher* Watcher() { return folderWatcher_ ? &*folderWatcher_ : nullptr; }

 private:
  // The tray icon as the program sees it; its menu's commands and its balloon reach `events`.
  class TrayIconView final : public TrayView {
   public:
    TrayIconView(TrayIcon& tray, PopupMenu& menu);
    ~TrayIconView() override;
    TrayIconView(const TrayIconView&) = delete;
    TrayIconView& operator=(const TrayIconView&) = delete;
    void ShowIcon(bool visible) override { tray_.SetVisible(visible); }
    void EnableMenu(bool enabled) override { menu_.SetAutoPopup(enabled); }
    void ShowNotice(const std::string& title, const std::string& text) override {
      tray_.ShowBalloon(title, text);
    }
    // Who the menu's items and the balloon report to; null: nobody.
    void SetEvents(TrayMenuEvents* events) { events_ = events; }

   private:
    TrayIcon& tray_;
    PopupMenu& menu_;
    TrayMenuEvents* events_ = nullptr;
  };
  class ShellFileManager final : public FileManager {
   public:
    explicit ShellFileManager(const FolderOpener& opener) : opener_(opener) {}
    void OpenFolder(const std::string& folder) override { opener_(folder); }

   private:
    const FolderOpener& opener_;
  };

  Win32ProgramOptions options_;
  EventLoop& loop_;
  TfrmPrincipal window_;
  TfrmEtiqueta labelWindow_;
  WindowTimer timer_;
  PopupMenu popupMenu1_;
  TrayIcon trayIcon1_;
  TrayIconView trayView_;
  Win32Dialogs dialogs_;
  FunctionInstanceCheck instance_;
  IniSettingsStore settings_;
  ShellFileManager fileManager_;
  Win32ExecutableFacts executable_;
  WindowOneShotTimer pickupTimer_;
  std::optional<FolderWatcher> folderWatcher_;
  WindowsPrinterCatalog catalog_;
  PlatformPrinters printers_;
  std::optional<Program> program_;
};

}  // namespace kalvero

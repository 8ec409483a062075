// The Qt shell put together: the main window, its monitor timer, the tray icon with its menu, the
// Qt implementations of the program layer's ports, and the program itself, wired to each other.
// This is the one place that knows both the program layer and Qt.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/system_log.h"
#include "monitor/monitor_cycle.h"
#include "printers/catalog_posix.h"
#include "printers/factory.h"
#include "program/platform_printers.h"
#include "program/program.h"
#include "program/settings_store.h"
#include "qt/UnPrincipal_qt.h"
#include "qt/desktop_qt.h"
#include "qt/event_loop_qt.h"
#include "qt/label_window_qt.h"
#include "qt/pickup_qt.h"
#include "qt/tray_qt.h"

namespace kalvero {

// Where tests inject their replacements; the defaults are the real program's.
struct QtProgramOptions {
  std::chrono::milliseconds monitorInterval = kMonitorInterval;
  std::chrono::milliseconds statusPause = kStatusPause;
  // The deadlines of every printer "Porta" chooses.
  PrinterOptions printers;
  // Where the page "Impressora" looks for device files and CUPS queues.
  PosixPrinterCatalogOptions catalog;
  QtDialogsOptions dialogs;
  FolderOpener folderOpener = OpenWithDesktop;
  // The settings file (the monitored folder and "Porta"); empty: NomeArquivoIni().
  std::filesystem::path settingsFile;
  // The file whose last-write time is the version; empty: the running executable.
  std::filesystem::path executable;
  // The single-instance guard the creation handler asks.
  std::function<bool()> jaEstaEmExecucao;
  TrayAvailability trayAvailable = DesktopHasTray;
  std::chrono::milliseconds trayCheckInterval = kTrayCheckInterval;
  // How the balloon reaches the notification area.
  TrayMessage trayMessage = ShowTrayMessage;
  // Whether changes in the monitored folder start a pass at once (the folder watcher); off, the
  // monitor timer alone serves the folder.
  bool instantPickup = true;
  // How often a missing monitored folder is looked for again.
  std::chrono::milliseconds watchRetryInterval = kQtWatchRetryInterval;
  // Where the failed labels and the problems go for IT besides the record (the journal); null:
  // nowhere.
  std::shared_ptr<SystemLog> systemLog = MakeSystemLog();
  // Where "Salvar imagem…" of the window "Etiqueta" asks for the file.
  ImageFileChooser chooseImageFile = ChooseImageFileWithQt;
};

class QtProgram {
 public:
  // Builds the window hidden, the tray icon (not yet visible) and its menu, and the program, whose
  // monitor timer then runs.
  QtProgram(QtProgramLoop& loop, QtProgramOptions options = {});
  // The window goes first, quietly; then the tray icon leaves the notification area.
  ~QtProgram();
  QtProgram(const QtProgram&) = delete;
  QtProgram& operator=(const QtProgram&) = delete;

  Program& Programa() { return *program_; }
  TfrmPrincipalQt& Janela() { return window_; }
  TfrmEtiquetaQt& JanelaEtiqueta() { return labelWindow_; }
  QtMonitorTimer& TimerMonitorArgox() { return timer_; }
  QtTrayIcon& TrayIcon1() { return trayIcon1_; }
  // Null when the pick-up is off.
  QtFolderWatcher* Watcher() { return folderWatcher_ ? &*folderWatcher_ : nullptr; }

 private:
  QtProgramOptions options_;
  std::filesystem::path settingsFile_;
  TfrmPrincipalQt window_;
  TfrmEtiquetaQt labelWindow_;
  QtMonitorTimer timer_;
  QtTrayIcon trayIcon1_;
  QtDialogs dialogs_;
  FunctionInstanceCheck instance_;
  IniSettingsStore settings_;
  DesktopFileManager fileManager_;
  PosixExecutableFacts executable_;
  QtOneShotTimer pickupTimer_;
  std::optional<QtFolderWatcher> folderWatcher_;
  PosixPrinterCatalog catalog_;
  PlatformPrinters printers_;
  std::optional<Program> program_;
};

}  // namespace kalvero

#include "qt/program_qt.h"

#include <utility>

#include "program/shell_wiring.h"
#include "settings/settings.h"
#include "support/instance_guard_posix.h"

namespace kalvero {

namespace {

std::filesystem::path ArquivoIni(const std::filesystem::path& given) {
  return given.empty() ? NomeArquivoIni() : given;
}

std::function<bool()> GuardaPadrao(std::function<bool()> given) {
  if (given) return given;
  return [] { return JaEstaEmExecucao(); };
}

}  // namespace

QtProgram::QtProgram(QtProgramLoop& loop, QtProgramOptions options)
    : options_(std::move(options)),
      settingsFile_(ArquivoIni(options_.settingsFile)),
      labelWindow_(window_.Scale(), options_.chooseImageFile),
      timer_(options_.monitorInterval,
             [this] {
               if (program_) program_->TimerMonitorArgoxTimer();
             }),
      trayIcon1_(window_.AppIcon(), window_, loop, options_.trayAvailable,
                 options_.trayCheckInterval, options_.trayMessage),
      dialogs_(window_, options_.dialogs),
      instance_(GuardaPadrao(options_.jaEstaEmExecucao)),
      settings_(settingsFile_),
      fileManager_(window_, options_.folderOpener, options_.dialogs.warning),
      executable_(options_.executable),
      pickupTimer_([this] {
        if (program_) program_->PickupDue();
      }),
      catalog_(options_.catalog),
      printers_(catalog_, options_.printers) {
  if (options_.instantPickup) {
    folderWatcher_.emplace(
        [this] {
          if (program_) program_->LabelChanged();
        },
        options_.watchRetryInterval);
  }
  StartProgram(
      program_,
      ProgramPorts{loop, timer_, window_, trayIcon1_, dialogs_, instance_, settings_, fileManager_,
                   executable_, printers_, Watcher(), &pickupTimer_, &labelWindow_},
      ProgramOptions{.statusPause = options_.statusPause, .systemLog = options_.systemLog}, window_,
      trayIcon1_);
  labelWindow_.setWindowIcon(window_.AppIcon());
  labelWindow_.SetEvents(&program_->LabelEvents());
}

QtProgram::~QtProgram() {
  TearDownProgram(program_, window_, trayIcon1_,
                  {.stopWatching = [this] { folderWatcher_.reset(); },
                   .closeWindow =
                       [this] {
                         // The window "Etiqueta" goes with the main window, quieted first.
                         labelWindow_.SetEvents(nullptr);
                         labelWindow_.hide();
                         window_.hide();
                       },
                   .removeTray = [this] { trayIcon1_.Icon().hide(); }});
}

}  // namespace kalvero

/*
 * Wires the Qt window, tray icon, dialogs, timer, settings and printers together and hands them to
 * the program object as ports. Control comes back through window events, tray callbacks and timer
 * ticks, which call program_. The window and the tray are connected only once program_ exists, and
 * the destructor disconnects them before the members go away.
 */
#include "shell/program_qt.h"

#include <utility>

#include "settings/settings.h"
#include "shell/instance_guard_posix.h"

namespace kalvero {

namespace {

std::filesystem::path ArquivoIni(const std::filesystem::path& given) {
  return given.empty() ? NomeArquivoIni() : given;
}

std::function<bool()> GuardaPadrao(std::function<bool()> given) {
  // A caller's own check wins; an empty std::function would throw when called, so it is replaced.
  if (given) return given;
  return [] { return JaEstaEmExecucao(); };
}

}  // namespace

QtProgram::QtProgram(QtProgramLoop& loop, QtProgramOptions options)
    : options_(std::move(options)),
      settingsFile_(ArquivoIni(options_.settingsFile)),
      timer_(options_.monitorInterval,
             [this] {
               // The timer is built before program_ is emplaced, so a tick without a program does
               // nothing.
               if (program_) program_->TimerMonitorArgoxTimer();
             }),
      trayIcon1_(window_.AppIcon(), window_, loop, options_.trayAvailable,
                 options_.trayCheckInterval),
      dialogs_(window_, options_.dialogs),
      instance_(GuardaPadrao(options_.jaEstaEmExecucao)),
      settings_(settingsFile_),
      fileManager_(options_.folderOpener),
      executable_(options_.executable),
      catalog_(options_.catalog),
      printers_(loop, catalog_, options_.printers) {
  program_.emplace(ProgramPorts{loop, timer_, window_, trayIcon1_, dialogs_, instance_, settings_,
                                fileManager_, executable_, printers_},
                   ProgramOptions{.statusPause = options_.statusPause});
  window_.SetEvents(&*program_);
  trayIcon1_.SetOnOpen([this] { program_->SobreokalveroAssistente1Click(); });
  trayIcon1_.SetOnQuit([this] { program_->Sair1Click(); });
}

QtProgram::~QtProgram() {
  // The callbacks capture this, so they are emptied while the object is still whole.
  trayIcon1_.SetOnOpen({});
  trayIcon1_.SetOnQuit({});
  window_.SetEvents(nullptr);
  window_.hide();
  trayIcon1_.Icon().hide();
}

}  // namespace kalvero

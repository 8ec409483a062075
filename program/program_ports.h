// What the program layer needs of a shell, and what a shell reports to it. A shell (the Win32
// window, the Qt one on Linux) implements the views and platform services below and forwards its
// events to the program; the program decides everything else. New pages and notices add methods
// here; a shell that lacks a feature implements its method as nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_limits.h"
#include "monitor/status.h"
#include "printers/catalog.h"
#include "printers/dispatcher.h"
#include "printers/factory.h"
#include "program/history_page.h"
#include "program/version_text.h"
#include "support/ui_thread.h"

namespace kalvero {

// The main window as the program sees it: the version line, the status label (StatusView), the
// monitored folder field, the sentence that says where labels go, the page "Impressora", and the
// window's presence on the screen. Every port here is used on the user-interface thread only,
// except ProgramLoop::Post, Printers::MakeDispatcher's dispatchers and Printers::Available.
class MainWindowView : public StatusView {
 public:
  // Fills the version line and paints it at once.
  virtual void ShowVersionLine(const std::string& line) = 0;
  // Shows the monitored folder in mskPastaLeituraArquivo; the field only shows it.
  virtual void ShowMonitoredFolder(const std::string& folder) = 0;
  // Label1 on "Controle": the sentence that says where labels go.
  virtual void ShowPrintTarget(const std::string& sentence) = 0;

  // The page "Impressora".
  // The list lstImpressoras: the printers and ports present, by description, in this order.
  virtual void ShowPrinterChoices(const std::vector<std::string>& descriptions) = 0;
  // Puts a text into the field edtPorta, which the user may then change.
  virtual void ShowPorta(const std::string& porta) = 0;
  // What edtPorta holds now, as the user left it.
  virtual std::string PortaTyped() = 0;
  // The line under the field: what the last choice did, or why it was refused (`problem`).
  virtual void ShowPortaMessage(const std::string& text, bool problem) = 0;
  // Shows the window (restored when minimised) and brings it to the front.
  virtual void ShowInFront() = 0;
  // Hides the window and its taskbar button.
  virtual void HideWindow() = 0;

  // The "Histórico" page.
  // The history list, newest first; replaces what it showed.
  virtual void ShowHistory(const std::vector<HistoryRow>& rows) = 0;
  // The labels that can be printed again, in this order; replaces what it showed and keeps the
  // selection on the same name when it is still there.
  virtual void ShowReprintable(const std::vector<ReprintableLabel>& labels) = 0;
  // The index, in the list last shown, of the label the user selected; nothing when none is.
  virtual std::optional<std::size_t> SelectedReprintable() = 0;
  // Brings the "Histórico" page to the front of the window (the window itself is not shown).
  virtual void ShowHistoryPage() = 0;

  // The session's end waits for the program: `reason` is what the system shows the user
  // meanwhile. Released, the session may end again. A system that never asks does nothing.
  virtual void HoldSessionEnd(const std::string& reason) = 0;
  virtual void ReleaseSessionEnd() = 0;
};

// The program's icon in the notification area.
class TrayView {
 public:
  virtual ~TrayView() = default;
  // Puts the icon into the notification area or takes it out.
  virtual void ShowIcon(bool visible) = 0;
  // While enabled, a right click on the icon opens its menu.
  virtual void EnableMenu(bool enabled) = 0;
  // A balloon from the icon with a warning sign: `title` above `text`. The tooltip stays. A
  // click on the balloon reports TrayMenuEvents::NoticeClicked.
  virtual void ShowNotice(const std::string& title, const std::string& text) = 0;
};

// What the folder browser is opened with.
struct FolderRequest {
  std::string title;             // instruction above the folder tree
  std::string initialSelection;  // folder preselected; empty: none
};

// The standard dialogs. Each returns when the user has closed it.
class ProgramDialogs {
 public:
  virtual ~ProgramDialogs() = default;
  // The program's own warning, titled kTituloAviso.
  virtual void ShowWarning(const std::string& text) = 0;
  // What a second copy tells before it ends, in the platform's standard warning box as the
  // program always showed it (on Windows titled with the system's own "Warning").
  virtual void ShowSecondCopyWarning(const std::string& text) = 0;
  // The standard error box with the application title.
  virtual void ShowError(const std::string& message) = 0;
  // The chosen folder's path, or nothing when the user cancels.
  virtual std::optional<std::string> ChooseFolder(const FolderRequest& request) = 0;
  // A question answered "Sim" or "Não" (the default button); true for "Sim".
  virtual bool Confirm(const std::string& question) = 0;
};

// The single-instance guard.
class InstanceCheck {
 public:
  virtual ~InstanceCheck() = default;
  // True when this copy must not go on: another copy runs, or the guard could not be set up. The
  // copy that may run holds the guard until the process ends.
  virtual bool JaEstaEmExecucao() = 0;
};

// The guard a composition root is given as a function: the system's, or a test's.
class FunctionInstanceCheck final : public InstanceCheck {
 public:
  explicit FunctionInstanceCheck(std::function<bool()> check) : check_(std::move(check)) {}
  bool JaEstaEmExecucao() override { return check_(); }

 private:
  std::function<bool()> check_;
};

// Where the program's settings are kept between runs.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  // The stored monitored folder; empty when there is none or it cannot be read.
  virtual std::string LerPastaMonitorada() = 0;
  // Stores the monitored folder. Throws SettingsError when it cannot be written.
  virtual void GravarPastaMonitorada(const std::string& folder) = 0;
  // The folder of the settings file, where the program may write: the record of what happened
  // to the labels is kept there. May throw when the executable cannot be found.
  virtual std::filesystem::path SettingsFolder() = 0;
  // The settings file itself, which "Porta" must never name. May throw like SettingsFolder.
  virtual std::filesystem::path SettingsFile() = 0;
  // The stored "Porta" exactly as the user wrote it; empty when there is none or it cannot be
  // read.
  virtual std::string LerPorta() = 0;
  // Stores "Porta" as given. Throws SettingsError when it cannot be written.
  virtual void GravarPorta(const std::string& porta) = 0;
  // The labels' archive's switch and bounds; the program's defaults for what is missing or
  // cannot be read.
  virtual ArchiveLimits LerLimitesDoArquivo() = 0;
};

// The printers of the system the program runs on: what a "Porta" text means there, the dispatcher
// that reaches it, and the printers present. Each system reads "Porta" its own way (Windows: LPTn:,
// COMn:, a Windows printer; Linux: a device file, a CUPS queue), so the program asks rather than
// parses.
class Printers {
 public:
  virtual ~Printers() = default;
  // The target of a missing or empty "Porta", as "Porta" would name it ("LPT1:").
  virtual std::string DefaultTarget() = 0;
  // Where labels go for `porta`, or why it names no printer here.
  virtual PortaMeaning Meaning(const std::string& porta) = 0;
  // The dispatcher for `porta`; for a text that names no printer, one that refuses every label
  // with Meaning's reason. Its labels are dispatched on the pass's worker thread.
  virtual std::unique_ptr<Dispatcher> MakeDispatcher(const std::string& porta) = 0;
  // The file its dispatcher writes the labels into, when `porta` names one (a device file on
  // Linux): the program checks that it is none of its own.
  virtual std::optional<std::filesystem::path> FileOf(const std::string& porta) = 0;
  // The printers and ports present now, looked up anew at every call; never throws. Asked on a
  // thread of its own: it may wait on the print system.
  virtual std::vector<PrinterChoice> Available() = 0;
};

// The platform's file manager.
class FileManager {
 public:
  virtual ~FileManager() = default;
  // Opens the folder in a file manager window. Telling the user that nothing could open it is the
  // shell's part (the Linux shell shows a warning box).
  virtual void OpenFolder(const std::string& folder) = 0;
};

// What the version line is made of: the executable's last-write time in local time and the
// user's regional separators.
class ExecutableFacts {
 public:
  virtual ~ExecutableFacts() = default;
  // Nothing when the time cannot be read. May throw when the executable cannot be found.
  virtual std::optional<VersionTime> LastWriteTime() = 0;
  // The user's date and time separator settings (UTF-8), as RegionalSeparator takes them.
  virtual std::string DateSeparatorSetting() = 0;
  virtual std::string TimeSeparatorSetting() = 0;
};

// What the main window reports: its buttons, its monitor timer and the ways it is closed. The
// names of the window's design are kept; each says which control or event it answers.
class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // A tick of the monitor timer.
  virtual void TimerMonitorArgoxTimer() = 0;
  // The folder button beside the field: choose the monitored folder.
  virtual void spPastaMonitorArgoxClick() = 0;
  // "Abrir Pasta Monitorada".
  virtual void btnAbrirPastaSelecionadaClick() = 0;
  // "Minimizar": back to the tray.
  virtual void btnMinimizarClick() = 0;
  // "Imprimir de novo" on the "Histórico" page: the selected label back into the folder.
  virtual void btnImprimirDeNovoClick() = 0;
  // "Ver etiqueta" under lvHistorico: the chosen entry in the window "Etiqueta"
  // (program/label_window.h).
  virtual void btnVerEtiquetaClick() = 0;
  // A row of lvHistorico was chosen, with the mouse or the arrow keys: its index in the rows last
  // shown, -1 when none is. An open window "Etiqueta" follows the choice.
  virtual void lvHistoricoChosen(int index) = 0;
  // A row of lvHistorico was double-clicked (or Enter pressed on it): that entry in the window
  // "Etiqueta".
  virtual void lvHistoricoOpen(int index) = 0;
  // The page "Impressora" was brought to the front.
  virtual void tsImpressoraShow() = 0;
  // An entry of lstImpressoras was picked: its place in the list as last shown.
  virtual void lstImpressorasClick(int index) = 0;
  // "Gravar" beside edtPorta: the choice in the field becomes "Porta".
  virtual void btnGravarPortaClick() = 0;
  // The close box (or any request to close the window).
  virtual void FormClose() = 0;
  // The session asks whether it may end (logout, shutdown, an installer closing the program):
  // true to let it end now, false for "not yet". Only a question: the session's end, or that it
  // goes on, comes as FormEndSession.
  virtual bool FormQueryEndSession() = 0;
  // The session ends (`ending`) or goes on after all (another program refused, the user
  // cancelled).
  virtual void FormEndSession(bool ending) = 0;
  // The window went without its owner asking: the program cannot go on.
  virtual void FormDestroy() = 0;
};

// What the tray icon's menu reports.
class TrayMenuEvents {
 public:
  virtual ~TrayMenuEvents() = default;
  // "&Abrir kalvero Monitor Argox": show the window.
  virtual void SobreokalveroAssistente1Click() = 0;
  // "&Sair": end the program.
  virtual void Sair1Click() = 0;
  // The user clicked the icon's balloon (TrayView::ShowNotice): show what happened.
  virtual void NoticeClicked() = 0;
};

}  // namespace kalvero

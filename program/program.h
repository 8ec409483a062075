// The program itself, below any shell: it owns the label monitor and the monitored folder, and
// does everything the program does beyond drawing. The creation handler's steps, the folder choice,
// opening the folder, the tray's commands and closing all live here; a shell draws, forwards its
// events (MainWindowEvents, TrayMenuEvents) and implements the ports of program_ports.h.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "history/label_log.h"
#include "history/local_time.h"
#include "history/pass_journal.h"
#include "monitor/label_monitor.h"
#include "monitor/pass_state.h"
#include "monitor/platform.h"
#include "pickup/pickup.h"
#include "program/error_boundary.h"
#include "program/history_page.h"
#include "program/printer_page.h"
#include "program/program_ports.h"
#include "support/ui_thread.h"

namespace kalvero {

// The folder browser's instruction.
inline constexpr char kTituloSelecaoPasta[] = "Selecione a pasta de monitoramento";
// What a second copy of the program tells the user before it ends.
inline constexpr char kTextoJaEmExecucao[] = "O módulo Argox já está em execução.";
// The balloon's title over what holds the printer up while a label waits for it.
inline constexpr char kNoticePrinterWaitingTitle[] = "Etiqueta aguardando a impressora";

// The shell's side of the program. Not owned: each outlives the program.
struct ProgramPorts {
  ProgramLoop& loop;
  MonitorTimer& timer;
  MainWindowView& view;
  TrayView& tray;
  ProgramDialogs& dialogs;
  InstanceCheck& instance;
  SettingsStore& settings;
  FileManager& fileManager;
  ExecutableFacts& executable;
  Printers& printers;
  // Instant pick-up: the watcher of the monitored folder, which reports to LabelChanged, and the
  // one-shot timer, which reports to PickupDue. Null: no pick-up, the monitor timer alone serves.
  FolderWatch* folderWatch = nullptr;
  OneShotTimer* pickupTimer = nullptr;
};

struct ProgramOptions {
  std::chrono::milliseconds statusPause = kStatusPause;
  // Stamps the records.
  std::function<LocalTime()> clock = LocalNow;
};

// Every handler below is a boundary: an error it meets is shown in the error box (through the
// dialogs port) and goes no further, so none crosses a shell's window procedure or callback.
class Program final : public MainWindowEvents,
                      public TrayMenuEvents,
                      private PassObserver,
                      private PassRunner {
 public:
  // Switches the monitor timer on: the monitor runs from the moment the program exists. The
  // printer is made from "Porta" by the creation handler.
  explicit Program(ProgramPorts ports, ProgramOptions options = {});
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The start-up after the shell is built: the creation handler, then the window becomes the main
  // window and the tray icon is made visible (also in a second copy, which has already asked to
  // end: its icon comes and goes with the program).
  void Start();

  // The creation handler: the single-instance guard (a second copy warns, asks the program to end
  // and does nothing else), then the version line, the status "Dormindo", the record of what
  // happened (read back into the history), the stored folder and its watch, the stored printer
  // ("Porta"), the labels a killed run left claimed, the timer and the tray icon. An error stops
  // it where it happens.
  void FormCreate();
  // From now on hide and show requests act on the window. Until then (during the creation
  // handler) they do nothing: the window stays hidden.
  void TornarJanelaPrincipal();

  // The monitored folder, read by every pass.
  const std::string& PastaLeituraArquivo() const { return pastaLeituraArquivo_; }
  // "Porta" as stored, exactly as the user wrote it.
  const std::string& Porta() const { return porta_; }
  // The printer labels go to, as the record names it: "Porta" without the spaces around it, or
  // the system's default target ("LPT1:") when it is empty.
  std::string TextoDaImpressora() const;
  StatusIndicator& Situacao() { return monitor_.Situacao(); }
  // The history as the page shows it, newest first.
  const std::vector<LogEntry>& History() const { return history_; }

  // Instant pick-up. Every pass, whoever asks for it, goes through one coordinator, so a pass
  // asked for while one runs (its status pauses let events run) follows it instead of running
  // inside it.
  // The folder watcher saw a change that concerns the label file.
  void LabelChanged();
  // The pick-up's one-shot timer fired.
  void PickupDue();

  // MainWindowEvents.
  // The monitor timer's tick: one pass of the monitor cycle, unless one is running.
  void TimerMonitorArgoxTimer() override;
  // The folder button: the browser, then the field and the settings file (also when unchanged).
  void spPastaMonitorArgoxClick() override;
  // Opens the monitored folder in the file manager, only when it is an existing folder.
  void btnAbrirPastaSelecionadaClick() override;
  // Hides the window (once it is the main window), shows the tray icon and enables its menu.
  void btnMinimizarClick() override;
  // Puts the selected label back into the monitored folder after a confirmation, unless a label
  // waits there; the next pass prints it.
  void btnImprimirDeNovoClick() override;
  // The page "Impressora": the printers present and the stored choice.
  void tsImpressoraShow() override;
  // A printer picked in the list goes into the field.
  void lstImpressorasClick(int index) override;
  // A valid choice in the field is stored at once and used from the next pass; a text that names
  // no printer is refused with its reason and nothing is written.
  void btnGravarPortaClick() override;
  // The close box: asks the loop to end.
  void FormClose() override;
  // Between passes: yes, and the session's end then ends the program (FormEndSession). During a
  // pass: not yet, and the loop is asked to end as by "Sair": the label being printed gets the
  // grace of a program asked to end and is filed, then the program ends by itself, which lets the
  // session go on.
  bool FormQueryEndSession() override;
  void FormEndSession(bool ending) override;
  // The window went under its owner: the icon goes and the loop is asked to end.
  void FormDestroy() override;

  // TrayMenuEvents.
  // "&Abrir kalvero Monitor Argox": shows the window in front (once it is the main window).
  void SobreokalveroAssistente1Click() override;
  // "&Sair": asks the loop to end, as the close box does.
  void Sair1Click() override;
  // The balloon: the window in front, on "Histórico".
  void NoticeClicked() override;

 private:
  // PassRunner: the monitor cycle's tick handler.
  void RunPass() override;
  // PassObserver: records the pass, updates the page and tells the tray what must be known now.
  void PassFinished(const PassState& state) override;

  template <typename Action>
  void Reported(Action&& action) noexcept {
    ShowingErrors([this](const std::string& message) { ports_.dialogs.ShowError(message); },
                  std::forward<Action>(action));
  }

  void CriarPrograma();
  void MostrarVersao();
  void CarregarPastaMonitorada();
  void SelecionarPastaMonitorada();
  void CarregarPorta();
  void GravarPorta();
  // The dispatcher and Label1 for porta_.
  void UsarPorta();
  void MostrarNaBandeja();
  void AbrirRegistro();
  void VigiarPasta();
  // The labels that can be printed again, read from the monitored folder.
  void AtualizarReimpressao();
  // Shows `labels` on the page "Histórico" when they differ from what it shows.
  void MostrarReimpressao(std::vector<ReprintableLabel> labels);
  void ImprimirDeNovo();

  // Without a shell's one-shot timer nothing ever asks for a pick-up.
  class NoPickupTimer final : public OneShotTimer {
   public:
    void Start(std::chrono::milliseconds) override {}
    void Cancel() override {}
  };

  ProgramPorts ports_;
  ProgramOptions options_;
  std::string pastaLeituraArquivo_;
  std::string porta_;
  bool janelaPrincipal_ = false;
  LabelMonitor monitor_;
  NoPickupTimer noPickupTimer_;
  PickupCoordinator pickup_;
  // Only the copy that may run records: a refused second copy never writes the record.
  std::optional<LabelLog> registro_;
  PassJournal journal_;
  std::vector<LogEntry> history_;
  std::vector<ReprintableLabel> reprintable_;
  // The printer of the pass in progress, as the record names it; empty between passes.
  std::optional<std::string> passTarget_;
  PrinterPage paginaImpressora_;
};

}  // namespace kalvero

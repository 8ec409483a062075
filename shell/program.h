// The program itself, below any shell: it owns the label monitor and the monitored folder, and
// does everything the program does beyond drawing. The creation handler's steps, the folder choice,
// opening the folder, the tray's commands and closing all live here; a shell draws, forwards its
// events (MainWindowEvents, TrayMenuEvents) and implements the ports of program_ports.h.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "monitor/platform.h"
#include "shell/label_monitor.h"
#include "shell/printer_page.h"
#include "shell/program_ports.h"
#include "support/ui_thread.h"

namespace kalvero {

// The folder browser's instruction.
inline constexpr char kTituloSelecaoPasta[] = "Selecione a pasta de monitoramento";
// What a second copy of the program tells the user before it ends.
inline constexpr char kTextoJaEmExecucao[] = "O módulo Argox já está em execução.";
// Shown in the error box for an error that carries no message of its own.
inline constexpr char kErroInesperado[] = "Unexpected error";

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
};

struct ProgramOptions {
  std::chrono::milliseconds statusPause = kStatusPause;
};

// Every handler below is a boundary: an error it meets is shown in the error box (through the
// dialogs port) and goes no further, so none crosses a shell's window procedure or callback.
class Program final : public MainWindowEvents, public TrayMenuEvents {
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
  // and does nothing else), then the version line, the status "Dormindo", the stored folder, the
  // stored printer ("Porta"), the labels a killed run left claimed, the timer and the tray icon.
  // An error stops it where it happens.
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

  // MainWindowEvents.
  // The monitor timer's tick: one pass of the monitor cycle.
  void TimerMonitorArgoxTimer() override;
  // The folder button: the browser, then the field and the settings file (also when unchanged).
  void spPastaMonitorArgoxClick() override;
  // Opens the monitored folder in the file manager, only when it is an existing folder.
  void btnAbrirPastaSelecionadaClick() override;
  // Hides the window (once it is the main window), shows the tray icon and enables its menu.
  void btnMinimizarClick() override;
  // The page "Impressora": the printers present and the stored choice.
  void tsImpressoraShow() override;
  // A printer picked in the list goes into the field.
  void lstImpressorasClick(int index) override;
  // A valid choice in the field is stored at once and used from the next pass; a text that names
  // no printer is refused with its reason and nothing is written.
  void btnGravarPortaClick() override;
  // The close box: asks the loop to end.
  void FormClose() override;
  void FormEndSession(bool ending) override;
  // The window went under its owner: the icon goes and the loop is asked to end.
  void FormDestroy() override;

  // TrayMenuEvents.
  // "&Abrir kalvero Monitor Argox": shows the window in front (once it is the main window).
  void SobreokalveroAssistente1Click() override;
  // "&Sair": asks the loop to end, as the close box does.
  void Sair1Click() override;

 private:
  template <typename Action>
  void Reported(Action&& action) noexcept;

  void CriarPrograma();
  void MostrarVersao();
  void CarregarPastaMonitorada();
  void SelecionarPastaMonitorada();
  void CarregarPorta();
  void GravarPorta();
  // The dispatcher and Label1 for porta_.
  void UsarPorta();
  void MostrarNaBandeja();

  ProgramPorts ports_;
  std::string pastaLeituraArquivo_;
  std::string porta_;
  bool janelaPrincipal_ = false;
  LabelMonitor monitor_;
  PrinterPage paginaImpressora_;
};

}  // namespace kalvero

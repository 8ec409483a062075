#include "shell/program.h"

#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "monitor/folder.h"
#include "shell/version_text.h"

namespace kalvero {

namespace {

// What ParsePorta ignores around a "Porta" text, and so does the record.
constexpr std::string_view kSpaces = " \t";

}  // namespace

template <typename Action>
void Program::Reported(Action&& action) noexcept {
  try {
    action();
  } catch (const std::exception& error) {
    ports_.dialogs.ShowError(error.what());
  } catch (...) {
    ports_.dialogs.ShowError(kErroInesperado);
  }
}

Program::Program(ProgramPorts ports, ProgramOptions options)
    : ports_(ports),
      monitor_(LabelMonitorParts{
          .statusView = ports.view,
          .uiThread = ports.loop,
          .timer = ports.timer,
          .dispatcher = nullptr,
          .folderSource = [this] { return pastaLeituraArquivo_; },
          .statusPause = options.statusPause,
      }),
      paginaImpressora_(ports.view, ports.printers) {
  Reported([&] { ports_.timer.SetEnabled(true); });
}

void Program::Start() {
  // An error in the creation handler skips its remaining steps, not the start-up.
  FormCreate();
  TornarJanelaPrincipal();
  Reported([&] { ports_.tray.ShowIcon(true); });
}

void Program::FormCreate() {
  Reported([&] { CriarPrograma(); });
}

void Program::CriarPrograma() {
  if (ports_.instance.JaEstaEmExecucao()) {
    // Modal. The monitor timer already counts, so ticks run inside the warning; with the folder
    // still empty they only change the status.
    ports_.dialogs.ShowWarning(kTextoJaEmExecucao);
    ports_.loop.Terminate();
    return;
  }
  MostrarVersao();
  monitor_.Situacao().AtualizarSituacao(sitDormindo);
  CarregarPastaMonitorada();
  CarregarPorta();
  // What a run that was killed while printing left claimed goes to "Erro" now, not at the first
  // pass ten seconds later.
  monitor_.Job().ArquivarPendentes();
  // It runs already: this keeps its count.
  ports_.timer.SetEnabled(true);
  MostrarNaBandeja();
}

void Program::TornarJanelaPrincipal() {
  janelaPrincipal_ = true;
}

void Program::MostrarVersao() {
  std::string line;
  try {
    const std::optional<VersionTime> time = ports_.executable.LastWriteTime();
    line = time ? VersionLine(*time, ports_.executable.DateSeparatorSetting(),
                              ports_.executable.TimeSeparatorSetting())
                : std::string(kVersionUnavailable);
  } catch (const std::exception&) {
    // Without the executable there is no time to show; the line is filled all the same.
    line = kVersionUnavailable;
  }
  ports_.view.ShowVersionLine(line);
}

void Program::CarregarPastaMonitorada() {
  pastaLeituraArquivo_ = ports_.settings.LerPastaMonitorada();
  ports_.view.ShowMonitoredFolder(pastaLeituraArquivo_);
}

void Program::SelecionarPastaMonitorada() {
  FolderRequest request{.title = kTituloSelecaoPasta, .initialSelection = {}};
  if (DirectoryExists(PathFromText(pastaLeituraArquivo_))) {
    request.initialSelection = pastaLeituraArquivo_;
  }
  const std::optional<std::string> chosen = ports_.dialogs.ChooseFolder(request);
  if (!chosen) return;
  pastaLeituraArquivo_ = IncluirSeparador(*chosen);
  ports_.view.ShowMonitoredFolder(pastaLeituraArquivo_);
  // Written also when unchanged: the choice is the user's confirmation. A failed write leaves
  // the choice in force for this run.
  ports_.settings.GravarPastaMonitorada(pastaLeituraArquivo_);
}

void Program::CarregarPorta() {
  porta_ = ports_.settings.LerPorta();
  UsarPorta();
}

void Program::UsarPorta() {
  monitor_.ReplaceDispatcher(ports_.printers.MakeDispatcher(porta_));
  const PortaMeaning meaning = ports_.printers.Meaning(porta_);
  ports_.view.ShowPrintTarget(meaning.error.empty()
                                  ? meaning.sentence
                                  : std::string(kImpressaoImpossivel) + meaning.error + ".");
}

void Program::GravarPorta() {
  const std::optional<std::string> choice = paginaImpressora_.CheckedChoice();
  if (!choice) return;
  // Stored first: a choice that cannot be kept is not put in force, so the window never says
  // labels go where the next start would not send them. The error box tells why.
  ports_.settings.GravarPorta(*choice);
  porta_ = *choice;
  UsarPorta();
  paginaImpressora_.ChoiceStored(porta_);
}

std::string Program::TextoDaImpressora() const {
  const auto first = porta_.find_first_not_of(kSpaces);
  if (first == std::string::npos) return ports_.printers.DefaultTarget();
  const auto last = porta_.find_last_not_of(kSpaces);
  return porta_.substr(first, last - first + 1);
}

void Program::MostrarNaBandeja() {
  if (janelaPrincipal_) ports_.view.HideWindow();
  ports_.tray.ShowIcon(true);
  ports_.tray.EnableMenu(true);
}

void Program::TimerMonitorArgoxTimer() {
  Reported([&] { monitor_.RunPass(); });
}

void Program::spPastaMonitorArgoxClick() {
  Reported([&] { SelecionarPastaMonitorada(); });
}

void Program::btnAbrirPastaSelecionadaClick() {
  Reported([&] {
    // The text comes from a settings file anyone can edit: only an existing folder goes to the
    // file manager, so a stored program or document name is never started.
    if (!DirectoryExists(PathFromText(pastaLeituraArquivo_))) return;
    ports_.fileManager.OpenFolder(pastaLeituraArquivo_);
  });
}

void Program::btnMinimizarClick() {
  Reported([&] { MostrarNaBandeja(); });
}

void Program::tsImpressoraShow() {
  Reported([&] { paginaImpressora_.Show(porta_); });
}

void Program::lstImpressorasClick(int index) {
  Reported([&] { paginaImpressora_.Pick(index); });
}

void Program::btnGravarPortaClick() {
  Reported([&] { GravarPorta(); });
}

void Program::FormClose() {
  // Only a request: the loop ends when control returns to it, so a tick under way (this may run
  // inside one of its status changes) finishes first, with the window and the monitor intact.
  ports_.loop.Terminate();
}

void Program::FormEndSession(bool ending) {
  // The session ends: the program ends as if closed, asking and saving nothing.
  if (ending) ports_.loop.Terminate();
}

void Program::FormDestroy() {
  // The icon leaves the notification area with the window.
  Reported([&] { ports_.tray.ShowIcon(false); });
  ports_.loop.Terminate();
}

void Program::SobreokalveroAssistente1Click() {
  Reported([&] {
    if (janelaPrincipal_) ports_.view.ShowInFront();
  });
}

void Program::Sair1Click() {
  FormClose();
}

}  // namespace kalvero

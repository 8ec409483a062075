#include "program/program.h"

#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "archive/sha256.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "program/version_text.h"
#include "support/ascii_text.h"

namespace kalvero {

namespace {

bool IsProblem(LogOutcome outcome) {
  return outcome == LogOutcome::ProblemStarted || outcome == LogOutcome::ProblemEnded;
}

}  // namespace

Program::Program(ProgramPorts ports, ProgramOptions options)
    : ports_(ports),
      options_(std::move(options)),
      monitor_(LabelMonitorParts{
          .statusView = ports.view,
          .passSide = workerSide_,
          .statusPause = options_.statusPause,
      }),
      pickup_(*this, ports.pickupTimer ? *ports.pickupTimer : noPickupTimer_),
      impressoras_(ports.printers, [this] { return ArquivosProprios(); }),
      paginaImpressora_(ports.view, impressoras_),
      viewer_(LabelViewerParts{
          .view = ports.labelWindow ? *ports.labelWindow : noLabelWindow_,
          .warn = [this](const std::string& text) { ports_.dialogs.ShowWarning(text); },
          .onArchive =
              [this](std::function<void(LabelArchive*)> work) {
                archiveWorker_.Post(
                    [this, work = std::move(work)](std::stop_token) { work(archive_.get()); });
              },
          .onRender =
              [this](std::function<void()> work) {
                renderWorker_.Post([work = std::move(work)](std::stop_token) { work(); });
              },
          .toWindow = [this](std::function<void()> task) { Report(std::move(task)); },
          .reprint = [this](const ArchivedEntry& entry,
                            const std::string& bytes) { ImprimirDeNovoArquivada(entry, bytes); },
      }) {
  monitor_.Job().SetPassObserver(this);
  monitor_.Job().SetEndRequest(end_.get_token());
  Reported([&] { ports_.timer.SetEnabled(true); });
}

Program::~Program() {
  Stop();
}

void Program::Stop() {
  if (stopped_) return;
  stopped_ = true;
  end_.request_stop();
  passWorker_.Stop();
  catalogWorker_.Stop();
  renderWorker_.Stop();
  // The workers are gone: what they left is handled here, on the window's thread, while the
  // ports are still there. The last records go to the archive, which indexes them before it
  // ends; what it reports is handled the same way.
  ports_.loop.RunPosted();
  EsperarArquivo();
  archiveWorker_.Stop();
  ports_.loop.RunPosted();
  viewer_.Close();
}

void Program::EsperarArquivo() {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> indexed = done->get_future();
  archiveWorker_.Post([done](std::stop_token) { done->set_value(); });
  indexed.wait_for(kArchiveDrainPatience);
}

bool Program::Settled() const {
  return passWorker_.Idle() && catalogWorker_.Idle() && archiveWorker_.Idle() &&
         renderWorker_.Idle() && systemLog_.Idle();
}

void Program::Report(std::function<void()> task) {
  ports_.loop.Post([this, alive = std::weak_ptr<const bool>(alive_), task = std::move(task)] {
    if (alive.lock()) Reported(task);
  });
}

PassRequest Program::Request() const {
  return PassRequest{pastaLeituraArquivo_, dispatcher_, TextoDaImpressora()};
}

void Program::OnWorker(PassRequest request, std::function<void(const PassRequest&)> work) {
  // The task holds the request: a printer replaced during the pass goes with the task, on the
  // worker, once the pass no longer uses it.
  passWorker_.Post([this, request = std::move(request), work = std::move(work)](std::stop_token) {
    try {
      work(request);
    } catch (const std::exception& error) {
      Report([this, message = std::string(error.what())] { ports_.dialogs.ShowError(message); });
    } catch (...) {
      Report([this] { ports_.dialogs.ShowError(kErroInesperado); });
    }
  });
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
    ports_.dialogs.ShowSecondCopyWarning(kTextoJaEmExecucao);
    ports_.loop.Terminate();
    return;
  }
  MostrarVersao();
  // On the pass's worker, like every status: it holds the first pass, not the window.
  OnWorker({}, [this](const PassRequest&) { monitor_.Situacao().AtualizarSituacao(sitDormindo); });
  AbrirRegistro();
  CarregarPastaMonitorada();
  CarregarPorta();
  // What a run that was killed while printing left claimed goes to "Erro" now, before the first
  // pass (which the worker runs after this), not at the first pass ten seconds later.
  OnWorker(Request(),
           [this](const PassRequest& request) { monitor_.Job().ArquivarPendentes(request); });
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

void Program::AbrirRegistro() {
  try {
    registro_.emplace(ports_.settings.SettingsFolder() / PathFromText(kLogFileName));
  } catch (const std::exception&) {
    // Without a place for the record the labels are printed all the same; the page shows this
    // run's passes.
  }
  recording_ = true;
  if (registro_) history_ = registro_->ReadLatest(kHistoryEntries);
  registrosMostrados_ = history_.size();
  MostrarHistorico();
  AbrirArquivo();
}

void Program::MostrarHistorico() {
  std::vector<HistoryRow> rows;
  rows.reserve(history_.size());
  for (const LogEntry& entry : history_) rows.push_back(HistoryRowOf(entry));
  // The shells keep the same row chosen when the list is refilled: so does the program.
  historyChosen_ = KeptHistoryChoice(historyRows_, historyChosen_, rows);
  historyRows_ = rows;
  ports_.view.ShowHistory(rows);
}

void Program::AbrirArquivo() {
  std::filesystem::path folder;
  ArchiveLimits limits;
  try {
    folder = ArchiveFolderBeside(LogFileBeside(ports_.settings.SettingsFile()));
    limits = ports_.settings.LerLimitesDoArquivo();
  } catch (const std::exception&) {
    // Without the settings file's folder there is no record either; labels print all the same.
    return;
  }
  store_.emplace(folder, limits.enabled);
  // Opening may rebuild the index from the kept labels: on the archive's worker, never in the
  // way of a pass. Until it is open the pass's worker leaves the keeping to it.
  archiveWorker_.Post([this, folder, limits](std::stop_token) {
    ArchiveFailure failure;
    if (options_.openArchive) archive_ = options_.openArchive(folder, limits, failure);
    archiveOpened_.store(true);
    if (archive_ || failure.text.empty()) return;
    Report([this, text = failure.text] {
      indexFailure_ = text;
      ArchiveWriting(true);
    });
  });
}

void Program::CarregarPastaMonitorada() {
  pastaLeituraArquivo_ = ports_.settings.LerPastaMonitorada();
  ports_.view.ShowMonitoredFolder(pastaLeituraArquivo_);
  VigiarPasta();
  AtualizarReimpressao();
}

void Program::VigiarPasta() {
  // The label's writers are followed from now on, on the pass's side: looking at a folder may
  // wait on a network share.
  OnWorker(Request(),
           [this](const PassRequest& request) { monitor_.Job().VigiarEscritores(request); });
  if (!ports_.folderWatch) return;
  try {
    // The empty text stops the watch; a folder that is missing now is watched once it is there.
    ports_.folderWatch->Watch(PathFromText(TrimControlAndSpace(pastaLeituraArquivo_)));
  } catch (const std::exception&) {
    // A folder that cannot be watched is still served by the monitor timer.
  }
}

void Program::AtualizarReimpressao() {
  const std::string folder(TrimControlAndSpace(pastaLeituraArquivo_));
  std::vector<ReprintableLabel> labels;
  if (!folder.empty()) labels = ReprintableLabels(PathFromText(folder));
  MostrarReimpressao(std::move(labels));
}

void Program::MostrarReimpressao(std::vector<ReprintableLabel> labels) {
  // Drawn again only when it changed: every pass tells, and the user's selection must hold.
  if (labels == reprintable_) return;
  reprintable_ = std::move(labels);
  ports_.view.ShowReprintable(reprintable_);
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
  VigiarPasta();
  AtualizarReimpressao();
  // A stored "Porta" that names a file may name one inside the new folder.
  if (impressoras_.FileOf(porta_)) UsarPorta();
  // Written also when unchanged: the choice is the user's confirmation. A failed write leaves
  // the choice in force for this run.
  ports_.settings.GravarPastaMonitorada(pastaLeituraArquivo_);
}

void Program::ImprimirDeNovo() {
  const std::optional<std::size_t> selected = ports_.view.SelectedReprintable();
  if (!selected || *selected >= reprintable_.size()) {
    ports_.dialogs.ShowWarning(kReprintNoneChosen);
    return;
  }
  const ReprintableLabel label = reprintable_[*selected];
  PorDeVolta(ReprintQuestion(label), [&](const std::filesystem::path& folder) {
    const ReprintResult result = PutBackForPrinting(label.file, folder);
    AtualizarReimpressao();
    return result;
  });
}

void Program::ImprimirDeNovoArquivada(const ArchivedEntry& entry, const std::string& bytes) {
  const bool done = PorDeVolta(ReprintQuestion(entry), [&](const std::filesystem::path& folder) {
    return PutBackKeptLabel(bytes, folder);
  });
  // Its record will name the entry it came from.
  if (done) {
    pendingReprint_ = PendingReprint{
        entry.record.label, entry.id ? std::optional<std::int64_t>(entry.id) : std::nullopt,
        HistoryRowOf(entry.record).time};
  }
}

bool Program::PorDeVolta(const std::string& question,
                         const std::function<ReprintResult(const std::filesystem::path&)>& move) {
  const std::string folderText(TrimControlAndSpace(pastaLeituraArquivo_));
  const std::filesystem::path folder = PathFromText(folderText);
  if (folderText.empty() || !DirectoryExists(folder)) {
    ports_.dialogs.ShowWarning(kReprintNoFolder);
    return false;
  }
  // Refused before the question too: the user need not confirm what cannot be done.
  if (FileExists(folder / PathFromText(kLabelFileName))) {
    ports_.dialogs.ShowWarning(kReprintLabelWaiting);
    return false;
  }
  if (!ports_.dialogs.Confirm(question)) return false;
  // The question let events run (passes, a new label): the move looks at the folder again.
  switch (move(folder)) {
    case ReprintResult::Done:
      // Printed at once, also where the folder's changes are not reported.
      pickup_.OnLabelChanged();
      return true;
    case ReprintResult::LabelWaiting:
      ports_.dialogs.ShowWarning(kReprintLabelWaiting);
      break;
    case ReprintResult::NoFolder:
      ports_.dialogs.ShowWarning(kReprintNoFolder);
      break;
    case ReprintResult::Gone:
      ports_.dialogs.ShowWarning(kReprintGone);
      break;
    case ReprintResult::NotMoved:
      ports_.dialogs.ShowWarning(kReprintNotMoved);
      break;
  }
  return false;
}

void Program::CarregarPorta() {
  porta_ = ports_.settings.LerPorta();
  UsarPorta();
}

void Program::UsarPorta() {
  std::unique_ptr<Dispatcher> dispatcher = impressoras_.MakeDispatcher(porta_);
  // Out of paper, offline, paused: the operator can fix it while the label still waits.
  if (dispatcher) {
    // Told on the pass's worker; the balloon belongs to the window's thread.
    dispatcher->SetPrinterNoticeSink([this](const std::string& text) {
      Report([this, text] {
        aviso_ = {};
        ports_.tray.ShowNotice(kNoticePrinterWaitingTitle, text);
      });
    });
  }
  // The pass under way keeps the one it was given.
  dispatcher_ = std::move(dispatcher);
  const PortaMeaning meaning = impressoras_.Meaning(porta_);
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
  // Kept either way (the printer may be switched off, or installed later); whether it is there
  // may take the print system's time, so it is asked away from the window and said when known,
  // unless another choice was stored meanwhile.
  const std::uint64_t escolha = ++escolhasGravadas_;
  catalogWorker_.Post([this, escolha, porta = porta_](std::stop_token) {
    if (ports_.printers.Present(porta)) return;
    Report([this, escolha] {
      if (escolha == escolhasGravadas_) paginaImpressora_.ChoiceNotFound();
    });
  });
}

OwnFiles Program::ArquivosProprios() {
  OwnFiles own;
  try {
    own.settingsFile = ports_.settings.SettingsFile();
  } catch (const std::exception&) {
    // Without the executable there is no settings file to name.
  }
  if (registro_) own.record = {registro_->File(), registro_->OlderFile()};
  const std::string folder(TrimControlAndSpace(pastaLeituraArquivo_));
  if (!folder.empty()) own.monitoredFolder = PathFromText(folder);
  return own;
}

std::string Program::TextoDaImpressora() const {
  // What ParsePorta ignores around a "Porta" text, and so does the record.
  const std::string_view printer = TrimBlanks(porta_);
  if (printer.empty()) return ports_.printers.DefaultTarget();
  return std::string(printer);
}

void Program::MostrarNaBandeja() {
  if (janelaPrincipal_) ports_.view.HideWindow();
  ports_.tray.ShowIcon(true);
  ports_.tray.EnableMenu(true);
}

void Program::TimerMonitorArgoxTimer() {
  Reported([&] { pickup_.OnTimerTick(); });
}

void Program::LabelChanged() {
  Reported([&] { pickup_.OnLabelChanged(); });
}

void Program::PickupDue() {
  Reported([&] { pickup_.OnPickupDue(); });
}

void Program::RunPass() {
  // The timer is the window's, and this runs on the window's thread: off while the pass runs, so
  // the interval counts from the pass's end. A timer that cannot be switched is told in the error
  // box; the pass runs all the same.
  Reported([&] { ports_.timer.SetEnabled(false); });
  OnWorker(Request(), [this](const PassRequest& request) {
    // On again once the job is over, before "Dormindo": posted ahead of the closing status and of
    // the error box of a failed pass, so ticks go on while that box is open.
    monitor_.Ciclo().TimerMonitorArgoxTimer(
        request, [this] { Report([this] { ports_.timer.SetEnabled(true); }); });
  });
  // Posted after the pass's own tasks: the coordinator hears of the end once its closing status
  // was shown.
  passWorker_.Post([this](std::stop_token) {
    Report([this] {
      // The label the session's end waited for is filed: the session may end.
      LiberarFimDaSessao();
      pickup_.OnPassEnded();
    });
  });
}

void Program::PassFinished(const PassState& state) {
  Report([this, kept = KeepLabels(state)] { RecordPass(kept); });
  // The pass looked at the folders once it had filed its labels.
  if (state.reprintable) {
    Report([this, labels = *state.reprintable] { MostrarReimpressao(labels); });
  }
}

Program::KeptPass Program::KeepLabels(const PassState& state) {
  KeptPass kept;
  kept.state = state;
  if (!store_) return kept;
  const bool opened = archiveOpened_.load();
  const auto keep = [&](LabelHandled& label) {
    if (label.filed.empty()) return;
    std::optional<std::string> bytes = ReadArchivableLabel(label.filed);
    if (!bytes) return;
    // The balloon of a label that failed names it; a printed one needs no name.
    if (label.result.outcome != DispatchOutcome::Printed) {
      std::string first = WordsOf(*bytes).firstText;
      if (!first.empty()) kept.firstTexts.emplace_back(std::string(), std::move(first));
    }
    if (opened) {
      kept.triedToKeep = true;
      ArchiveFailure failure;
      if (std::optional<LabelId> id = store_->Keep(*bytes, failure)) {
        label.label = std::move(*id);
      } else if (!failure.text.empty()) {
        kept.keepFailure = failure.text;
      }
    } else if (store_->Enabled() && bytes->size() <= kMaxArchivedLabelBytes) {
      // The archive's worker is still opening the archive (and clearing what a crash left in
      // it): it keeps these bytes once it is done, under the name their record carries.
      if (std::optional<std::string> id = Sha256Hex(*bytes)) {
        label.label = std::move(*id);
        kept.keepLater.push_back(std::move(*bytes));
      }
    }
    if (!kept.firstTexts.empty() && kept.firstTexts.back().first.empty()) {
      kept.firstTexts.back().first = label.label;
    }
  };
  for (LabelHandled& label : kept.state.leftBehind) keep(label);
  if (kept.state.label) keep(*kept.state.label);
  return kept;
}

void Program::RecordPass(const KeptPass& pass) {
  // A refused second copy never opened the record: its passes (ticks inside its warning) leave
  // no trace.
  if (!recording_) return;
  const LocalTime now = options_.clock();
  PassReport report = journal_.Judge(pass.state, now);
  const std::uint64_t firstRecord = registrosMostrados_;
  // A label put back from the archive is recorded as printed again, naming where it came from.
  std::vector<std::pair<LogEntry, std::optional<std::int64_t>>> archived;
  for (LogEntry& entry : report.records) {
    std::optional<std::int64_t> reprintOf;
    if (pendingReprint_ && !entry.label.empty() && entry.label == pendingReprint_->label &&
        entry.outcome != LogOutcome::Deferred) {
      entry.reason.append(kReprintedFromStart)
          .append(pendingReprint_->time)
          .append(kReprintedFromEnd);
      reprintOf = pendingReprint_->entry;
      pendingReprint_.reset();
    }
    if (!IsProblem(entry.outcome)) archived.emplace_back(entry, reprintOf);
  }
  // The failed label the balloon tells of, by its first text.
  if (report.notice && report.notice->title == kNoticeLabelFailedTitle && report.notice->record) {
    const LogEntry& failed = report.records[*report.notice->record];
    for (const auto& [label, first] : pass.firstTexts) {
      if (failed.label.empty() || label != failed.label) continue;
      report.notice->text = kNoticeNamedStart + first + kNoticeNamedEnd + report.notice->text;
      break;
    }
  }
  // That the system's log did not take an entry is said once, here only: before this pass's.
  const std::optional<std::string> systemLogFailure = systemLog_.TakeFailure();
  if (systemLogFailure) {
    report.records.insert(report.records.begin(),
                          {now, LogOutcome::ProblemStarted, {}, std::nullopt, *systemLogFailure});
    if (report.notice && report.notice->record) ++*report.notice->record;
  }
  if (!report.records.empty()) {
    // A record that cannot be written is lost; printing goes on, and the operator is told once
    // (the page keeps the events of this run meanwhile).
    if (registro_) {
      std::optional<std::string> failure;
      for (const LogEntry& entry : report.records) {
        if (!registro_->Append(entry)) {
          failure = RecordNotWrittenText(registro_->File(), registro_->LastFailure());
        }
      }
      PassReport writing = journal_.JudgeRecordWriting(failure, now);
      const std::size_t firstWriting = report.records.size();
      for (LogEntry& entry : writing.records) {
        registro_->Append(entry);
        report.records.push_back(std::move(entry));
      }
      // A failed label's own notice comes first; the record's problem is on the page either way.
      if (!report.notice && writing.notice) {
        report.notice = std::move(writing.notice);
        if (report.notice->record) *report.notice->record += firstWriting;
      }
    }
    systemLog_.Write(std::span(report.records).subspan(systemLogFailure ? 1 : 0));
    registrosMostrados_ += report.records.size();
    history_.insert(history_.begin(), report.records.rbegin(), report.records.rend());
    if (history_.size() > kHistoryEntries) history_.resize(kHistoryEntries);
    MostrarHistorico();
  }
  if (report.notice) Avisar(*report.notice, firstRecord);
  // The archive's problem is on the page either way; its balloon only when the pass has none.
  if (pass.triedToKeep) keepFailure_ = pass.keepFailure;
  ArchiveWriting(!report.notice);
  if (!archived.empty() || !pass.keepLater.empty()) {
    ArchiveRecords(std::move(archived), pass.keepLater);
  }
}

void Program::ArchiveWriting(bool tell) {
  if (!recording_) return;
  const std::optional<std::string> failure = keepFailure_ ? keepFailure_ : indexFailure_;
  // Told once while it lasts, whichever part fails meanwhile; its end once.
  if (failure.has_value() == archiveFailureTold_.has_value()) return;
  const LocalTime now = options_.clock();
  const std::uint64_t firstRecord = registrosMostrados_;
  std::vector<LogEntry> records;
  if (archiveFailureTold_) {
    records.push_back({now, LogOutcome::ProblemEnded, {}, std::nullopt, *archiveFailureTold_});
  }
  if (failure) records.push_back({now, LogOutcome::ProblemStarted, {}, std::nullopt, *failure});
  archiveFailureTold_ = failure;
  if (registro_) {
    // A record that cannot be written either is the record's problem, told on its own.
    for (const LogEntry& entry : records) registro_->Append(entry);
  }
  systemLog_.Write(records);
  registrosMostrados_ += records.size();
  history_.insert(history_.begin(), records.rbegin(), records.rend());
  if (history_.size() > kHistoryEntries) history_.resize(kHistoryEntries);
  MostrarHistorico();
  if (failure && tell) {
    Avisar(Notice{.title = kNoticeArchiveTitle, .text = *failure, .record = records.size() - 1},
           firstRecord);
  }
}

void Program::ArchiveRecords(std::vector<std::pair<LogEntry, std::optional<std::int64_t>>> records,
                             std::vector<std::string> keepLater) {
  archiveWorker_.Post(
      [this, records = std::move(records), keepLater = std::move(keepLater)](std::stop_token) {
        std::optional<std::string> failure;
        for (const std::string& bytes : keepLater) {
          ArchiveFailure kept;
          if (!store_->Keep(bytes, kept) && !kept.text.empty()) failure = kept.text;
        }
        if (!archive_) return;
        for (const auto& [record, reprintOf] : records) {
          ArchiveFailure added;
          if (!archive_->Add(record, reprintOf, added) && !added.text.empty()) failure = added.text;
        }
        // Only a change is reported: a working archive costs the window nothing.
        if (indexReportedOnWorker_ && failure == indexFailureOnWorker_) return;
        indexReportedOnWorker_ = true;
        indexFailureOnWorker_ = failure;
        Report([this, failure] {
          indexFailure_ = failure;
          ArchiveWriting(true);
        });
      });
}

void Program::Avisar(const Notice& notice, std::uint64_t firstRecord) {
  aviso_ = {};
  if (notice.record) aviso_.record = firstRecord + *notice.record;
  std::string text = notice.text;
  if (notice.problem) {
    switch (*notice.problem) {
      case PassProblem::NoFolder:
      case PassProblem::FolderMissing:
      case PassProblem::NotAFolder:
        aviso_.click = NoticeClick::ChooseFolder;
        text.append(kNoticeLineBreak).append(kNoticeChooseFolder);
        break;
      case PassProblem::SubfolderNotCreated:
      case PassProblem::NoWritePermission:
        aviso_.click = NoticeClick::Folder;
        text.append(kNoticeLineBreak).append(kNoticeSeeFolder);
        break;
      case PassProblem::LabelNotFiled:
        break;
    }
  }
  ports_.tray.ShowNotice(notice.title, text);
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

void Program::btnImprimirDeNovoClick() {
  Reported([&] { ImprimirDeNovo(); });
}

void Program::btnVerEtiquetaClick() {
  Reported([&] {
    if (!historyChosen_ || *historyChosen_ >= history_.size()) {
      ports_.dialogs.ShowWarning(kVerEtiquetaNoneChosen);
      return;
    }
    viewer_.Open(history_[*historyChosen_]);
  });
}

void Program::lvHistoricoChosen(int index) {
  Reported([&] {
    historyChosen_.reset();
    if (index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
    historyChosen_ = static_cast<std::size_t>(index);
    viewer_.Follow(history_[*historyChosen_]);
  });
}

void Program::lvHistoricoOpen(int index) {
  Reported([&] {
    if (index < 0 || static_cast<std::size_t>(index) >= history_.size()) return;
    historyChosen_ = static_cast<std::size_t>(index);
    viewer_.Open(history_[*historyChosen_]);
  });
}

void Program::tsImpressoraShow() {
  Reported([&] { paginaImpressora_.Show(porta_); });
  // The print system may wait on a print server or a service that does not answer at once: the
  // list is looked up on a thread of its own and shown when it arrives.
  catalogWorker_.Post([this](std::stop_token) {
    std::vector<PrinterChoice> choices = ports_.printers.Available();
    Report([this, choices = std::move(choices)] { paginaImpressora_.ShowChoices(choices); });
  });
}

void Program::lstImpressorasClick(int index) {
  Reported([&] { paginaImpressora_.Pick(index); });
}

void Program::btnGravarPortaClick() {
  Reported([&] { GravarPorta(); });
}

void Program::FormClose() {
  // Only a request: the loop ends when control returns to it; the pass under way is then ended
  // by Stop, with the window and the monitor intact.
  ports_.loop.Terminate();
}

bool Program::FormQueryEndSession() {
  bool agora = true;
  Reported([&] {
    if (!pickup_.PassRunning()) return;
    agora = false;
    // Only held: the session may still go on (another program refuses, the user cancels), and
    // the monitor must then still be there. Nothing here waits for the pass.
    if (fimDaSessaoRetido_) return;
    fimDaSessaoRetido_ = true;
    ports_.view.HoldSessionEnd(kMotivoEsperaFimDaSessao);
  });
  return agora;
}

void Program::FormEndSession(bool ending) {
  Reported([&] { LiberarFimDaSessao(); });
  if (ending) ports_.loop.Terminate();
}

void Program::LiberarFimDaSessao() {
  if (!fimDaSessaoRetido_) return;
  fimDaSessaoRetido_ = false;
  ports_.view.ReleaseSessionEnd();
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

void Program::NoticeClicked() {
  Reported([&] {
    if (!janelaPrincipal_) return;
    switch (aviso_.click) {
      case NoticeClick::History: {
        // The entry the balloon told of, unless the page no longer keeps it.
        std::optional<std::size_t> entry;
        if (aviso_.record && registrosMostrados_ - *aviso_.record <= history_.size()) {
          entry = static_cast<std::size_t>(registrosMostrados_ - 1 - *aviso_.record);
        }
        // A failed label that was kept opens in its own window, where a shell has one.
        const bool ownWindow = entry && ports_.labelWindow && !history_[*entry].label.empty() &&
                               (history_[*entry].outcome == LogOutcome::Failed ||
                                history_[*entry].outcome == LogOutcome::Refused);
        if (!ownWindow) ports_.view.ShowHistoryPage();
        if (entry) {
          ports_.view.SelectHistoryEntry(*entry);
          historyChosen_ = entry;
        }
        if (ownWindow) {
          viewer_.Open(history_[*entry]);
        } else {
          ports_.view.ShowInFront();
        }
        break;
      }
      case NoticeClick::Folder:
        ports_.view.ShowControlPage();
        ports_.view.ShowInFront();
        break;
      case NoticeClick::ChooseFolder:
        ports_.view.ShowControlPage();
        ports_.view.ShowInFront();
        SelecionarPastaMonitorada();
        break;
    }
  });
}

}  // namespace kalvero

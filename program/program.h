// The program itself, below any shell: it owns the label monitor and the monitored folder, and
// does everything the program does beyond drawing. The creation handler's steps, the folder choice,
// opening the folder, the tray's commands and closing all live here; a shell draws, forwards its
// events (MainWindowEvents, TrayMenuEvents) and implements the ports of program_ports.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "history/label_log.h"
#include "history/local_time.h"
#include "history/pass_journal.h"
#include "monitor/label_monitor.h"
#include "monitor/pass_request.h"
#include "monitor/pass_side.h"
#include "monitor/pass_state.h"
#include "pickup/pickup.h"
#include "printers/dispatcher.h"
#include "program/error_boundary.h"
#include "program/history_page.h"
#include "program/label_viewer.h"
#include "program/label_window.h"
#include "program/own_files.h"
#include "program/printer_page.h"
#include "program/program_ports.h"
#include "program/system_log_writer.h"
#include "program/worker_thread.h"
#include "support/ui_thread.h"

namespace kalvero {

// The folder browser's instruction.
inline constexpr char kTituloSelecaoPasta[] = "Selecione a pasta de monitoramento";
// What a second copy of the program tells the user before it ends.
inline constexpr char kTextoJaEmExecucao[] = "O módulo Argox já está em execução.";
// The balloon's title over what holds the printer up while a label waits for it.
inline constexpr char kNoticePrinterWaitingTitle[] = "Etiqueta aguardando a impressora";
// What the system shows the user while the session's end waits for the label being printed.
inline constexpr char kMotivoEsperaFimDaSessao[] = "Terminando de imprimir uma etiqueta";
// The balloon's title when labels print but are not kept in the archive.
inline constexpr char kNoticeArchiveTitle[] = "Etiquetas não guardadas";
// A failed label's balloon names it by its first text: Etiqueta "PEDIDO 12345" não impressa: …
inline constexpr char kNoticeNamedStart[] = "Etiqueta \"";
inline constexpr char kNoticeNamedEnd[] = "\" não impressa: ";
// What a label printed again from the archive adds to its record's reason.
inline constexpr char kReprintedFromStart[] = " (impressa de novo do registro de ";
inline constexpr char kReprintedFromEnd[] = ")";
// How long the end waits for the archive to index what the last passes recorded.
inline constexpr std::chrono::seconds kArchiveDrainPatience{5};

// Opens the labels' archive (archive/label_archive.h); tests give their own.
using ArchiveOpener = std::function<std::unique_ptr<LabelArchive>(
    const std::filesystem::path& folder, const ArchiveLimits& limits, ArchiveFailure& failure)>;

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
  // The window "Etiqueta" (program/label_window.h), which reports to Program::LabelEvents. Null:
  // the shell has none, and "Ver etiqueta" shows nothing.
  LabelWindowView* labelWindow = nullptr;
};

struct ProgramOptions {
  std::chrono::milliseconds statusPause = kStatusPause;
  // Stamps the records.
  std::function<LocalTime()> clock = LocalNow;
  ArchiveOpener openArchive = OpenLabelArchive;
  // Where the failed labels and the problems go besides the record, for IT (MakeSystemLog: the
  // system's own log); null: the record alone.
  std::shared_ptr<SystemLog> systemLog = nullptr;
};

// Every handler below is a boundary: an error it meets is shown in the error box (through the
// dialogs port) and goes no further, so none crosses a shell's window procedure or callback.
//
// Threads: the handlers run on the user-interface thread, which never waits for a printer. The
// passes run on the pass's worker thread, one at a time; what they have the window show (the
// statuses, the records, the balloons, the monitor timer) is posted into the window loop's one
// queue (ProgramLoop::Post), each task a boundary of the program's, run on the user-interface
// thread from its loop. The printer catalog of the page
// "Impressora" is gathered on a thread of its own the same way.
class Program final : public MainWindowEvents,
                      public TrayMenuEvents,
                      private PassObserver,
                      private PassRunner {
 public:
  // Switches the monitor timer on: the monitor runs from the moment the program exists. The
  // printer is made from "Porta" by the creation handler.
  explicit Program(ProgramPorts ports, ProgramOptions options = {});
  // Stop(). Defined in program.cpp, never inline: with several polymorphic bases, an inline
  // destructor is emitted with its thunks in every object that destroys a Program, and MinGW's
  // link-time optimisation then finds those thunks twice (see CMakeLists.txt).
  ~Program() override;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The end, once the shell's loop has ended and before its ports go: the pass under way is asked
  // to end (the label being printed gets the grace of a program asked to end, and is filed), its
  // worker is joined, and what it left for the window is handled here, the record of its last
  // label included. Between passes it returns at once. Called again, it does nothing; no pass
  // starts afterwards.
  void Stop();
  // No pass, no printer catalog and no entry for the system's log under way or asked for. What
  // they posted for the window may
  // still wait in its loop. For whoever must wait until the program is at rest (tests,
  // benchmarks).
  bool Settled() const;
  // Requested by Stop(): the label being printed then gets the end grace.
  std::stop_token EndRequest() const { return end_.get_token(); }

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

  // The monitored folder; every pass is given the text in force when it is asked for.
  const std::string& PastaLeituraArquivo() const { return pastaLeituraArquivo_; }
  // "Porta" as stored, exactly as the user wrote it.
  const std::string& Porta() const { return porta_; }
  // The printer labels go to, as the record names it: "Porta" without the spaces around it, or
  // the system's default target ("LPT1:") when it is empty.
  std::string TextoDaImpressora() const;
  StatusIndicator& Situacao() { return monitor_.Situacao(); }
  // The history as the page shows it, newest first.
  const std::vector<LogEntry>& History() const { return history_; }
  // What the window "Etiqueta" reports goes here (the shell's label window's SetEvents).
  LabelWindowEvents& LabelEvents() { return viewer_; }
  const LabelViewer& Viewer() const { return viewer_; }

  // Instant pick-up. Every pass, whoever asks for it, goes through one coordinator, so a pass
  // asked for while one runs follows it instead of running beside it.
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
  // The chosen history entry's label in the window "Etiqueta".
  void btnVerEtiquetaClick() override;
  // The history's choice: followed by an open window "Etiqueta".
  void lvHistoricoChosen(int index) override;
  // That entry's label in the window "Etiqueta".
  void lvHistoricoOpen(int index) override;
  // The page "Impressora": the stored choice at once, and the printers present once they were
  // looked up, away from the window's thread.
  void tsImpressoraShow() override;
  // A printer picked in the list goes into the field.
  void lstImpressorasClick(int index) override;
  // A valid choice in the field is stored at once and used from the next pass; a text that names
  // no printer is refused with its reason and nothing is written.
  void btnGravarPortaClick() override;
  // The close box: asks the loop to end.
  void FormClose() override;
  // Between passes: yes. During a pass: not yet, and the session's end is held (with its reason)
  // until the pass has filed its label; the program goes on either way, answering at once. It
  // ends only when the session does (FormEndSession).
  bool FormQueryEndSession() override;
  // The session ends: the program ends as if closed, asking and saving nothing (the label being
  // printed gets the grace of a program asked to end). It goes on after all: the program keeps
  // monitoring, and the session is no longer held.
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
  // The window's thread as the pass's worker sees it: what the monitor shows is reported, each
  // task a boundary of the program's, and the status pauses end early once the program is asked
  // to end.
  class WorkerSide final : public StoppablePassSide {
   public:
    WorkerSide(Program& program, std::stop_token end)
        : StoppablePassSide(std::move(end)), program_(program) {}
    void Show(std::function<void()> task) override { program_.Report(std::move(task)); }

   private:
    Program& program_;
  };

  // PassRunner: switches the monitor timer off and hands the pass's request to the pass's worker.
  void RunPass() override;
  // PassObserver, on the pass's worker: has the window record the pass, update the page and tell
  // the tray what must be known now.
  void PassFinished(const PassState& state) override;

  template <typename Action>
  void Reported(Action&& action) noexcept {
    ShowingErrors([this](const std::string& message) { ports_.dialogs.ShowError(message); },
                  std::forward<Action>(action));
  }

  // Any thread: queues `task` for the window's thread in the loop's queue, a boundary of its
  // own there; a task the loop runs after the program has gone does nothing.
  void Report(std::function<void()> task);
  // What a pass asked for now is given, taken on the window's thread.
  PassRequest Request() const;
  // Runs `work` on the pass's worker with `request`, the pass's snapshot.
  void OnWorker(PassRequest request, std::function<void(const PassRequest&)> work);
  // What the pass's worker did for the archive after a pass: its labels kept (their names in
  // `state`), the failure to keep one, the failed labels' first texts, the bytes left for the
  // archive's worker to keep while the archive is still being opened.
  struct KeptPass {
    PassState state;
    bool triedToKeep = false;
    std::optional<std::string> keepFailure;
    std::vector<std::pair<LabelId, std::string>> firstTexts;
    std::vector<std::string> keepLater;
  };
  // On the pass's worker: reads every label the pass filed, without following a link, and keeps
  // it; the first text of those that failed, for the balloon.
  KeptPass KeepLabels(const PassState& state);
  void RecordPass(const KeptPass& pass);
  // On the window's thread: a failure to archive (keeping or indexing) recorded once like the
  // record's, and its end; the notice to show when it starts.
  std::optional<Notice> ArchiveWriting();
  // The history page's rows anew from history_, the choice kept on its row.
  void MostrarHistorico();
  // The records of a pass into the archive's index, on its worker; a label printed again from
  // the archive names the entry it came from.
  void ArchiveRecords(std::vector<std::pair<LogEntry, std::optional<std::int64_t>>> records,
                      std::vector<std::string> keepLater);
  void AbrirArquivo();
  // Lets the archive's worker index what the passes recorded, at most kArchiveDrainPatience.
  void EsperarArquivo();

  void CriarPrograma();
  void MostrarVersao();
  void CarregarPastaMonitorada();
  void SelecionarPastaMonitorada();
  void CarregarPorta();
  void GravarPorta();
  // The dispatcher and Label1 for porta_.
  void UsarPorta();
  // What "Porta" must never name: the settings file, the record, the monitored folder.
  OwnFiles ArquivosProprios();
  void MostrarNaBandeja();
  void AbrirRegistro();
  void VigiarPasta();
  // The labels that can be printed again, read from the monitored folder.
  void AtualizarReimpressao();
  // Shows `labels` on the page "Histórico" when they differ from what it shows.
  void MostrarReimpressao(std::vector<ReprintableLabel> labels);
  void ImprimirDeNovo();
  // An archived label back into the monitored folder, under today's rule and question.
  void ImprimirDeNovoArquivada(const ArchivedEntry& entry, const std::string& bytes);
  // The rule of putting a label back: a monitored folder, no label waiting there (refused
  // before the question), the question, then `move` into the folder and the pick-up; a refusal
  // told. True when the label is back.
  bool PorDeVolta(const std::string& question,
                  const std::function<ReprintResult(const std::filesystem::path&)>& move);
  // The session's end held by FormQueryEndSession goes free, if it was held.
  void LiberarFimDaSessao();

  // Without a shell's label window, the window "Etiqueta" is nowhere.
  class NoLabelWindow final : public LabelWindowView {
   public:
    void ShowLabelWindow() override {}
    void ShowSearch(const std::string&, std::size_t, const std::string&) override {}
    void ShowFound(const std::vector<FoundRow>&, std::optional<std::size_t>) override {}
    void ShowSearchMessage(const std::string&, bool) override {}
    void ShowEntry(const LabelWindowEntry&) override {}
    void ShowZoom(double, const std::string&) override {}
    std::optional<std::filesystem::path> ChooseImageFile(const std::string&,
                                                         const std::string&) override {
      return std::nullopt;
    }
    void HideLabelWindow() override {}
  };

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
  // The printer of the labels from the next pass on.
  std::shared_ptr<Dispatcher> dispatcher_;
  // Asked for by Stop: the pass's pauses and printers see it.
  std::stop_source end_;
  // Lives as long as the program: the loop's tasks look at it before they touch the program.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  WorkerSide workerSide_{*this, end_.get_token()};
  LabelMonitor monitor_;
  NoPickupTimer noPickupTimer_;
  NoLabelWindow noLabelWindow_;
  PickupCoordinator pickup_;
  // Only the copy that may run records: a refused second copy never writes the record.
  std::optional<LabelLog> registro_;
  // From the moment the record was opened (or found unavailable): passes are recorded.
  bool recording_ = false;
  PassJournal journal_;
  SystemLogWriter systemLog_{options_.systemLog};
  std::vector<LogEntry> history_;
  std::vector<ReprintableLabel> reprintable_;
  // The history row chosen on the page, if any (an index into history_).
  std::optional<std::size_t> historyChosen_;
  // The history's rows as the page shows them: the choice follows its row when they are refilled.
  std::vector<HistoryRow> historyRows_;
  // The labels' archive: the kept contents (used on the pass's worker, made before any pass), and
  // from the moment the archive's worker has opened the index, labels are kept there at once.
  std::optional<LabelStore> store_;
  std::atomic<bool> archiveOpened_{false};
  // Why keeping or indexing failed last (none: it worked), and what was told of it.
  std::optional<std::string> keepFailure_;
  std::optional<std::string> indexFailure_;
  std::optional<std::string> archiveFailureTold_;
  // The archive's worker's own view of its last Add, so it reports only changes.
  std::optional<std::string> indexFailureOnWorker_;
  bool indexReportedOnWorker_ = false;
  // A label put back from the archive and not yet printed: its record names the entry.
  struct PendingReprint {
    LabelId label;
    std::optional<std::int64_t> entry;
    std::string time;
  };
  std::optional<PendingReprint> pendingReprint_;
  // The record of the failed label the last balloon named: its click opens that label.
  std::optional<LogEntry> failedNotice_;
  // The printers as the program uses them: never into one of its own files.
  OwnFilesGuard impressoras_;
  PrinterPage paginaImpressora_;
  LabelViewer viewer_;
  bool stopped_ = false;
  // The session's end waits for the pass under way (FormQueryEndSession answered "not yet").
  bool fimDaSessaoRetido_ = false;
  // Touched only on the archive's worker: the index of every label kept.
  std::unique_ptr<LabelArchive> archive_;
  // Last: their threads end before the members they use go.
  WorkerThread catalogWorker_;
  WorkerThread passWorker_;
  // The archive's index, searches and reads, never on the window's thread nor the pass's.
  WorkerThread archiveWorker_;
  // The window "Etiqueta"'s pictures: a large label never holds the archive up.
  WorkerThread renderWorker_;
};

}  // namespace kalvero

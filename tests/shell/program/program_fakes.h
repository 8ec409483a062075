// Fakes of the shell's ports for the program layer. Like the monitor's fakes they write into one
// shared log, so a test sees the order of what the program asked of the shell.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "archive/label_archive.h"
#include "pickup/pickup.h"
#include "printers/target.h"
#include "program/label_window.h"
#include "program/program_ports.h"
#include "settings/settings.h"
#include "support/stop_wait.h"
#include "tests/doubles/dispatcher.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/ui_thread.h"
#include "tests/patience.h"

namespace kalvero::testing {

// The loop of the window's thread, which is the test's own thread: posted tasks wait, from any
// thread, until the test runs them.
using FakeLoop = FakeUiThread;

// Holds a thread (a dispatch, a printer list) until the test opens it.
class Gate {
 public:
  // On the held thread: tells the test it has arrived, then waits to be let through.
  void Pass() {
    std::unique_lock lock(mutex_);
    arrived_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  // On the held thread: tells the test it has arrived, then waits for `end` (a printer that
  // answers only the request to end), at most kPatience.
  void PassAtEnd(std::stop_token end) {
    {
      const std::lock_guard lock(mutex_);
      arrived_ = true;
      changed_.notify_all();
    }
    WaitUnlessStopped(kPatience, std::move(end));
  }
  // On the test's thread: false when nothing arrived within kPatience.
  bool WaitArrival() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return arrived_; });
  }
  void Open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool arrived_ = false;
  bool open_ = false;
};

class FakeWindow final : public MainWindowView {
 public:
  explicit FakeWindow(EventLog& log) : log_(log) {}
  void ShowStatusText(const std::string& text) override {
    status = text;
    log_.push_back("status " + text);
    if (onStatus) onStatus(text);
  }
  void RepaintNow() override {}
  void ShowVersionLine(const std::string& line) override {
    version = line;
    log_.push_back("version " + line);
  }
  void ShowMonitoredFolder(const std::string& text) override {
    folder = text;
    log_.push_back("folder " + text);
  }
  void ShowPrintTarget(const std::string& sentence) override {
    printTarget = sentence;
    log_.push_back("target " + sentence);
  }
  void ShowPrinterChoices(const std::vector<std::string>& descriptions) override {
    choices = descriptions;
    log_.push_back("list of " + std::to_string(descriptions.size()));
  }
  void ShowPorta(const std::string& text) override {
    porta = text;
    log_.push_back("field " + text);
  }
  std::string PortaTyped() override { return porta; }
  void ShowPortaMessage(const std::string& text, bool problem) override {
    portaMessage = text;
    portaProblem = problem;
    log_.push_back((problem ? "problem " : "message ") + text);
  }
  void ShowInFront() override {
    visible = true;
    log_.push_back("window shown");
  }
  void HideWindow() override {
    visible = false;
    log_.push_back("window hidden");
  }
  void ShowHistory(const std::vector<HistoryRow>& rows) override {
    history = rows;
    log_.push_back("history " + std::to_string(rows.size()));
  }
  void ShowReprintable(const std::vector<ReprintableLabel>& labels) override {
    reprintable = labels;
    log_.push_back("reprintable " + std::to_string(labels.size()));
  }
  std::optional<std::size_t> SelectedReprintable() override { return selected; }
  void ShowHistoryPage() override { log_.push_back("history page"); }
  void HoldSessionEnd(const std::string& reason) override {
    sessionHeld = reason;
    log_.push_back("session held: " + reason);
  }
  void ReleaseSessionEnd() override {
    sessionHeld.reset();
    log_.push_back("session released");
  }
  std::string status = "DORMINDO";
  // Runs after each status text is shown; may throw, as a window that cannot paint would.
  std::function<void(const std::string&)> onStatus;
  std::string version = "VERSÃO:";
  std::string folder;
  // Label1 and the page "Impressora": the list, the field (what the user typed, too) and the
  // message line.
  std::string printTarget = "A impressão será feita pela porta LPT1 (desenho)";
  std::vector<std::string> choices;
  std::string porta;
  std::string portaMessage;
  bool portaProblem = false;
  bool visible = false;
  std::vector<HistoryRow> history;
  std::vector<ReprintableLabel> reprintable;
  std::optional<std::size_t> selected;
  // The reason the session's end is held with, while it is.
  std::optional<std::string> sessionHeld;

 private:
  EventLog& log_;
};

class FakeTray final : public TrayView {
 public:
  explicit FakeTray(EventLog& log) : log_(log) {}
  void ShowIcon(bool on) override {
    if (failOnShow && on) throw std::runtime_error("Sem área de notificação");
    visible = on;
    log_.push_back(on ? "icon on" : "icon off");
  }
  void EnableMenu(bool on) override {
    menuEnabled = on;
    log_.push_back(on ? "menu on" : "menu off");
  }
  void ShowNotice(const std::string& title, const std::string& text) override {
    notices.push_back(title + ": " + text);
    log_.push_back("notice " + title);
  }
  std::vector<std::string> notices;
  bool visible = false;
  bool menuEnabled = false;
  bool failOnShow = false;

 private:
  EventLog& log_;
};

class FakeDialogs final : public ProgramDialogs {
 public:
  explicit FakeDialogs(EventLog& log) : log_(log) {}
  void ShowWarning(const std::string& text) override {
    warnings.push_back(text);
    log_.push_back("warning " + text);
    if (duringWarning) duringWarning();
  }
  void ShowSecondCopyWarning(const std::string& text) override {
    warnings.push_back(text);
    log_.push_back("second copy warning " + text);
    if (duringWarning) duringWarning();
  }
  void ShowError(const std::string& message) override {
    errors.push_back(message);
    log_.push_back("error " + message);
  }
  std::optional<std::string> ChooseFolder(const FolderRequest& request) override {
    requests.push_back(request);
    log_.push_back("browser");
    return answer;
  }
  bool Confirm(const std::string& question) override {
    questions.push_back(question);
    log_.push_back("question");
    if (duringQuestion) duringQuestion();
    return confirm;
  }
  std::vector<std::string> questions;
  bool confirm = true;
  std::function<void()> duringQuestion;
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<FolderRequest> requests;
  std::optional<std::string> answer;
  std::function<void()> duringWarning;

 private:
  EventLog& log_;
};

class FakeInstance final : public InstanceCheck {
 public:
  explicit FakeInstance(EventLog& log) : log_(log) {}
  bool JaEstaEmExecucao() override {
    log_.push_back("guard");
    if (check) return check();
    return anotherCopyRuns;
  }
  bool anotherCopyRuns = false;
  std::function<bool()> check;

 private:
  EventLog& log_;
};

// The message of a settings file that cannot be written, as the real store words it.
inline constexpr std::string_view kSettingsWriteFailure =
    "Não foi possível gravar as configurações em C:\\kalvero\\kalveroMonitorArgox.ini: verifique "
    "se a pasta existe e se você tem permissão para gravar nela.";

class FakeSettings final : public SettingsStore {
 public:
  explicit FakeSettings(EventLog& log) : log_(log) {}
  std::string LerPastaMonitorada() override { return stored; }
  void GravarPastaMonitorada(const std::string& folder) override {
    log_.push_back("saved " + folder);
    if (failWrite) throw SettingsError(std::string(kSettingsWriteFailure));
    stored = folder;
  }
  std::filesystem::path SettingsFolder() override {
    // Never the current folder: a test that gives none has no place for the record.
    if (folder.empty()) throw std::runtime_error("GetModuleFileNameW");
    return folder;
  }
  std::filesystem::path SettingsFile() override {
    return SettingsFolder() / "kalveroMonitorArgox.ini";
  }
  std::string LerPorta() override { return storedPorta; }
  void GravarPorta(const std::string& porta) override {
    log_.push_back("saved Porta " + porta);
    if (failWrite) throw SettingsError(std::string(kSettingsWriteFailure));
    storedPorta = porta;
  }
  ArchiveLimits LerLimitesDoArquivo() override { return archiveLimits; }
  std::string stored;
  std::string storedPorta;
  ArchiveLimits archiveLimits;
  bool failWrite = false;
  std::filesystem::path folder;

 private:
  EventLog& log_;
};

// The labels' archive's index, in memory: what the program adds and asks, over the real kept
// contents (the program's LabelStore writes them into the archive's folder). Its search is a
// plain one: every word of the text inside the entry's first text, the outcome, the day.
// Touched by the archive's worker and by the test once the program is at rest.
class FakeArchive final : public LabelArchive {
 public:
  explicit FakeArchive(std::filesystem::path folder) : store_(std::move(folder)) {}

  std::optional<std::int64_t> Add(const LogEntry& record, std::optional<std::int64_t> reprintOf,
                                  ArchiveFailure& failure) noexcept override {
    const std::lock_guard lock(mutex_);
    added.push_back({record, reprintOf});
    if (!failAdd.empty()) {
      failure.text = failAdd;
      return std::nullopt;
    }
    ArchivedEntry entry;
    entry.id = ++lastId_;
    entry.record = record;
    entry.reprintOf = reprintOf;
    if (const auto first = firstTexts.find(record.label); first != firstTexts.end()) {
      entry.firstText = first->second;
    }
    entries.insert(entries.begin(), entry);
    return entry.id;
  }
  std::vector<ArchivedEntry> Search(const ArchiveQuery& query) noexcept override {
    const std::lock_guard lock(mutex_);
    queries.push_back(query);
    std::vector<ArchivedEntry> found;
    for (const ArchivedEntry& entry : entries) {
      if (query.olderThan && entry.id >= *query.olderThan) continue;
      if (query.outcome && entry.record.outcome != *query.outcome) continue;
      const auto day = [](const LocalTime& t) { return std::tuple(t.year, t.month, t.day); };
      if (query.from && day(entry.record.time) < day(*query.from)) continue;
      if (query.to && day(entry.record.time) > day(*query.to)) continue;
      bool all = true;
      std::istringstream words(query.text);
      for (std::string word; words >> word;)
        all = all && entry.firstText.find(word) != std::string::npos;
      if (!all) continue;
      found.push_back(entry);
      if (found.size() == query.limit) break;
    }
    return found;
  }
  std::optional<ArchivedEntry> Entry(std::int64_t id) noexcept override {
    const std::lock_guard lock(mutex_);
    for (const ArchivedEntry& entry : entries) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
  std::optional<ArchivedEntry> Next(std::int64_t, const ArchiveQuery&, bool) noexcept override {
    return std::nullopt;
  }
  std::optional<std::string> LabelBytes(const LabelId& id) noexcept override {
    return store_.Read(id);
  }
  void Prune(const LocalTime&) noexcept override {}

  struct Added {
    LogEntry record;
    std::optional<std::int64_t> reprintOf;
  };
  std::vector<Added> added;
  std::vector<ArchivedEntry> entries;  // newest first
  std::vector<ArchiveQuery> queries;
  // The first text the index would extract for a label's name.
  std::map<LabelId, std::string> firstTexts;
  // Every Add fails with this text (none when empty).
  std::string failAdd;

 private:
  std::mutex mutex_;
  LabelStore store_;
  std::int64_t lastId_ = 0;
};

// The window "Etiqueta": what it was last told, and the file its chooser answers with.
class FakeLabelWindow final : public LabelWindowView {
 public:
  explicit FakeLabelWindow(EventLog& log) : log_(log) {}
  void ShowLabelWindow() override {
    visible = true;
    log_.push_back("label window shown");
  }
  void ShowSearch(const std::string& text, std::size_t outcomeChoice,
                  const std::string& day) override {
    search = {text, outcomeChoice, day};
  }
  void ShowFound(const std::vector<FoundRow>& rows, std::optional<std::size_t> chosen) override {
    found = rows;
    foundChosen = chosen;
  }
  void ShowSearchMessage(const std::string& text, bool problem) override {
    searchMessage = text;
    searchProblem = problem;
  }
  void ShowEntry(const LabelWindowEntry& shown) override {
    entry = shown;
    log_.push_back("label entry " + shown.title);
  }
  void ShowZoom(double shownScale, const std::string& text) override {
    scale = shownScale;
    zoomText = text;
  }
  std::optional<std::filesystem::path> ChooseImageFile(const std::string&,
                                                       const std::string& suggested) override {
    suggestedFile = suggested;
    return imageFile;
  }
  void HideLabelWindow() override {
    visible = false;
    log_.push_back("label window hidden");
  }
  bool visible = false;
  LabelSearch search;
  std::vector<FoundRow> found;
  std::optional<std::size_t> foundChosen;
  std::string searchMessage;
  bool searchProblem = false;
  LabelWindowEntry entry;
  double scale = 0;
  std::string zoomText;
  std::string suggestedFile;
  std::optional<std::filesystem::path> imageFile;

 private:
  EventLog& log_;
};

class FakeFileManager final : public FileManager {
 public:
  void OpenFolder(const std::string& folder) override { opened.push_back(folder); }
  std::vector<std::string> opened;
};

class FakeExecutable final : public ExecutableFacts {
 public:
  std::optional<VersionTime> LastWriteTime() override {
    if (fail) throw std::runtime_error("GetModuleFileNameW");
    return time;
  }
  std::string DateSeparatorSetting() override { return dateSeparator; }
  std::string TimeSeparatorSetting() override { return timeSeparator; }
  std::optional<VersionTime> time = VersionTime{2024, 3, 5, 7, 8};
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  bool fail = false;
};

class FakeFolderWatch final : public FolderWatch {
 public:
  explicit FakeFolderWatch(EventLog& log) : log_(log) {}
  void Watch(const std::filesystem::path& folder) override {
    watched.push_back(folder);
    log_.push_back("watch " + folder.string());
  }
  std::vector<std::filesystem::path> watched;

 private:
  EventLog& log_;
};

class FakeOneShotTimer final : public OneShotTimer {
 public:
  explicit FakeOneShotTimer(EventLog& log) : log_(log) {}
  void Start(std::chrono::milliseconds) override {
    armed = true;
    log_.push_back("pick-up timer set");
  }
  void Cancel() override { armed = false; }
  bool armed = false;

 private:
  EventLog& log_;
};

// The printers of a system that reads "Porta" the Windows way (ParsePorta), whose dispatchers all
// stand for one fake printer (the fields inherited from FakePrinter: how it answers, what it was
// given). Every dispatcher it makes writes into the shared log under its "Porta" ("made LPT1:",
// "dispatch to LPT1:", "dropped LPT1:"), so a test sees which printer took a label and when one
// was replaced; one for a "Porta" that names no printer refuses every label with the reason.
class FakePrinters final : public Printers, public FakePrinter {
 public:
  explicit FakePrinters(EventLog& log) : log_(log) {}

  std::string DefaultTarget() override { return std::string(kDefaultPorta); }
  PortaMeaning Meaning(const std::string& porta) override {
    if (FileOf(porta))
      return {{}, "A impressão será feita no arquivo " + porta.substr(kFilePorta.size()) + "."};
    const ParsedPorta parsed = ParsePorta(porta);
    if (!parsed.target) return {parsed.error, {}};
    return {{}, PrintTargetSentence(*parsed.target)};
  }
  std::unique_ptr<Dispatcher> MakeDispatcher(const std::string& porta) override {
    log_.push_back("made " + porta);
    std::optional<DispatchResult> refused;
    if (const std::string error = Meaning(porta).error; !error.empty()) {
      refused = DispatchResult{DispatchOutcome::Refused, error};
    }
    return std::make_unique<FakeDispatcher>(*this, log_, porta, std::move(refused));
  }
  // "file:PATH" stands for a printer reached through a file, as a device file is on Linux.
  std::optional<std::filesystem::path> FileOf(const std::string& porta) override {
    if (!porta.starts_with(kFilePorta)) return std::nullopt;
    return PathFromText(porta.substr(kFilePorta.size()));
  }
  static constexpr std::string_view kFilePorta = "file:";
  std::vector<PrinterChoice> Available() override {
    log_.push_back("catalog");
    if (duringCatalog) duringCatalog();
    return present;
  }

  std::vector<PrinterChoice> present;
  // Runs on the catalog's thread while the list is asked for.
  std::function<void()> duringCatalog;

 private:
  EventLog& log_;
};

}  // namespace kalvero::testing

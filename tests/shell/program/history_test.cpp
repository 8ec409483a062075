// The program layer's record, notices, instant pick-up and "Imprimir de novo", with fakes of the
// shell: what a pass writes into the record beside the settings file, what the page and the tray
// are told, how passes asked for from several sides follow each other, and putting a kept label
// back for printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "archive/sha256.h"
#include "history/label_log.h"
#include "monitor/label_job.h"
#include "program_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ReadFile;
using testing::WriteFile;

constexpr char kLabel[] = "^XA^FDkalvero^FS^XZ";
// The name the archive keeps kLabel under, which its record line carries.
std::string KeptName() {
  return Sha256Hex(kLabel).value();
}

class HistoryTest : public testing::ProgramTest {
 protected:
  HistoryTest() {
    fs::create_directories(labels);
    fs::create_directories(settingsFolder);
    settings.folder = settingsFolder;
    settings.stored = Folder(labels);
  }

  void PutLabel(const std::string& bytes = kLabel) {
    WriteFile(labels / std::string(kLabelFileName), bytes);
  }
  std::vector<LogEntry> Record() const { return LabelLog(logFile).ReadLatest(); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::ifstream in(logFile, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path labels = temp.path() / "Etiquetas";
  fs::path settingsFolder = temp.path() / "programa";
  fs::path logFile = settingsFolder / std::string(kLogFileName);
};

using RecordTest = HistoryTest;

TEST_F(RecordTest, EachOutcomeIsRecordedBesideTheSettingsWithTheTargetSizeAndReason) {
  struct Case {
    const char* name;
    DispatchOutcome outcome;
    std::string reason;
    std::string line;
    std::vector<std::string> notices;
  };
  const Case cases[] = {
      {"printed",
       DispatchOutcome::Printed,
       "",
       "2026-12-15 10:31:02\timpressa\tLPT1:\t19\tenviada à impressora\t" + KeptName(),
       {}},
      {"failed",
       DispatchOutcome::Failed,
       "cmd.exe terminou com código 1",
       "2026-12-15 10:31:02\terro\tLPT1:\t19\tcmd.exe terminou com código 1\t" + KeptName(),
       {"Etiqueta não impressa: Etiqueta \"kalvero\" não impressa: cmd.exe terminou com código 1"}},
      {"not started",
       DispatchOutcome::NotStarted,
       "o cmd.exe não pôde ser iniciado",
       "2026-12-15 10:31:02\terro\tLPT1:\t19\to cmd.exe não pôde ser iniciado\t" + KeptName(),
       {"Etiqueta não impressa: Etiqueta \"kalvero\" não impressa: o cmd.exe não pôde ser "
        "iniciado"}},
      {"refused",
       DispatchOutcome::Refused,
       "o caminho da pasta tem %",
       "2026-12-15 10:31:02\trecusada\tLPT1:\t19\to caminho da pasta tem %\t" + KeptName(),
       {"Etiqueta não impressa: Etiqueta \"kalvero\" não impressa: o caminho da pasta tem %"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    tray.notices.clear();
    fs::remove(logFile);
    Prog().FormCreate();
    Prog().TornarJanelaPrincipal();
    printers.outcome = c.outcome;
    printers.reason = c.reason;
    PutLabel();

    Tick();

    EXPECT_EQ(Lines(), std::vector<std::string>{c.line});
    ASSERT_EQ(window.history.size(), 1u);
    EXPECT_EQ(window.history[0].time, "15/12/2026 10:31:02");
    EXPECT_EQ(window.history[0].size, "19");
    EXPECT_EQ(tray.notices, c.notices);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordTest, EachLabelIsRecordedUnderThePrinterItWentTo) {
  // A choice stored while a label is being sent takes over after that pass: the label's record
  // must still name the printer that took it, not the one just chosen.
  settings.storedPorta = " LPT2: ";
  Prog().FormCreate();
  Settle();
  PutLabel("primeira");
  testing::Gate dispatching;
  printers.duringDispatch = [&] { dispatching.Pass(); };
  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  window.porta = "127.0.0.1:9100";
  Prog().btnGravarPortaClick();
  dispatching.Open();
  Settle();
  PutLabel("segunda");
  Tick();

  EXPECT_EQ(printers.sentTo, (std::vector<std::string>{" LPT2: ", "127.0.0.1:9100"}));
  const std::vector<LogEntry> record = Record();
  ASSERT_EQ(record.size(), 2u);
  // Newest first.
  EXPECT_EQ(record[0].target, "127.0.0.1:9100");
  EXPECT_EQ(record[1].target, "LPT2:");
  // The page says the same.
  ASSERT_EQ(window.history.size(), 2u);
  EXPECT_EQ(window.history[0].printer, "127.0.0.1:9100");
  EXPECT_EQ(window.history[1].printer, "LPT2:");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordTest, TheHistoryShowsTheNewestFirstAndKeepsTwoHundred) {
  Prog().FormCreate();
  printers.reason = "primeira";
  PutLabel();
  Tick();
  printers.outcome = DispatchOutcome::Failed;
  printers.reason = "segunda";
  PutLabel();
  Tick();

  ASSERT_EQ(window.history.size(), 2u);
  EXPECT_EQ(window.history[0],
            (HistoryRow{"15/12/2026 10:31:02", "erro", "LPT1:", "19", "segunda"}));
  EXPECT_EQ(window.history[1].reason, "primeira");

  printers.outcome = DispatchOutcome::Printed;
  for (int i = 0; i < 210; ++i) {
    PutLabel();
    Tick();
  }
  EXPECT_EQ(window.history.size(), kHistoryEntries);
  EXPECT_EQ(Prog().History().size(), kHistoryEntries);
  EXPECT_EQ(Lines().size(), 212u) << "the record keeps every pass";
}

TEST_F(RecordTest, TheHistoryIsReadBackAtStartNewestFirst) {
  LabelLog before(logFile);
  for (int i = 0; i < 250; ++i) {
    before.Append({{2026, 12, 14, 9, 0, i % 60},
                   LogOutcome::Printed,
                   "LPT1:",
                   100u + i,
                   "anterior " + std::to_string(i)});
  }
  // A line cut short by a crash and some junk are skipped.
  std::ofstream(logFile, std::ios::binary | std::ios::app) << "\x01\xff junk\n2026-12-14 09:0";

  Prog().FormCreate();

  ASSERT_EQ(window.history.size(), kHistoryEntries);
  EXPECT_EQ(window.history.front().reason, "anterior 249");
  EXPECT_EQ(window.history.back().reason, "anterior 50");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordTest, ARecordThatCannotBeWrittenNeverStopsPrinting) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    bool told;  // a record that exists but cannot be written is a problem on the page
    // The archive beside it neither: its problem too.
    bool archiveTold = false;
  };
  const Case cases[] = {
      // A file stands where the settings folder would be made: no record can be written there.
      {"a file in the folder's place",
       [&] {
         settings.folder = temp.path() / "um-arquivo";
         WriteFile(settings.folder, "not a folder");
       },
       true, true},
      // Something else holds the record's name.
      {"a folder at the record's name", [&] { fs::create_directories(logFile); }, true},
      // The executable's place is unknown.
      {"no settings folder", [&] { settings.folder.clear(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    c.breakIt();
    Prog().FormCreate();
    PutLabel();

    Tick();

    EXPECT_EQ(printers.sent.back(), kLabel);
    EXPECT_TRUE(fs::exists(labels / "Impressos" / std::string(kLabelFileName)));
    ASSERT_EQ(window.history.size(), 1u + c.told + c.archiveTold);
    EXPECT_EQ(window.history.back().outcome, "impressa")
        << "this run's passes are shown all the same";
    EXPECT_TRUE(dialogs.errors.empty());
    std::error_code ignored;
    fs::remove_all(logFile, ignored);
    settings.folder = settingsFolder;
  }
}

TEST_F(RecordTest, ARecordThatCannotBeWrittenIsToldOnceOnThePageAndInTheBalloon) {
  const fs::path theirs = temp.path() / "deles.log";
  const struct {
    const char* what;
    std::function<std::error_code()> breakIt;
    std::string cause;
  } cases[] = {
      {"a folder at its name",
       [&] {
         fs::create_directories(logFile);
         return std::error_code();
       },
       "há uma pasta com esse nome"},
      {"a link to another file at its name",
       [&] {
         testing::WriteFile(theirs, "");
         std::error_code error;
         fs::create_symlink(theirs, logFile, error);
         return error;
       },
       "é um atalho (link) para outro arquivo e não foi usado"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Wine makes no symbolic links.
    if (c.breakIt()) continue;
    program.reset();
    tray.notices.clear();
    Prog().FormCreate();
    for (int i = 0; i < 3; ++i) {
      PutLabel();
      Tick();
    }

    const std::string problem =
        "não foi possível gravar o histórico em " + TextFromPath(logFile) + ": " + c.cause;
    EXPECT_EQ(tray.notices, std::vector<std::string>{"Histórico não gravado: " + problem});
    ASSERT_EQ(window.history.size(), 4u);
    EXPECT_EQ(window.history[2], (HistoryRow{"15/12/2026 10:31:02", "problema", "", "", problem}));
    for (const std::size_t printed : {0u, 1u, 3u})
      EXPECT_EQ(window.history[printed].outcome, "impressa");
    if (fs::exists(theirs)) {
      EXPECT_EQ(testing::ReadFile(theirs), "");
    }

    // The operator moves it away: the record takes the next pass and says it is resolved.
    fs::remove_all(logFile);
    PutLabel();
    Tick();
    const std::vector<LogEntry> record = Record();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0], (LogEntry{now, LogOutcome::ProblemEnded, "", std::nullopt, problem}));
    EXPECT_EQ(record[1].outcome, LogOutcome::Printed);
    EXPECT_EQ(tray.notices.size(), 1u);
    EXPECT_TRUE(dialogs.errors.empty());
    fs::remove_all(logFile);
  }
}

TEST_F(RecordTest, AMissingFolderIsRecordedAndToldOnceAndItsEndOnce) {
  fs::remove_all(labels);
  Prog().FormCreate();
  for (int i = 0; i < 5; ++i) Tick();
  fs::create_directories(labels);
  for (int i = 0; i < 3; ++i) Tick();

  const std::string reason = "a pasta monitorada não existe: " + Folder(labels);
  const std::vector<LogEntry> expected{
      {now, LogOutcome::ProblemEnded, "", std::nullopt, reason},
      {now, LogOutcome::ProblemStarted, "", std::nullopt, reason},
  };
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ(tray.notices, std::vector<std::string>{"Monitoramento parado: a pasta monitorada não "
                                                   "existe: " +
                                                   Folder(labels)});
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordTest, ARefusedSecondCopyNeverWritesTheRecord) {
  instance.anotherCopyRuns = true;
  // Ticks run inside its warning, with no folder loaded: each meets "no folder".
  dialogs.duringWarning = [&] {
    Tick();
    Tick();
  };

  Prog().Start();
  Tick();

  EXPECT_FALSE(fs::exists(logFile));
  EXPECT_TRUE(tray.notices.empty());
  EXPECT_TRUE(window.history.empty());
}

TEST_F(RecordTest, ALabelAKilledRunLeftIsRecordedAtStartUp) {
  fs::create_directories(labels / "Impressos");
  ClaimOwner killed = SystemProcessTable().Self();
  ++killed.start;
  WriteFile(labels / "Impressos" / PathFromText(ClaimName(killed, 0, kLabelFileName)), "meia");

  Prog().FormCreate();
  Settle();

  ASSERT_EQ(Record().size(), 1u);
  EXPECT_EQ(Record()[0].outcome, LogOutcome::Failed);
  EXPECT_EQ(Record()[0].target, "LPT1:");
  EXPECT_EQ(Record()[0].size, 4u);
  EXPECT_EQ(tray.notices.size(), 1u);
}

TEST_F(RecordTest, WhatHoldsThePrinterUpIsToldWhileTheLabelWaits) {
  Prog().FormCreate();
  printers.printerNotice = "a impressora \"Argox\" está sem papel";
  PutLabel();

  Tick();

  EXPECT_EQ(tray.notices,
            std::vector<std::string>{
                "Etiqueta aguardando a impressora: a impressora \"Argox\" está sem papel"});
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(RecordTest, ClickingTheNoticeShowsTheHistoryPageOnceTheWindowIsMain) {
  Prog().FormCreate();
  Mark();
  Prog().NoticeClicked();
  EXPECT_EQ(log, EventLog{}) << "the window was touched too early";

  Prog().TornarJanelaPrincipal();
  Prog().NoticeClicked();
  EXPECT_EQ(log, (EventLog{"history page", "window shown"}));
}

// Instant pick-up through the program: the watch follows the folder, and every pass goes through
// one coordinator.
class PickupTest : public HistoryTest {
 protected:
  PickupTest() {
    folderWatch = &watch;
    pickupTimer = &oneShot;
  }
  // The one-shot timer fires, as the shell's event loop would make it, and its pass runs.
  void Fire() {
    if (!oneShot.armed) return;
    oneShot.armed = false;
    Prog().PickupDue();
    Settle();
  }

  testing::FakeFolderWatch watch{log};
  testing::FakeOneShotTimer oneShot{log};
};

TEST_F(PickupTest, TheWatchFollowsTheMonitoredFolder) {
  const fs::path other = temp.path() / "Outra";
  fs::create_directories(other);
  dialogs.answer = TextFromPath(other);

  Prog().FormCreate();
  Prog().spPastaMonitorArgoxClick();

  EXPECT_EQ(watch.watched,
            (std::vector<fs::path>{PathFromText(Folder(labels)), PathFromText(Folder(other))}));
}

TEST_F(PickupTest, ARefusedCopyWatchesNothing) {
  instance.anotherCopyRuns = true;
  Prog().Start();
  EXPECT_TRUE(watch.watched.empty());
}

TEST_F(PickupTest, AChangePrintsTheLabelWithoutATick) {
  Prog().FormCreate();
  PutLabel();

  Prog().LabelChanged();
  Prog().LabelChanged();
  Settle();
  EXPECT_TRUE(printers.sent.empty()) << "the pass waits for the pick-up delay";
  Fire();

  EXPECT_EQ(printers.sent, std::vector<std::string>{kLabel});
  EXPECT_EQ(window.status, "Dormindo");
  EXPECT_TRUE(timer.enabled);
  EXPECT_FALSE(oneShot.armed) << "a burst of changes asks for one pass";
}

TEST_F(PickupTest, APassAskedForDuringAPassFollowsItAndNeverEndsItEarly) {
  Prog().FormCreate();
  Settle();
  PutLabel();
  testing::Gate dispatching;
  printers.duringDispatch = [&] {
    log.push_back("inside");
    dispatching.Pass();
  };
  Mark();

  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  // While the printer holds the pass: a change, a due pick-up and a tick arrive, and the next
  // label is written.
  Prog().LabelChanged();
  Prog().PickupDue();
  Prog().TimerMonitorArgoxTimer();
  PutLabel("segunda");
  dispatching.Open();
  Settle();

  // Between the dispatch and the pass's own end nothing switched the timer on or showed
  // "Dormindo".
  const auto inside = std::find(log.begin(), log.end(), "inside");
  ASSERT_NE(inside, log.end());
  const auto end = std::find(inside, log.end(), "timer on");
  ASSERT_NE(end, log.end());
  EXPECT_EQ(std::find(inside, end, "status Dormindo"), end);
  EXPECT_EQ(std::count(log.begin(), log.end(), "timer on"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "inside"), 1) << "no pass beside the first";
  EXPECT_EQ(printers.sent.size(), 1u);

  // The change during the pass asks for one more pass, right after it.
  ASSERT_TRUE(oneShot.armed);
  Fire();
  EXPECT_EQ(printers.sent, (std::vector<std::string>{kLabel, "segunda"}));
}

// "Imprimir de novo": which labels are offered, the question, the refusal while a label waits.
class ReprintTest : public PickupTest {
 protected:
  ReprintTest() {
    fs::create_directories(labels / "Erro");
    WriteFile(labels / "Erro" / std::string(kLabelFileName), "falhou");
  }
  fs::path Kept() const { return labels / "Erro" / std::string(kLabelFileName); }
  fs::path Usual() const { return labels / std::string(kLabelFileName); }
};

TEST_F(ReprintTest, TheKeptLabelsAreOfferedAndFollowWhatThePassesDo) {
  Prog().FormCreate();
  ASSERT_EQ(window.reprintable.size(), 1u);
  EXPECT_EQ(window.reprintable[0].name,
            std::string("Erro") + kPathSeparator + std::string(kLabelFileName));

  PutLabel();
  Tick();
  EXPECT_EQ(window.reprintable.size(), 2u) << "the printed label joined the list";

  Mark();
  Tick();
  EXPECT_EQ(std::count(log.begin(), log.end(), "reprintable 2"), 0)
      << "an unchanged list is not drawn again: the user's selection holds";
}

TEST_F(ReprintTest, AConfirmedLabelGoesBackAndTheNextPassPrintsIt) {
  Prog().FormCreate();
  window.selected = 0;

  Prog().btnImprimirDeNovoClick();

  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_NE(
      dialogs.questions[0].find(std::string("Erro") + kPathSeparator + std::string(kLabelFileName)),
      std::string::npos);
  EXPECT_EQ(ReadFile(Usual()), "falhou");
  EXPECT_FALSE(fs::exists(Kept()));
  EXPECT_TRUE(window.reprintable.empty());
  Fire();
  EXPECT_EQ(printers.sent, std::vector<std::string>{"falhou"});
  EXPECT_TRUE(dialogs.warnings.empty());
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(ReprintTest, NothingIsMovedWithoutAYesOrWhileALabelWaits) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::size_t questions;
    std::vector<std::string> warnings;
    std::string waiting;  // what the usual name holds afterwards; empty: nothing
  };
  const Case cases[] = {
      {"answered no", [&] { dialogs.confirm = false; }, 1, {}, ""},
      {"nothing selected", [&] { window.selected.reset(); }, 0, {kReprintNoneChosen}, ""},
      {"a label waits", [&] { PutLabel("nova"); }, 0, {kReprintLabelWaiting}, "nova"},
      // Another program writes a label while the question is open: it must not be replaced.
      {"a label came during the question",
       [&] { dialogs.duringQuestion = [&] { PutLabel("nova"); }; },
       1,
       {kReprintLabelWaiting},
       "nova"},
      {"the folder is gone",
       [&] { fs::rename(labels, temp.path() / "movida"); },
       0,
       {kReprintNoFolder},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    dialogs.confirm = true;
    dialogs.duringQuestion = {};
    dialogs.questions.clear();
    dialogs.warnings.clear();
    Prog().FormCreate();
    window.selected = 0;
    c.arrange();

    Prog().btnImprimirDeNovoClick();

    EXPECT_EQ(dialogs.questions.size(), c.questions);
    EXPECT_EQ(dialogs.warnings, c.warnings);
    if (c.waiting.empty()) {
      EXPECT_FALSE(fs::exists(Usual()));
    } else {
      EXPECT_EQ(ReadFile(Usual()), c.waiting);
    }
    EXPECT_TRUE(printers.sent.empty());
    // Put back as it was for the next case.
    std::error_code ignored;
    fs::remove(Usual(), ignored);
    if (!fs::exists(labels)) fs::rename(temp.path() / "movida", labels);
    EXPECT_EQ(ReadFile(Kept()), "falhou") << "the kept label stays where it was";
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

}  // namespace
}  // namespace kalvero

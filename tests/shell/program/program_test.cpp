// The program layer with fakes of the shell: the start-up and its refused form, the monitored
// folder (loaded, chosen, stored, opened), the tray's commands and closing.
#include "program/program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/label_log.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "program_fixture.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ProgramTest;

const std::string kUnicodeFolderName = "Etiquetas ç ã 日本";

using StartUpTest = ProgramTest;

TEST_F(StartUpTest, TheMonitorTimerRunsFromTheProgramsBirth) {
  Prog();
  EXPECT_EQ(log, EventLog{"timer on"});
}

TEST_F(StartUpTest, ATimerThatCannotBeHadReachesTheErrorBox) {
  timer.failOnEnable = true;
  Prog();
  EXPECT_EQ(dialogs.errors, std::vector<std::string>{"Not enough timers available"});
}

TEST_F(StartUpTest, FormCreateRunsItsStepsInOrder) {
  settings.stored = "C:\\Etiquetas\\";
  Prog();
  Mark();

  Prog().FormCreate();

  const EventLog expected{
      "guard",
      "version Versão: 05/03/2024 07:08",
      // The history read back (no record here).
      "history 0",
      "folder C:\\Etiquetas\\",
      // No "Porta": the first parallel port, as always.
      "made ",
      "target A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou "
      "compatível.",
      "timer on",
      // Not yet the main window: the hide request of start-up does nothing.
      "icon on",
      "menu on",
  };
  EXPECT_EQ(log, expected);
  // The status comes from the pass's worker, which holds it for its pause there.
  Settle();
  EXPECT_EQ(log.back(), "status Dormindo");
  EXPECT_EQ(Prog().PastaLeituraArquivo(), "C:\\Etiquetas\\");
  EXPECT_FALSE(loop.endRequested);
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_TRUE(dialogs.warnings.empty());
}

TEST_F(StartUpTest, ALabelAKilledRunLeftClaimedIsInErroBeforeTheFirstTick) {
  fs::create_directories(temp.path() / "Impressos");
  // This process with another start time: a run of the program that has ended.
  ClaimOwner killed = SystemProcessTable().Self();
  ++killed.start;
  testing::WriteFile(temp.path() / "Impressos" / PathFromText(ClaimName(killed, 0, kLabelFileName)),
                     "printing when killed");
  settings.stored = Folder(temp.path());

  Prog().FormCreate();
  Settle();

  EXPECT_EQ(testing::ReadFile(temp.path() / "Erro" / PathFromText(kLabelFileName)),
            "printing when killed");
  EXPECT_TRUE(fs::is_empty(temp.path() / "Impressos"));
}

TEST_F(StartUpTest, StartRunsTheCreationHandlerThenMakesTheWindowMainAndShowsTheIcon) {
  Prog();
  Prog().Start();
  Mark();
  // From now on the window answers the tray and "Minimizar".
  Prog().SobreokalveroAssistente1Click();
  Prog().btnMinimizarClick();
  EXPECT_EQ(log, (EventLog{"window shown", "window hidden", "icon on", "menu on"}));
}

TEST_F(StartUpTest, ASecondCopyWarnsAsksToEndAndChangesNothing) {
  instance.anotherCopyRuns = true;
  Prog();
  Mark();

  Prog().Start();

  // The end is asked for after the warning closed; the icon still comes with the start-up.
  EXPECT_EQ(log, (EventLog{"guard", "second copy warning O módulo Argox já está em execução.",
                           "end requested", "icon on"}));
  EXPECT_EQ(window.version, "VERSÃO:");
  EXPECT_EQ(window.status, "DORMINDO");
  EXPECT_EQ(window.folder, "");
  EXPECT_FALSE(window.visible);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(StartUpTest, TicksInsideTheSecondCopysWarningTouchNoLabel) {
  // A label where the stored folder points; the second copy never loads that folder.
  const fs::path labels = StoreFolderWithALabel();
  instance.anotherCopyRuns = true;
  dialogs.duringWarning = [&] { Prog().TimerMonitorArgoxTimer(); };

  Prog().Start();
  Settle();

  EXPECT_EQ(window.status, "Dormindo") << "no tick ran inside the warning";
  EXPECT_EQ(Prog().PastaLeituraArquivo(), "");
  EXPECT_TRUE(printers.sent.empty());
  EXPECT_TRUE(fs::exists(labels / std::string(kLabelFileName)));
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(StartUpTest, AnErrorInFormCreateIsShownAndStartUpGoesOn) {
  instance.check = []() -> bool { throw std::runtime_error("Falha simulada"); };
  Prog();
  Mark();

  Prog().Start();

  // The remaining steps of the handler were skipped; the icon came with the start-up.
  EXPECT_EQ(log, (EventLog{"guard", "error Falha simulada", "icon on"}));
  EXPECT_EQ(window.version, "VERSÃO:");
}

TEST_F(StartUpTest, AnIconThatCannotBeShownIsReportedAndTheProgramRuns) {
  tray.failOnShow = true;
  Prog().Start();
  // Once in the creation handler (which stops there) and once by the start-up itself.
  EXPECT_EQ(dialogs.errors,
            (std::vector<std::string>{"Sem área de notificação", "Sem área de notificação"}));
  EXPECT_FALSE(loop.endRequested);
}

TEST_F(StartUpTest, TheVersionLineIsNeverLeftEmpty) {
  struct Case {
    const char* name;
    std::optional<VersionTime> time;
    bool fail;
    std::string date, time_;
    std::string expected;
  };
  const Case cases[] = {
      {"the user's separators", VersionTime{2023, 12, 31, 23, 59}, false, "-", ".",
       "Versão: 31-12-2023 23.59"},
      {"a separator longer than one character", VersionTime{2024, 3, 5, 7, 8}, false, "--", "",
       "Versão: 05/03/2024 0708"},
      {"an unreadable time", std::nullopt, false, "/", ":", "Versão: indisponível"},
      {"no executable", VersionTime{2024, 3, 5, 7, 8}, true, "/", ":", "Versão: indisponível"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    executable.time = c.time;
    executable.fail = c.fail;
    executable.dateSeparator = c.date;
    executable.timeSeparator = c.time_;
    Prog().FormCreate();
    EXPECT_EQ(window.version, c.expected);
    EXPECT_TRUE(dialogs.errors.empty());
  }
}

using FolderTest = ProgramTest;

TEST_F(FolderTest, TheBrowserOpensWithTheInstructionAndOnlyAnExistingFolderPreselected) {
  const fs::path existing = temp.path() / PathFromText(kUnicodeFolderName);
  const fs::path deleted = temp.path() / "apagada";
  const fs::path file = temp.path() / "arquivo.txt";
  fs::create_directories(existing);
  testing::WriteFile(file, "x");
  struct Case {
    const char* name;
    std::string stored;
    std::string preselected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"deleted folder", Folder(deleted), ""},
      {"a file", TextFromPath(file), ""},
      {"existing folder", Folder(existing), Folder(existing)},
      {"existing folder without separator", TextFromPath(existing), TextFromPath(existing)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    dialogs.requests.clear();
    settings.stored = c.stored;
    Prog().FormCreate();

    Prog().spPastaMonitorArgoxClick();

    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].title, "Selecione a pasta de monitoramento");
    EXPECT_EQ(dialogs.requests[0].initialSelection, c.preselected);
  }
}

TEST_F(FolderTest, AConfirmedFolderIsShownWithItsSeparatorStoredAndUsedByTheNextPass) {
  const fs::path chosen = temp.path() / PathFromText(kUnicodeFolderName);
  fs::create_directories(chosen);
  testing::WriteFile(chosen / std::string(kLabelFileName), "^XA^XZ");
  dialogs.answer = TextFromPath(chosen);
  Prog().FormCreate();
  Mark();

  Prog().spPastaMonitorArgoxClick();

  EXPECT_EQ(log, (EventLog{"browser", "folder " + Folder(chosen), "saved " + Folder(chosen)}));
  EXPECT_EQ(Prog().PastaLeituraArquivo(), Folder(chosen));

  Tick();

  EXPECT_EQ(printers.sent, std::vector<std::string>{"^XA^XZ"});
  EXPECT_TRUE(fs::exists(chosen / std::string(kPrintedFolderName) / std::string(kLabelFileName)));
  EXPECT_EQ(window.status, "Dormindo");
  EXPECT_TRUE(timer.enabled);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FolderTest, ConfirmingTheFolderAlreadyShownStoresItAgain) {
  const fs::path chosen = temp.path() / "Etiquetas";
  fs::create_directories(chosen);
  settings.stored = Folder(chosen);
  dialogs.answer = Folder(chosen);
  Prog().FormCreate();
  Mark();

  Prog().spPastaMonitorArgoxClick();

  EXPECT_EQ(dialogs.requests.back().initialSelection, Folder(chosen));
  EXPECT_EQ(log, (EventLog{"browser", "folder " + Folder(chosen), "saved " + Folder(chosen)}));
}

TEST_F(FolderTest, ARootKeepsItsOneSeparator) {
  const std::string root(1, kPathSeparator);
  dialogs.answer = root;
  Prog().spPastaMonitorArgoxClick();
  EXPECT_EQ(Prog().PastaLeituraArquivo(), root);
  EXPECT_EQ(settings.stored, root);
}

TEST_F(FolderTest, CancellingChangesNothingAndStoresNothing) {
  settings.stored = "C:\\antes\\";
  Prog().FormCreate();
  Mark();

  Prog().spPastaMonitorArgoxClick();

  EXPECT_EQ(log, EventLog{"browser"});
  EXPECT_EQ(Prog().PastaLeituraArquivo(), "C:\\antes\\");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FolderTest, AFailedWriteReachesTheErrorBoxAndTheChoiceStaysInForce) {
  settings.failWrite = true;
  dialogs.answer = "C:\\nova";

  Prog().spPastaMonitorArgoxClick();

  EXPECT_EQ(Prog().PastaLeituraArquivo(), "C:\\nova" + std::string(1, kPathSeparator));
  EXPECT_EQ(window.folder, Prog().PastaLeituraArquivo());
  EXPECT_EQ(dialogs.errors, std::vector<std::string>{std::string(testing::kSettingsWriteFailure)});
}

TEST_F(FolderTest, OnlyAnExistingFolderIsHandedToTheFileManager) {
  const fs::path folder = temp.path() / PathFromText(kUnicodeFolderName);
  fs::create_directories(folder);
  const fs::path program = temp.path() / "programa.exe";
  testing::WriteFile(program, "MZ");
  struct Case {
    const char* name;
    std::string stored;
    bool opened;
  };
  const Case cases[] = {
      {"existing folder", Folder(folder), true},
      {"existing folder without separator", TextFromPath(folder), true},
      {"empty", "", false},
      {"missing folder", Folder(temp.path() / "sumiu"), false},
      {"a program", TextFromPath(program), false},
      {"a program with a separator", Folder(program), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    this->program.reset();
    fileManager.opened.clear();
    settings.stored = c.stored;
    Prog().FormCreate();

    Prog().btnAbrirPastaSelecionadaClick();

    if (c.opened) {
      EXPECT_EQ(fileManager.opened, std::vector<std::string>{c.stored});
    } else {
      EXPECT_TRUE(fileManager.opened.empty());
    }
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FolderTest, AnErrorOfAPassReachesTheErrorBoxAndTheMonitorGoesOn) {
  StoreFolderWithALabel();
  Prog().FormCreate();
  // Thrown on the pass's own thread (a dispatch's exception stays on the dispatch's thread and
  // fails its label instead).
  window.onStatus = [&](const std::string& text) {
    if (text != "Imprimindo") return;
    window.onStatus = nullptr;
    throw std::runtime_error("Falha na janela");
  };

  Tick();

  EXPECT_EQ(dialogs.errors, std::vector<std::string>{"Falha na janela"});
  EXPECT_EQ(window.status, "Dormindo");
  EXPECT_TRUE(timer.enabled);
}

using CommandTest = ProgramTest;

TEST_F(CommandTest, TheTrayAndMinimizarActOnTheWindowOnlyOnceItIsTheMainWindow) {
  Prog();
  Mark();
  Prog().SobreokalveroAssistente1Click();
  Prog().btnMinimizarClick();
  EXPECT_EQ(log, (EventLog{"icon on", "menu on"})) << "the window was touched too early";

  Prog().TornarJanelaPrincipal();
  Mark();
  Prog().SobreokalveroAssistente1Click();
  Prog().SobreokalveroAssistente1Click();
  Prog().btnMinimizarClick();
  EXPECT_EQ(log, (EventLog{"window shown", "window shown", "window hidden", "icon on", "menu on"}));
  EXPECT_FALSE(loop.endRequested);
}

TEST_F(CommandTest, OnlyTheRequestsToEndEndTheProgram) {
  struct Case {
    const char* name;
    void (*request)(Program&);
    EventLog expected;
  };
  const Case cases[] = {
      {"close box", [](Program& p) { p.FormClose(); }, {"end requested"}},
      {"Sair", [](Program& p) { p.Sair1Click(); }, {"end requested"}},
      {"session ends", [](Program& p) { p.FormEndSession(true); }, {"end requested"}},
      {"session goes on", [](Program& p) { p.FormEndSession(false); }, {}},
      {"window destroyed", [](Program& p) { p.FormDestroy(); }, {"icon off", "end requested"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prog();
    Mark();
    c.request(Prog());
    EXPECT_EQ(log, c.expected);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

// The shell's loop ends on the request, then stops the program: the pass under way ends with its
// label printed, filed and recorded, and its closing status shown.
TEST_F(CommandTest, ACloseRequestDuringATickTakesEffectAfterTheTick) {
  const fs::path labels = StoreFolderWithALabel();
  settings.folder = temp.path() / "programa";
  fs::create_directories(settings.folder);
  Prog().FormCreate();
  Settle();
  testing::Gate dispatching;
  // A printer that finishes once the program is asked to end (within its grace).
  printers.duringDispatch = [&] { dispatching.PassAtEnd(Prog().EndRequest()); };

  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  Prog().Sair1Click();
  EXPECT_TRUE(loop.endRequested);
  Prog().Stop();

  EXPECT_TRUE(Prog().Settled()) << "the worker was joined";
  EXPECT_TRUE(fs::exists(labels / std::string(kPrintedFolderName) / std::string(kLabelFileName)));
  const std::vector<LogEntry> record =
      LabelLog(settings.folder / std::string(kLogFileName)).ReadLatest();
  ASSERT_EQ(record.size(), 1u) << "the last label's record is written";
  EXPECT_EQ(record[0].outcome, LogOutcome::Printed);
  EXPECT_EQ(window.status, "Dormindo");
  EXPECT_TRUE(timer.enabled);
  EXPECT_TRUE(dialogs.errors.empty());
}

// The session asks to end (logout, shutdown, an installer): between passes the program agrees.
// During a pass the question only holds the session while the label is printed and filed; the
// program goes on until the session's end is told, and after a session that went on after all
// (another program refused, the user cancelled) the next label is printed.
TEST_F(CommandTest, TheSessionsQuestionOnlyHoldsTheSession) {
  const std::string held = std::string("session held: ") + kMotivoEsperaFimDaSessao;
  // What the session and the loop were told, among what the pass showed meanwhile.
  const auto sessionEvents = [&] {
    EventLog seen;
    for (const std::string& event : log) {
      if (event.rfind("session", 0) == 0 || event == "end requested") seen.push_back(event);
    }
    return seen;
  };
  const struct {
    const char* name;
    // The pass files its label before the session's end is told.
    bool labelFiledFirst;
    bool ending;
    EventLog afterQuestion;
    EventLog afterEnd;
  } cases[] = {
      {"the session goes on during the print", false, false, {held}, {"session released"}},
      {"the session goes on after the print", true, false, {held, "session released"}, {}},
      {"the session ends during the print",
       false,
       true,
       {held},
       {"session released", "end requested"}},
      {"the session ends after the print",
       true,
       true,
       {held, "session released"},
       {"end requested"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    program.reset();
    loop.endRequested = false;
    const fs::path labels = temp.path() / c.name;
    fs::create_directories(labels);
    settings.stored = Folder(labels);
    printers.sent.clear();
    Prog().FormCreate();
    Settle();
    Mark();
    EXPECT_TRUE(Prog().FormQueryEndSession()) << "between passes";
    EXPECT_TRUE(log.empty());

    testing::WriteFile(labels / std::string(kLabelFileName), "primeira");
    testing::Gate dispatching;
    printers.duringDispatch = [&] { dispatching.Pass(); };
    Prog().TimerMonitorArgoxTimer();
    ASSERT_TRUE(dispatching.WaitArrival());
    Mark();
    EXPECT_FALSE(Prog().FormQueryEndSession());
    // Asked again while the label is still being printed: still not yet, held once.
    EXPECT_FALSE(Prog().FormQueryEndSession());
    EXPECT_EQ(window.sessionHeld, std::optional<std::string>(kMotivoEsperaFimDaSessao));
    if (c.labelFiledFirst) {
      dispatching.Open();
      Settle();
    }
    EXPECT_EQ(sessionEvents(), c.afterQuestion);
    EXPECT_FALSE(loop.endRequested) << "the question alone never ends the program";

    Mark();
    Prog().FormEndSession(c.ending);
    EXPECT_EQ(sessionEvents(), c.afterEnd);
    EXPECT_FALSE(window.sessionHeld);
    if (c.ending) {
      // As the entry does once the loop has ended; the label is filed first.
      dispatching.Open();
      Prog().Stop();
      EXPECT_TRUE(
          fs::exists(labels / std::string(kPrintedFolderName) / std::string(kLabelFileName)));
      continue;
    }
    dispatching.Open();
    Settle();
    testing::WriteFile(labels / std::string(kLabelFileName), "segunda");
    Tick();
    EXPECT_EQ(printers.sent, (std::vector<std::string>{"primeira", "segunda"}));
    EXPECT_FALSE(loop.endRequested);
    EXPECT_TRUE(dialogs.errors.empty());
  }
}

// Ending between passes does not wait for anything: not even a status's pause, which ends at the
// request.
TEST_F(CommandTest, EndingBetweenPassesIsImmediate) {
  program.emplace(ProgramPorts{loop, timer, window, tray, dialogs, instance, settings, fileManager,
                               executable, printers},
                  ProgramOptions{.statusPause = std::chrono::hours(1)});
  // The start-up's "Dormindo" holds the worker for its pause once it was posted.
  Prog().FormCreate();
  const auto end = std::chrono::steady_clock::now() + testing::kPatience;
  while (!loop.HasPosted() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Prog().Sair1Click();
  Prog().Stop();
  EXPECT_TRUE(Prog().Settled());
  EXPECT_EQ(window.status, "Dormindo") << "what the worker posted was shown at the end";
  EXPECT_TRUE(Prog().EndRequest().stop_requested());
}

using WorkerTest = ProgramTest;

// A printer that never answers holds the pass's worker, never the window.
TEST_F(WorkerTest, TheWindowAnswersWhileAPrinterHoldsThePass) {
  StoreFolderWithALabel();
  Prog().FormCreate();
  Prog().TornarJanelaPrincipal();
  Settle();
  testing::Gate dispatching;
  printers.duringDispatch = [&] { dispatching.Pass(); };

  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  // What the pass had the window show so far arrives while the printer still holds it.
  loop.RunPosted();
  EXPECT_EQ(window.status, "Imprimindo");
  EXPECT_FALSE(timer.enabled);
  Mark();
  Prog().SobreokalveroAssistente1Click();
  Prog().btnMinimizarClick();
  EXPECT_FALSE(Prog().FormQueryEndSession());
  EXPECT_EQ(log, (EventLog{"window shown", "window hidden", "icon on", "menu on",
                           std::string("session held: ") + kMotivoEsperaFimDaSessao}));
  dispatching.Open();
  Settle();
  EXPECT_EQ(window.status, "Dormindo");
  EXPECT_TRUE(timer.enabled);
}

// What a pass has the window show arrives in the order the pass asked for it, with the texts of
// the statuses; the timer is off from the moment the pass is asked for and on again before
// "Dormindo".
TEST_F(WorkerTest, StatusesArriveInOrderWithTheirTexts) {
  StoreFolderWithALabel();
  Prog().FormCreate();
  Settle();
  Mark();

  Tick();

  EXPECT_EQ(log, (EventLog{"timer off", "dispatch to ", "status Monitorando", "status Imprimindo",
                           "history 1", "reprintable 1", "timer on", "status Dormindo"}));
}

// Switched on again from the window's thread once the job is over, a timer that cannot be had is
// shown in the error box there; the pass, already past its job, still ends with "Dormindo".
TEST_F(WorkerTest, ATimerThatCannotBeHadAfterAPassReachesTheErrorBoxAndDormindoStillShows) {
  StoreFolderWithALabel();
  Prog().FormCreate();
  Settle();
  timer.failOnEnable = true;
  Mark();

  Tick();

  EXPECT_EQ(printers.sent, std::vector<std::string>{"^XA^XZ"});
  EXPECT_EQ(dialogs.errors, std::vector<std::string>{"Not enough timers available"});
  EXPECT_EQ(window.status, "Dormindo");
}

// Each pass is given the folder and the printer in force when it was asked for: a choice made
// during a pass takes effect from the next one.
TEST_F(WorkerTest, AFolderChosenDuringAPassAppliesToTheNextPass) {
  const fs::path first = temp.path() / "Primeira";
  const fs::path second = temp.path() / "Segunda";
  fs::create_directories(first);
  fs::create_directories(second);
  testing::WriteFile(first / std::string(kLabelFileName), "um");
  settings.stored = Folder(first);
  Prog().FormCreate();
  Settle();
  testing::Gate dispatching;
  printers.duringDispatch = [&] { dispatching.Pass(); };

  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  dialogs.answer = TextFromPath(second);
  Prog().spPastaMonitorArgoxClick();
  testing::WriteFile(second / std::string(kLabelFileName), "dois");
  dispatching.Open();
  Settle();

  EXPECT_EQ(printers.sent, std::vector<std::string>{"um"});
  EXPECT_TRUE(fs::exists(first / std::string(kPrintedFolderName) / std::string(kLabelFileName)));
  // A new label in the former folder is no longer looked at.
  testing::WriteFile(first / std::string(kLabelFileName), "antiga");
  Tick();
  EXPECT_EQ(printers.sent, (std::vector<std::string>{"um", "dois"}));
  EXPECT_TRUE(fs::exists(first / std::string(kLabelFileName)));
  EXPECT_TRUE(dialogs.errors.empty());
}

}  // namespace
}  // namespace kalvero

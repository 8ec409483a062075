#include "history/pass_journal.h"

#include <gtest/gtest.h>

#include "support/path_text.h"
#include "support/plain_file.h"

namespace kalvero {
namespace {

constexpr LocalTime kNow{2026, 12, 15, 10, 30, 0};
const Problem kMissing{PassProblem::FolderMissing, "C:\\Etiquetas\\"};

LabelHandled Label(DispatchOutcome outcome, std::string reason = "motivo") {
  return {{outcome, std::move(reason)}, "LPT1:", 321};
}

std::vector<std::string> Words(const PassReport& report) {
  std::vector<std::string> words;
  for (const LogEntry& entry : report.records) words.emplace_back(OutcomeWord(entry.outcome));
  return words;
}

using Words_ = std::vector<std::string>;

TEST(PassJournal, EachLabelOutcomeIsRecordedWithItsReasonAndFailuresAreNotified) {
  const struct {
    DispatchOutcome outcome;
    std::string word;
    bool notified;
  } cases[] = {
      {DispatchOutcome::Printed, "impressa", false}, {DispatchOutcome::Failed, "erro", true},
      {DispatchOutcome::NotStarted, "erro", true},   {DispatchOutcome::Refused, "recusada", true},
      {DispatchOutcome::Deferred, "adiada", false},  {DispatchOutcome::Gone, "sumiu", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    PassJournal journal;
    const PassReport report = journal.Judge({std::nullopt, Label(c.outcome, "cmd.exe: 1")}, kNow);
    ASSERT_EQ(report.records.size(), 1u);
    EXPECT_EQ(report.records[0],
              (LogEntry{kNow, *OutcomeFromWord(c.word), "LPT1:", 321, "cmd.exe: 1"}));
    EXPECT_EQ(report.notice.has_value(), c.notified);
    if (c.notified) {
      EXPECT_EQ(*report.notice, (Notice{kNoticeLabelFailedTitle, "cmd.exe: 1", std::nullopt, 0}));
    }
  }
}

TEST(PassJournal, EveryRecordHasAReason) {
  PassJournal journal;
  EXPECT_FALSE(journal.Judge({std::nullopt, Label(DispatchOutcome::Printed, "")}, kNow)
                   .records[0]
                   .reason.empty());
  const PassReport failed = journal.Judge({std::nullopt, Label(DispatchOutcome::Failed, "")}, kNow);
  EXPECT_FALSE(failed.records[0].reason.empty());
  EXPECT_FALSE(failed.notice->text.empty());
}

TEST(ProblemText, NamesTheProblemAndTheFolderConcerned) {
  const struct {
    PassProblem kind;
    std::string text;
  } cases[] = {
      {PassProblem::NoFolder, "nenhuma pasta monitorada foi escolhida"},
      {PassProblem::FolderMissing, "a pasta monitorada não existe: C:\\Cão\\"},
      {PassProblem::NotAFolder, "o caminho monitorado não é uma pasta: C:\\Cão\\"},
      {PassProblem::SubfolderNotCreated, "não foi possível criar a subpasta C:\\Cão\\"},
      {PassProblem::LabelNotFiled, "a etiqueta não pôde ser movida para C:\\Cão\\"},
      {PassProblem::NoWritePermission, "sem permissão para gravar em C:\\Cão\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemText({c.kind, "C:\\Cão\\"}), c.text);
}

TEST(PassJournal, AProblemIsRecordedOnceWhenItStartsAndOnceWhenItEnds) {
  PassJournal journal;
  const PassReport start = journal.Judge({kMissing, std::nullopt}, kNow);
  EXPECT_EQ(Words(start), Words_{"problema"});
  EXPECT_EQ(start.records[0].reason, "a pasta monitorada não existe: C:\\Etiquetas\\");
  EXPECT_FALSE(start.records[0].size);
  EXPECT_EQ(start.notice,
            (Notice{kNoticeProblemTitle, start.records[0].reason, PassProblem::FolderMissing, 0}));

  for (int pass = 0; pass < 100; ++pass) {
    const PassReport again = journal.Judge({kMissing, std::nullopt}, kNow);
    EXPECT_TRUE(again.records.empty());
    EXPECT_FALSE(again.notice);
  }

  const PassReport end = journal.Judge({std::nullopt, Label(DispatchOutcome::Printed)}, kNow);
  EXPECT_EQ(Words(end), (Words_{"resolvido", "impressa"}));
  EXPECT_EQ(end.records[0].reason, start.records[0].reason);
  EXPECT_FALSE(end.notice);
  EXPECT_TRUE(journal.Judge({}, kNow).records.empty());
}

TEST(PassJournal, AnotherProblemEndsTheFirstAndStartsItself) {
  PassJournal journal;
  journal.Judge({kMissing, std::nullopt}, kNow);
  const Problem file{PassProblem::NotAFolder, "C:\\Etiquetas\\"};
  const PassReport report = journal.Judge({file, std::nullopt}, kNow);
  EXPECT_EQ(Words(report), (Words_{"resolvido", "problema"}));
  EXPECT_EQ(report.notice->text, ProblemText(file));
  // What a click on it shows: the problem's start, not the end of the one before.
  EXPECT_EQ(report.notice->record, 1u);
  // The same kind on another folder (the operator chose a second wrong folder) is another problem.
  EXPECT_EQ(Words(journal.Judge({Problem{PassProblem::NotAFolder, "D:\\"}, std::nullopt}, kNow)),
            (Words_{"resolvido", "problema"}));
}

TEST(PassJournal, ALabelThatCannotBeFiledIsRecordedAndSoIsTheProblem) {
  PassJournal journal;
  const Problem notFiled{PassProblem::LabelNotFiled, "C:\\Etiquetas\\Impressos\\"};
  const PassReport printed = journal.Judge({notFiled, Label(DispatchOutcome::Printed)}, kNow);
  EXPECT_EQ(Words(printed), (Words_{"impressa", "problema"}));
  EXPECT_EQ(printed.notice->title, kNoticeProblemTitle);
  EXPECT_EQ(printed.notice->record, 1u);
  // Later passes only retry the move.
  EXPECT_TRUE(journal.Judge({notFiled, std::nullopt}, kNow).records.empty());
  EXPECT_EQ(Words(journal.Judge({}, kNow)), Words_{"resolvido"});

  // A failed label that cannot reach "Erro" either: its own notice says more.
  const Problem erro{PassProblem::LabelNotFiled, "C:\\Etiquetas\\Erro\\"};
  const PassReport failed = journal.Judge({erro, Label(DispatchOutcome::Failed, "porta")}, kNow);
  EXPECT_EQ(Words(failed), (Words_{"erro", "problema"}));
  EXPECT_EQ(failed.notice, (Notice{kNoticeLabelFailedTitle, "porta", std::nullopt, 0}));
}

TEST(PassJournal, ALabelStillBeingWrittenIsRecordedOnceWhateverTheNumberOfPasses) {
  PassJournal journal;
  const PassState deferred{std::nullopt, Label(DispatchOutcome::Deferred)};
  EXPECT_EQ(Words(journal.Judge(deferred, kNow)), Words_{"adiada"});
  EXPECT_TRUE(journal.Judge(deferred, kNow).records.empty());
  EXPECT_TRUE(journal.Judge(deferred, kNow).records.empty());
  EXPECT_EQ(Words(journal.Judge({std::nullopt, Label(DispatchOutcome::Printed)}, kNow)),
            Words_{"impressa"});
  // The next label written slowly is recorded again, as is one after a pass without a label.
  EXPECT_EQ(Words(journal.Judge(deferred, kNow)), Words_{"adiada"});
  journal.Judge({}, kNow);
  EXPECT_EQ(Words(journal.Judge(deferred, kNow)), Words_{"adiada"});
}

TEST(PassJournal, AFolderClosedToTheProgramIsToldOnceUntilItIsOpenedAgain) {
  PassJournal journal;
  const Problem closed{PassProblem::NoWritePermission, "/srv/etiquetas/Impressos/"};
  const PassReport start = journal.Judge({closed, std::nullopt}, kNow);
  EXPECT_EQ(Words(start), Words_{"problema"});
  EXPECT_EQ(start.notice,
            (Notice{kNoticeProblemTitle, "sem permissão para gravar em /srv/etiquetas/Impressos/",
                    PassProblem::NoWritePermission, 0}));
  for (int pass = 0; pass < 10; ++pass) {
    const PassReport again = journal.Judge({closed, std::nullopt}, kNow);
    EXPECT_TRUE(again.records.empty());
    EXPECT_FALSE(again.notice);
  }
  EXPECT_EQ(Words(journal.Judge({std::nullopt, Label(DispatchOutcome::Printed)}, kNow)),
            (Words_{"resolvido", "impressa"}));
}

TEST(PassJournal, ARecordThatCannotBeWrittenIsToldOnceWhenItStartsAndOnceWhenItEnds) {
  PassJournal journal;
  const std::string failure = "não foi possível gravar o histórico em /x.log: sem permissão";
  EXPECT_TRUE(journal.JudgeRecordWriting(std::nullopt, kNow).records.empty());

  const PassReport start = journal.JudgeRecordWriting(failure, kNow);
  EXPECT_EQ(start.records,
            (std::vector<LogEntry>{{kNow, LogOutcome::ProblemStarted, "", std::nullopt, failure}}));
  EXPECT_EQ(start.notice, (Notice{kNoticeRecordTitle, failure, std::nullopt, 0}));
  for (int pass = 0; pass < 10; ++pass) {
    const PassReport again = journal.JudgeRecordWriting(failure, kNow);
    EXPECT_TRUE(again.records.empty());
    EXPECT_FALSE(again.notice);
  }
  // A problem of the passes meanwhile neither ends nor repeats it.
  EXPECT_EQ(Words(journal.Judge({kMissing, std::nullopt}, kNow)), Words_{"problema"});
  EXPECT_TRUE(journal.JudgeRecordWriting(failure, kNow).records.empty());

  const PassReport end = journal.JudgeRecordWriting(std::nullopt, kNow);
  EXPECT_EQ(Words(end), Words_{"resolvido"});
  EXPECT_EQ(end.records[0].reason, failure);
  EXPECT_FALSE(end.notice);
}

TEST(RecordNotWrittenText, NamesTheRecordAndTheCauseInTheOperatorsWords) {
  const struct {
    std::error_code cause;
    std::string text;
  } cases[] = {
      {std::make_error_code(std::errc::permission_denied), "sem permissão"},
      {std::make_error_code(std::errc::is_a_directory), "há uma pasta com esse nome"},
      {std::make_error_code(std::errc::read_only_file_system), "o disco é somente leitura"},
      {std::make_error_code(std::errc::no_space_on_device), "não há espaço no disco"},
      {std::make_error_code(std::errc::file_too_large),
       "o histórico está cheio e não pôde ser renovado"},
      {make_error_code(PlainFileError::Link),
       "é um atalho (link) para outro arquivo e não foi usado"},
      {make_error_code(PlainFileError::NotRegular), "não é um arquivo comum e não foi usado"},
      {std::error_code(123456, std::generic_category()), "erro do sistema 123456"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordNotWrittenText(std::filesystem::path("programa") / "kalveroMonitorArgox.log",
                                   c.cause),
              "não foi possível gravar o histórico em " +
                  TextFromPath(std::filesystem::path("programa") / "kalveroMonitorArgox.log") +
                  ": " + c.text);
  }
}

}  // namespace
}  // namespace kalvero

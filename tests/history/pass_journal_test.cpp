#include "history/pass_journal.h"

#include <gtest/gtest.h>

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
      EXPECT_EQ(*report.notice, (Notice{kNoticeLabelFailedTitle, "cmd.exe: 1"}));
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
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemText({c.kind, "C:\\Cão\\"}), c.text);
}

TEST(PassJournal, AProblemIsRecordedOnceWhenItStartsAndOnceWhenItEnds) {
  PassJournal journal;
  const PassReport start = journal.Judge({kMissing, std::nullopt}, kNow);
  EXPECT_EQ(Words(start), Words_{"problema"});
  EXPECT_EQ(start.records[0].reason, "a pasta monitorada não existe: C:\\Etiquetas\\");
  EXPECT_FALSE(start.records[0].size);
  EXPECT_EQ(start.notice, (Notice{kNoticeProblemTitle, start.records[0].reason}));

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
  // Later passes only retry the move.
  EXPECT_TRUE(journal.Judge({notFiled, std::nullopt}, kNow).records.empty());
  EXPECT_EQ(Words(journal.Judge({}, kNow)), Words_{"resolvido"});

  // A failed label that cannot reach "Erro" either: its own notice says more.
  const Problem erro{PassProblem::LabelNotFiled, "C:\\Etiquetas\\Erro\\"};
  const PassReport failed = journal.Judge({erro, Label(DispatchOutcome::Failed, "porta")}, kNow);
  EXPECT_EQ(Words(failed), (Words_{"erro", "problema"}));
  EXPECT_EQ(failed.notice, (Notice{kNoticeLabelFailedTitle, "porta"}));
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

}  // namespace
}  // namespace kalvero

/*
 * Turns what each pass found into record entries and at most one notice, by comparing it with what
 * the previous call left in the journal's members. Nothing is written or shown here: Judge and
 * JudgeRecordWriting only fill a PassReport for the caller. Each keeps its own memory, so calls
 * must come in the order of the passes for starts and ends to pair up. The text functions append a
 * subject or cause to fixed Portuguese wording.
 */
#include "history/pass_journal.h"

#include "support/path_text.h"
#include "support/plain_file.h"

namespace kalvero {

namespace {

constexpr char kNoFolderText[] = "nenhuma pasta monitorada foi escolhida";
constexpr char kFolderMissingText[] = "a pasta monitorada não existe: ";
constexpr char kNotAFolderText[] = "o caminho monitorado não é uma pasta: ";
constexpr char kSubfolderText[] = "não foi possível criar a subpasta ";
constexpr char kNotFiledText[] = "a etiqueta não pôde ser movida para ";
constexpr char kNoWritePermissionText[] = "sem permissão para gravar em ";
constexpr char kRecordNotWrittenText[] = "não foi possível gravar o histórico em ";
constexpr char kCauseSeparator[] = ": ";

// The causes an operator can act on, in their words; any other is named by its number.
struct KnownCause {
  std::errc condition;
  const char* text;
};
// Searched from the top, first match wins. The conditions are portable, so one row serves the
// matching native codes of each system; EACCES and EPERM are distinct conditions, hence two rows
// with the same words.
constexpr KnownCause kRecordCauses[] = {
    {std::errc::permission_denied, "sem permissão"},
    {std::errc::operation_not_permitted, "sem permissão"},
    {std::errc::read_only_file_system, "o disco é somente leitura"},
    {std::errc::is_a_directory, "há uma pasta com esse nome"},
    {std::errc::no_such_file_or_directory, "a pasta não existe"},
    {std::errc::no_space_on_device, "não há espaço no disco"},
    {std::errc::file_too_large, "o histórico está cheio e não pôde ser renovado"},
};
// What was at the record's name instead of a record; it was left as it was.
struct RefusalText {
  PlainFileError refusal;
  const char* text;
};
constexpr RefusalText kRecordRefusals[] = {
    {PlainFileError::Link, "é um atalho (link) para outro arquivo e não foi usado"},
    {PlainFileError::NotRegular, "não é um arquivo comum e não foi usado"},
};
constexpr char kOtherCauseText[] = "erro do sistema ";
// Dispatch reasons may be empty for a printed label; the record always says something.
constexpr char kPrintedReason[] = "enviada à impressora";
constexpr char kFailedReason[] = "a impressora não recebeu a etiqueta";

// NotStarted has no outcome of its own in the record and is kept as Failed. The switch has no
// default, so a compiler can warn when a new enumerator is left out; a value outside the
// enumerators also ends as Failed.
LogOutcome OutcomeOf(DispatchOutcome outcome) {
  switch (outcome) {
    case DispatchOutcome::Printed:
      return LogOutcome::Printed;
    case DispatchOutcome::Failed:
    case DispatchOutcome::NotStarted:
      return LogOutcome::Failed;
    case DispatchOutcome::Refused:
      return LogOutcome::Refused;
    case DispatchOutcome::Deferred:
      return LogOutcome::Deferred;
    case DispatchOutcome::Gone:
      return LogOutcome::Vanished;
  }
  return LogOutcome::Failed;
}

// The outcomes that file the label into "Erro": the operator has to act on them.
bool GoesToErro(DispatchOutcome outcome) {
  // Asked of the dispatch outcome, not the record's: Refused is a separate word in the record but
  // needs the same notice as a failure.
  return outcome == DispatchOutcome::Failed || outcome == DispatchOutcome::NotStarted ||
         outcome == DispatchOutcome::Refused;
}

LogEntry ProblemEntry(const Problem& problem, LogOutcome outcome, const LocalTime& now) {
  return {now, outcome, {}, std::nullopt, ProblemText(problem)};
}

}  // namespace

std::string ProblemText(const Problem& problem) {
  switch (problem.kind) {
    case PassProblem::NoFolder:
      return kNoFolderText;
    case PassProblem::FolderMissing:
      return kFolderMissingText + problem.subject;
    case PassProblem::NotAFolder:
      return kNotAFolderText + problem.subject;
    case PassProblem::SubfolderNotCreated:
      return kSubfolderText + problem.subject;
    case PassProblem::LabelNotFiled:
      return kNotFiledText + problem.subject;
    case PassProblem::NoWritePermission:
      return kNoWritePermissionText + problem.subject;
  }
  return problem.subject;
}

std::string RecordNotWrittenText(const std::filesystem::path& file, const std::error_code& cause) {
  std::string text = kRecordNotWrittenText + TextFromPath(file) + kCauseSeparator;
  for (const RefusalText& known : kRecordRefusals) {
    // Refusals are tried first; only a cause that matches none of them goes on to the general
    // wording of CauseText.
    if (cause == known.refusal) return text + known.text;
  }
  return text + CauseText(cause);
}

std::string CauseText(const std::error_code& cause) {
  for (const KnownCause& known : kRecordCauses) {
    if (cause == known.condition) return known.text;
  }
  return kOtherCauseText + std::to_string(cause.value());
}

PassReport PassJournal::JudgeRecordWriting(const std::optional<std::string>& failure,
                                           const LocalTime& now) {
  PassReport report;
  // Equal covers both quiet cases: still no failure, and the same text again. A changed text, say
  // from "sem permissão" to "não há espaço no disco", passes and yields two entries, the old one
  // ended and the new one started.
  if (failure == recordFailure_) return report;
  if (recordFailure_) {
    // Uses the remembered text, so the end reads exactly like its start; recordFailure_ must not
    // be overwritten before this.
    report.records.push_back({now, LogOutcome::ProblemEnded, {}, std::nullopt, *recordFailure_});
  }
  if (failure) {
    report.records.push_back({now, LogOutcome::ProblemStarted, {}, std::nullopt, *failure});
    report.notice = Notice{kNoticeRecordTitle, *failure};
  }
  recordFailure_ = failure;
  return report;
}

PassReport PassJournal::Judge(const PassState& state, const LocalTime& now) {
  PassReport report;
  // Taken once, before problem_ changes, because it decides both ends: the old problem's end goes
  // ahead of the labels and the new one's start after them.
  const bool problemChanged = state.problem != problem_;
  if (problemChanged && problem_) {
    report.records.push_back(ProblemEntry(*problem_, LogOutcome::ProblemEnded, now));
  }

  const auto record = [&](const LabelHandled& label) {
    const LogOutcome outcome = OutcomeOf(label.result.outcome);
    std::string reason = label.result.reason;
    if (reason.empty()) reason = outcome == LogOutcome::Printed ? kPrintedReason : kFailedReason;
    // A later failure replaces an earlier notice: with two failed labels in one pass, both are
    // recorded but the notice carries the second one's reason.
    if (GoesToErro(label.result.outcome)) report.notice = Notice{kNoticeLabelFailedTitle, reason};
    report.records.push_back(
        {now, outcome, label.target, label.size, std::move(reason), label.label});
  };
  // Filed before the pass looked for a new label.
  for (const LabelHandled& label : state.leftBehind) record(label);

  const bool deferred = state.label && state.label->result.outcome == DispatchOutcome::Deferred;
  // Passes that find Deferred, Deferred, Printed record the first, skip the second and record the
  // third. A pass with any other outcome, or with no label, clears the flag, so a later deferral
  // is recorded again.
  if (state.label && !(deferred && labelDeferred_)) record(*state.label);
  labelDeferred_ = deferred;

  if (problemChanged && state.problem) {
    report.records.push_back(ProblemEntry(*state.problem, LogOutcome::ProblemStarted, now));
    // A failed label's own notice says more; the problem is in the record either way.
    if (!report.notice) report.notice = Notice{kNoticeProblemTitle, ProblemText(*state.problem)};
  }
  problem_ = state.problem;
  return report;
}

}  // namespace kalvero

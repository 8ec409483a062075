#include "history/pass_journal.h"

namespace kalvero {

namespace {

constexpr char kNoFolderText[] = "nenhuma pasta monitorada foi escolhida";
constexpr char kFolderMissingText[] = "a pasta monitorada não existe: ";
constexpr char kNotAFolderText[] = "o caminho monitorado não é uma pasta: ";
constexpr char kSubfolderText[] = "não foi possível criar a subpasta ";
constexpr char kNotFiledText[] = "a etiqueta não pôde ser movida para ";
// Dispatch reasons may be empty for a printed label; the record always says something.
constexpr char kPrintedReason[] = "enviada à impressora";
constexpr char kFailedReason[] = "a impressora não recebeu a etiqueta";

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
  }
  return problem.subject;
}

PassReport PassJournal::Judge(const PassState& state, const LocalTime& now) {
  PassReport report;
  const bool problemChanged = state.problem != problem_;
  if (problemChanged && problem_) {
    report.records.push_back(ProblemEntry(*problem_, LogOutcome::ProblemEnded, now));
  }

  const auto record = [&](const LabelHandled& label) {
    const LogOutcome outcome = OutcomeOf(label.result.outcome);
    std::string reason = label.result.reason;
    if (reason.empty()) reason = outcome == LogOutcome::Printed ? kPrintedReason : kFailedReason;
    if (GoesToErro(label.result.outcome)) report.notice = Notice{kNoticeLabelFailedTitle, reason};
    report.records.push_back({now, outcome, label.target, label.size, std::move(reason)});
  };
  // Filed before the pass looked for a new label.
  for (const LabelHandled& label : state.leftBehind) record(label);

  const bool deferred = state.label && state.label->result.outcome == DispatchOutcome::Deferred;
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

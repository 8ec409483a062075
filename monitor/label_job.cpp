#include "monitor/label_job.h"
#include "monitor/reprint.h"

#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include "monitor/dispatch_reasons.h"
#include "monitor/folder.h"
#include "support/ascii_text.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr char kReasonBeingWritten[] = "a etiqueta ainda está sendo gravada por outro programa";
constexpr char kReasonHeldOpen[] = "a etiqueta está aberta em outro programa";
constexpr char kReasonLeftBehind[] =
    "o programa foi encerrado durante a impressão: a etiqueta pode ter saído ou não";
constexpr char kReasonChangedWhilePrinting[] =
    "o outro programa continuou gravando a etiqueta durante a impressão: ela pode ter saído "
    "incompleta; imprima de novo";
// Made and removed at once in a folder to learn whether the program may write there, when a
// rename between two folders was refused and either could be the one at fault. A directory,
// because creating one is refused for the same reason as a file and fails when the name is taken.
constexpr char kWriteProbeName[] = ".kalvero-teste-de-gravacao";
// The time in the name of a failed label set aside in "Erro": sortable, and free of the ':' that
// Windows file names cannot hold.
constexpr char kSetAsideTimeFormat[] = "%Y-%m-%d %H-%M-%S";
// Stands for a time the system could not convert.
constexpr char kUnknownSetAsideTime[] = "0000-00-00 00-00-00";
// Numbered names tried beside a name that cannot be taken: "(2)" up to this one.
constexpr int kLastNumberedName = 999;

// `name` with " (n)" before its extension.
fs::path Numbered(const fs::path& folder, const std::string& stem, int number) {
  return folder / PathFromText(stem + " (" + std::to_string(number) + ")" + LabelExtension());
}

// Renames `from` to `to` unless something is at `to` already: a claim or a filed label never
// replaces another file by accident. `error` is the rename's error, clear when the name was taken.
bool RenameToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
  if (fs::exists(fs::symlink_status(to, error))) {
    error.clear();
    return false;
  }
  fs::rename(from, to, error);
  return !error;
}

bool RenameToFreeName(const fs::path& from, const fs::path& to) {
  std::error_code ignored;
  return RenameToFreeName(from, to, ignored);
}

// False when the program may not create anything in `folder`.
bool MayWriteInto(const fs::path& folder) {
  const fs::path probe = folder / PathFromText(kWriteProbeName);
  std::error_code error;
  if (fs::create_directory(probe, error)) {
    std::error_code ignored;
    fs::remove(probe, ignored);
  }
  return !IsMissingPermission(error);
}

// The folder as the problems name it: the user's text with its separator.
std::string FolderText(const fs::path& folder) {
  return IncluirSeparador(TextFromPath(folder));
}

// Why a label could not be filed into `target`.
Problem FilingProblem(const std::error_code& renameError, const fs::path& target) {
  return {IsMissingPermission(renameError) ? PassProblem::NoWritePermission
                                           : PassProblem::LabelNotFiled,
          TextFromPath(target)};
}

// Moves the label at `target` aside under its time (numbered when that name is taken too).
bool SetAside(const fs::path& target) {
  std::error_code error;
  const fs::file_time_type lastWrite = fs::last_write_time(target, error);
  if (error) return false;
  const fs::path folder = target.parent_path();
  const std::string stem = TextFromPath(PathFromText(SetAsideName(lastWrite)).stem());
  if (RenameToFreeName(target, folder / PathFromText(SetAsideName(lastWrite)))) return true;
  for (int number = 2; number <= kLastNumberedName; ++number) {
    if (RenameToFreeName(target, Numbered(folder, stem, number))) return true;
  }
  return false;
}

}  // namespace

bool IsMissingPermission(const std::error_code& renameError) {
  if (IsHeldByAnotherProgram(renameError)) return false;
  return renameError == std::errc::permission_denied ||
         renameError == std::errc::operation_not_permitted;
}

std::optional<FileStamp> StampOf(const fs::path& file) {
  if (!FileExists(file)) return std::nullopt;
  std::error_code sizeError, timeError;
  FileStamp stamp{fs::file_size(file, sizeError), fs::last_write_time(file, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

std::string LabelStem() {
  return TextFromPath(PathFromText(kLabelFileName).stem());
}

std::string LabelExtension() {
  return TextFromPath(PathFromText(kLabelFileName).extension());
}

std::string LocalFileTimeText(fs::file_time_type time, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(time)));
  // Only the user-interface thread formats file times, so the shared result of localtime is safe.
  const std::tm* local = std::localtime(&seconds);
  char text[64] = "";
  if (local) std::strftime(text, sizeof(text), format, local);
  return text;
}

std::string SetAsideName(fs::file_time_type lastWrite) {
  std::string time = LocalFileTimeText(lastWrite, kSetAsideTimeFormat);
  if (time.empty()) time = kUnknownSetAsideTime;
  return LabelStem() + " " + time + LabelExtension();
}

std::optional<LabelJob::Paths> LabelJob::PathsOfThisPass(PassState& state) const {
  const std::string trimmed(TrimControlAndSpace(folderSource_()));
  if (trimmed.empty()) {
    state.problem = Problem{PassProblem::NoFolder, {}};
    return std::nullopt;
  }
  const std::string folder = IncluirSeparador(trimmed);
  if (!DirectoryExists(PathFromText(folder))) {
    // "C:\etiqueta.txt\" names the file all the same: the system refuses a file with a separator
    // after it, so it is looked for without.
    std::string_view named = trimmed;
    while (named.size() > 1 && named.back() == kPathSeparator) named.remove_suffix(1);
    std::error_code error;
    const bool exists = fs::exists(PathFromText(named), error);
    state.problem = Problem{exists ? PassProblem::NotAFolder : PassProblem::FolderMissing, folder};
    return std::nullopt;
  }
  return Paths{
      PathFromText(folder + std::string(kLabelFileName)),
      PathFromText(IncluirSeparador(folder + std::string(kPrintedFolderName))),
      PathFromText(IncluirSeparador(folder + std::string(kFailedFolderName))),
      PathFromText(folder),
  };
}

void LabelJob::ArquivarPendentes() {
  PassState state;
  if (const std::optional<Paths> paths = PathsOfThisPass(state)) {
    ArquivarEtiquetasPendentes(paths->printed, paths->failed, state);
  }
  if (observer_ && !state.leftBehind.empty()) observer_->PassFinished(state);
}

void LabelJob::VigiarEscritores() {
  PassState ignored;
  if (const std::optional<Paths> paths = PathsOfThisPass(ignored)) {
    writers_.WatchFolder(paths->monitored);
  }
}

void LabelJob::MonitorarPasta() {
  PassState state;
  RunPass(state);
  if (observer_) observer_->PassFinished(state);
}

void LabelJob::RunPass(PassState& state) {
  const std::optional<Paths> paths = PathsOfThisPass(state);
  if (!paths) {
    // Without a folder nothing can be put back.
    state.reprintable.emplace();
    return;
  }
  writers_.WatchFolder(paths->monitored);
  HandleLabel(*paths, state);
  // Looked at here, on the pass's side, once its labels are filed: the page shows what can be
  // printed again without reading the folders itself.
  state.reprintable = ReprintableLabels(paths->monitored);
}

void LabelJob::HandleLabel(const Paths& paths, PassState& state) {
  const auto& [label, printed, failed, monitored] = paths;
  ArquivarEtiquetasPendentes(printed, failed, state);
  if (!FileExists(label)) return;

  GarantirPasta(printed);
  GarantirPasta(failed);
  // The label is claimed into the printed folder, and filed into one of the two afterwards.
  for (const fs::path& subfolder : {printed, failed}) {
    if (!DirectoryExists(subfolder)) {
      state.problem = Problem{PassProblem::SubfolderNotCreated, TextFromPath(subfolder)};
      return;
    }
  }

  const PrintAttempt attempt = ImprimirEtiqueta(label, printed);
  if (attempt.problem) {
    // Not the label's doing: it stays where it is, and the operator is told once what to fix.
    state.problem = attempt.problem;
    return;
  }
  state.label = LabelHandled{attempt.result, PrinterText(), attempt.size};
  if (attempt.claimed.empty()) return;

  fs::path target;
  Filing filing = Filing::Replace;
  switch (attempt.result.outcome) {
    case DispatchOutcome::Printed:
      target = printed;
      break;
    case DispatchOutcome::Failed:
    case DispatchOutcome::NotStarted:
    case DispatchOutcome::Refused:
      target = failed;
      filing = Filing::KeepOlder;
      break;
    case DispatchOutcome::Deferred:
      // The printer could not take it now: back to the usual name for a later pass, unless a new
      // label is there already; then the operator prints it again from "Erro".
      if (RenameToFreeName(attempt.claimed, label)) return;
      target = failed;
      filing = Filing::KeepOlder;
      break;
    case DispatchOutcome::Gone:
      if (!FileExists(attempt.claimed)) return;
      // The printer side could not read it, yet it is there: it was not printed.
      target = failed;
      filing = Filing::KeepOlder;
      break;
  }
  std::error_code filingError;
  if (const std::optional<fs::path> filed =
          MoverArquivo(attempt.claimed, target, filing, &filingError)) {
    state.label->filed = *filed;
    // Looked at once more where it was filed: a writer that still holds the label may have gone
    // on writing after the printer's end, and a label that keeps growing in "Impressos" was not
    // printed whole.
    if (target == printed && StampOf(*filed) != attempt.stamp) {
      state.label->result = {DispatchOutcome::Failed, kReasonChangedWhilePrinting};
      if (const std::optional<fs::path> refiled =
              MoverArquivo(*filed, failed, Filing::KeepOlder, &filingError)) {
        state.label->filed = *refiled;
      } else {
        state.problem = FilingProblem(filingError, failed);
      }
    }
  } else {
    unfiled_[attempt.claimed] = {target, filing};
    state.problem = FilingProblem(filingError, target);
  }
}

PrintAttempt LabelJob::ImprimirEtiqueta(const fs::path& file, const fs::path& claimFolder) {
  const std::optional<FileStamp> before = StampOf(file);
  if (!before) return {{DispatchOutcome::Gone, kReasonGone}, 0, {}};
  // A label still being written would reach the printer cut short.
  if (writers_.IsOpenForWriting(file))
    return {{DispatchOutcome::Deferred, kReasonBeingWritten}, before->size, {}};

  status_.AtualizarSituacao(sitImprimindo);

  const std::optional<FileStamp> after = StampOf(file);
  if (!after) return {{DispatchOutcome::Gone, kReasonGone}, before->size, {}};
  if (*after != *before || writers_.IsOpenForWriting(file)) {
    return {{DispatchOutcome::Deferred, kReasonBeingWritten}, before->size, {}};
  }

  // Out of the writer's way before printing: a new label written at the usual name from now on
  // is a new label, and the outcome files exactly the label that was printed. The rename is
  // refused while another program still holds the file.
  if (!self_) self_ = processes_.Self();
  const fs::path claimed =
      claimFolder / PathFromText(ClaimName(*self_, nextClaim_++, kLabelFileName));
  std::error_code error;
  if (fs::exists(fs::symlink_status(claimed, error))) {
    return {{DispatchOutcome::Deferred, kReasonHeldOpen}, after->size, {}};
  }
  fs::rename(file, claimed, error);
  if (error) {
    if (!FileExists(file)) return {{DispatchOutcome::Gone, kReasonGone}, after->size, {}};
    if (IsMissingPermission(error)) {
      // The label leaves the monitored folder for the claim folder: one of the two is closed to
      // this program.
      const fs::path closed = MayWriteInto(claimFolder) ? file.parent_path() : claimFolder;
      return {{DispatchOutcome::Deferred, kReasonHeldOpen},
              after->size,
              {},
              Problem{PassProblem::NoWritePermission, FolderText(closed)}};
    }
    return {{DispatchOutcome::Deferred, kReasonHeldOpen}, after->size, {}};
  }
  DispatchResult result = runner_.Run(dispatcher_, claimed, end_);
  // A writer that reopened the label after the check went on writing into the claimed file: the
  // printer got what was there when it read it, which may be half a label.
  if (result.outcome == DispatchOutcome::Printed) {
    const std::optional<FileStamp> printed = StampOf(claimed);
    if (printed && *printed != *after) {
      result = {DispatchOutcome::Failed, kReasonChangedWhilePrinting};
    }
  }
  return {std::move(result), after->size, claimed, std::nullopt, *after};
}

std::optional<fs::path> LabelJob::MoverArquivo(const fs::path& file, const fs::path& folder,
                                               Filing filing, std::error_code* renameError) {
  GarantirPasta(folder);
  const fs::path usual =
      PathFromText(IncluirSeparador(TextFromPath(folder))) / PathFromText(kLabelFileName);
  if (FileExists(usual)) {
    if (filing == Filing::KeepOlder) {
      SetAside(usual);
    } else {
      std::error_code ignored;
      fs::remove(usual, ignored);
    }
  }
  std::error_code error;
  const auto failed = [&]() -> std::optional<fs::path> {
    if (renameError) *renameError = error;
    return std::nullopt;
  };
  if (RenameToFreeName(file, usual, error)) return usual;
  // No other name in a folder closed to the program does better.
  if (IsMissingPermission(error)) return failed();
  const fs::path base = usual.parent_path();
  for (int number = 2; number <= kLastNumberedName; ++number) {
    const fs::path candidate = Numbered(base, LabelStem(), number);
    if (RenameToFreeName(file, candidate, error)) return candidate;
    if (IsMissingPermission(error)) return failed();
  }
  return failed();
}

void LabelJob::ArquivarEtiquetasPendentes(const fs::path& printed, const fs::path& failed,
                                          PassState& state) {
  std::erase_if(unfiled_, [](const auto& entry) { return !FileExists(entry.first); });
  if (!DirectoryExists(printed)) return;

  std::vector<std::pair<fs::path, ClaimOwner>> claims;
  std::error_code error;
  for (fs::directory_iterator it(printed, error), end; !error && it != end; it.increment(error)) {
    const std::optional<ClaimOwner> owner =
        OwnerOfClaim(TextFromPath(it->path().filename()), kLabelFileName);
    if (owner) claims.emplace_back(it->path(), *owner);
  }
  if (claims.empty()) return;

  if (!self_) self_ = processes_.Self();
  for (const auto& [claim, owner] : claims) {
    if (const auto own = unfiled_.find(claim); own != unfiled_.end()) {
      std::error_code filingError;
      if (MoverArquivo(claim, own->second.first, own->second.second, &filingError)) {
        unfiled_.erase(own);
      } else {
        state.problem = FilingProblem(filingError, own->second.first);
      }
      continue;
    }
    const bool leftBehind = owner == *self_ || (ClaimedOnThisComputer(owner, *self_) &&
                                                !processes_.IsRunning(owner.pid, owner.start));
    if (!leftBehind) continue;
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(claim, sizeError);
    std::error_code filingError;
    if (const std::optional<fs::path> filed =
            MoverArquivo(claim, failed, Filing::KeepOlder, &filingError)) {
      LabelHandled handled;
      handled.result = {DispatchOutcome::Failed, kReasonLeftBehind};
      handled.target = PrinterText();
      handled.size = sizeError ? 0 : size;
      handled.filed = *filed;
      state.leftBehind.push_back(std::move(handled));
    } else {
      state.problem = FilingProblem(filingError, failed);
    }
  }
}

}  // namespace kalvero

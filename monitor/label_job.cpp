#include "monitor/label_job.h"
#include "monitor/reprint.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include "monitor/folder.h"
#include "printers/reasons.h"
#include "support/ascii_text.h"
#include "support/local_calendar.h"
#include "support/stop_wait.h"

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
// How long a label another program holds (its claim refused, or its writer check answering "open
// for writing") is looked at again within one pass, and the pause between the looks: another
// desk's look at the label or its claim holds it well under a millisecond; a program that keeps
// the label open is met again at the next pass.
constexpr std::chrono::milliseconds kHeldForAnInstant{50};
constexpr std::chrono::milliseconds kClaimRetryPause{1};
// Numbered names tried beside a name that cannot be taken: "(2)" up to this one.
constexpr int kLastNumberedName = 999;

// `name` with " (n)" before its extension.
fs::path Numbered(const fs::path& folder, const std::string& stem, int number) {
  return folder / PathFromText(stem + " (" + std::to_string(number) + ")" + LabelExtension());
}

// Renames `from` to `to` unless something is at `to` already: a claim or a filed label never
// replaces another file by accident. `error` is the rename's error, clear when the name was taken.
// A subfolder on another file system gets a flushed copy before the label leaves.
bool RenameToFreeName(const fs::path& from, const fs::path& to, std::error_code& error) {
  if (fs::exists(fs::symlink_status(to, error))) {
    error.clear();
    return false;
  }
  return MoveToFreeName(from, to, error);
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

// True when anything is at the name itself, a link that leads nowhere included.
bool Present(const fs::path& name) {
  return LookAtLabel(name).kind != LabelKind::Missing;
}

// Two looks at the very same file. A volume told as 0 is taken for unknown: Wine answers so now
// and then for a file another process is renaming.
bool SameFile(const LabelLook& a, const LabelLook& b) {
  if (a.kind == LabelKind::Missing || !a.identity.Known() || a.identity.index != b.identity.index) {
    return false;
  }
  return a.identity.volume == b.identity.volume || a.identity.volume == 0 || b.identity.volume == 0;
}

// Where a claimed label is now: at its working name, or, when the folder it was claimed in was
// given another path meanwhile (the monitored folder swapped for a link), in that folder wherever
// it has gone.
fs::path WhereNow(const fs::path& claimed, const HeldFolder* claimFolder) {
  if (Present(claimed) || !claimFolder) return claimed;
  if (const std::optional<fs::path> now = claimFolder->CurrentPath()) {
    const fs::path there = *now / claimed.filename();
    if (Present(there)) return there;
  }
  return claimed;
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
  const std::optional<std::tm> local = LocalCalendar(seconds);
  char text[64] = "";
  if (local) std::strftime(text, sizeof(text), format, &*local);
  return text;
}

std::string SetAsideName(fs::file_time_type lastWrite) {
  std::string time = LocalFileTimeText(lastWrite, kSetAsideTimeFormat);
  if (time.empty()) time = kUnknownSetAsideTime;
  return LabelStem() + " " + time + LabelExtension();
}

std::optional<LabelJob::Paths> LabelJob::PathsOfThisPass(const std::string& folderText,
                                                         PassState& state) {
  const std::string trimmed(TrimControlAndSpace(folderText));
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

void LabelJob::ArquivarPendentes(const PassRequest& request) {
  PassState state;
  if (const std::optional<Paths> paths = PathsOfThisPass(request.folder, state)) {
    ArquivarEtiquetasPendentes(request, *paths, state);
  }
  if (observer_ && !state.leftBehind.empty()) observer_->PassFinished(state);
}

void LabelJob::VigiarEscritores(const PassRequest& request) {
  PassState ignored;
  if (const std::optional<Paths> paths = PathsOfThisPass(request.folder, ignored)) {
    writers_.WatchFolder(paths->monitored);
  }
}

void LabelJob::MonitorarPasta(const PassRequest& request) {
  PassState state;
  RunPass(request, state);
  if (observer_) observer_->PassFinished(state);
}

void LabelJob::RunPass(const PassRequest& request, PassState& state) {
  const std::optional<Paths> paths = PathsOfThisPass(request.folder, state);
  if (!paths) {
    // Without a folder nothing can be put back.
    state.reprintable.emplace();
    return;
  }
  writers_.WatchFolder(paths->monitored);
  HandleLabel(request, *paths, state);
  // Looked at here, on the pass's side, once its labels are filed: the page shows what can be
  // printed again without reading the folders itself.
  state.reprintable = ReprintableLabels(paths->monitored);
}

void LabelJob::HandleLabel(const PassRequest& request, const Paths& paths, PassState& state) {
  const auto& [label, printed, failed, monitored] = paths;
  ArquivarEtiquetasPendentes(request, paths, state);
  // A folder of that name is not a label; anything else at the name is handled, a link included.
  const LabelLook seen = LookAtLabel(label);
  if (seen.kind == LabelKind::Missing || seen.kind == LabelKind::Directory) return;

  GarantirPasta(printed);
  GarantirPasta(failed);
  // The label is claimed in the monitored folder, where a rename is always atomic, and filed into
  // one of the two afterwards.
  for (const fs::path& subfolder : {printed, failed}) {
    if (!DirectoryExists(subfolder)) {
      state.problem = Problem{PassProblem::SubfolderNotCreated, TextFromPath(subfolder)};
      return;
    }
  }

  // A label printed must be filed at once: one that could not be filed into "Impressos" would
  // stay claimed. Until the operator opens it to the program, the label waits.
  if (!MayWriteInto(printed)) {
    state.problem = Problem{PassProblem::NoWritePermission, FolderText(printed)};
    return;
  }

  const PrintAttempt attempt = ImprimirEtiqueta(request, label, monitored, seen);
  if (attempt.problem) {
    // Not the label's doing: it stays where it is, and the operator is told once what to fix.
    state.problem = attempt.problem;
    return;
  }
  // Another desk's label: that desk tells what became of it.
  if (attempt.claimedElsewhere) return;
  const bool refusedInPlace =
      attempt.claimed.empty() && attempt.result.outcome == DispatchOutcome::Refused;
  const bool toldAlready = refusedInPlace && refusedInPlace_ &&
                           refusedInPlace_->kind == seen.kind &&
                           refusedInPlace_->identity == seen.identity;
  refusedInPlace_ = refusedInPlace ? std::optional<LabelLook>(seen) : std::nullopt;
  if (toldAlready) return;
  state.label = LabelHandled{attempt.result, request.target, attempt.size};
  if (attempt.claimed.empty()) return;

  const fs::path claimed = WhereNow(attempt.claimed, attempt.claimFolder.get());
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
      if (RenameToFreeName(claimed, label)) return;
      target = failed;
      filing = Filing::KeepOlder;
      break;
    case DispatchOutcome::Gone:
      if (!Present(claimed)) return;
      // The printer side could not read it, yet it is there: it was not printed.
      target = failed;
      filing = Filing::KeepOlder;
      break;
  }
  std::error_code filingError;
  if (const std::optional<fs::path> filed = MoverArquivo(claimed, target, filing, &filingError)) {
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
    unfiled_[attempt.claimed] = {attempt.claimFolder, target, filing};
    state.problem = FilingProblem(filingError, target);
  }
}

PrintAttempt LabelJob::ImprimirEtiqueta(const PassRequest& request, const fs::path& file,
                                        const fs::path& claimFolder) {
  return ImprimirEtiqueta(request, file, claimFolder, LookAtLabel(file));
}

PrintAttempt LabelJob::ImprimirEtiqueta(const PassRequest& request, const fs::path& file,
                                        const fs::path& claimFolder, const LabelLook& seen) {
  if (seen.kind == LabelKind::Missing)
    return NotClaimed({DispatchOutcome::Gone, kReasonGone}, 0, file, seen);
  if (seen.kind == LabelKind::Redirected) {
    // Only its name can be told, and a move by that name would move the file it leads to: it
    // stays, refused, and is told once while it is there.
    return {{DispatchOutcome::Refused, NotALabelReason(seen.kind)}, 0, {}};
  }
  if (seen.kind != LabelKind::File) {
    // Taken out of the way as it is, the link itself and never what it points to, and refused:
    // it goes to "Erro" once instead of being met again at every pass.
    PrintAttempt attempt = Claim(file, claimFolder, 0, seen);
    // Where it cannot be moved (Wine moves no FIFO) it stays, refused, and is told once while it
    // is there.
    if (!attempt.claimed.empty() || (!attempt.problem && Present(file))) {
      attempt.result = {DispatchOutcome::Refused, NotALabelReason(seen.kind)};
    }
    return attempt;
  }
  const std::optional<FileStamp> before = StampOf(file);
  if (!before) return NotClaimed({DispatchOutcome::Gone, kReasonGone}, 0, file, seen);
  // A label still being written would reach the printer cut short.
  if (StillOpenForWriting(file)) {
    return NotClaimed({DispatchOutcome::Deferred, kReasonBeingWritten}, before->size, file, seen);
  }

  status_.AtualizarSituacao(sitImprimindo);

  const std::optional<FileStamp> after = StampOf(file);
  if (!after) return NotClaimed({DispatchOutcome::Gone, kReasonGone}, before->size, file, seen);
  if (*after != *before || StillOpenForWriting(file) || StampOf(file) != after) {
    return NotClaimed({DispatchOutcome::Deferred, kReasonBeingWritten}, before->size, file, seen);
  }

  // Out of the writer's way before printing: a new label written at the usual name from now on
  // is a new label, and the outcome files exactly the label that was printed. The rename is
  // refused while another program still holds the file.
  PrintAttempt attempt = Claim(file, claimFolder, after->size, seen);
  if (attempt.claimed.empty()) return attempt;
  {
    // Judged on the handle the printing runs under: whatever took the working name between the
    // look and the claim is never printed. Let go before the label is filed.
    const OpenedLabel opened = OpenedLabel::Open(attempt.claimed);
    const LabelLook& claimed = opened.Look();
    if (claimed.kind == LabelKind::Missing) {
      attempt.result = {DispatchOutcome::Gone, kReasonGone};
      return attempt;
    }
    if (claimed.kind != LabelKind::File) {
      attempt.result = {DispatchOutcome::Refused, NotALabelReason(claimed.kind)};
      return attempt;
    }
    if (seen.identity.Known() && claimed.identity.Known() && claimed.identity != seen.identity) {
      // Another file was put at the usual name in that instant: a new label, for a later pass.
      attempt.result = {DispatchOutcome::Deferred, kReasonBeingWritten};
      return attempt;
    }
    attempt.result = runner_.Run(request.dispatcher, attempt.claimed, end_);
  }
  // A writer that reopened the label after the check went on writing into the claimed file: the
  // printer got what was there when it read it, which may be half a label.
  if (attempt.result.outcome == DispatchOutcome::Printed) {
    const std::optional<FileStamp> printed = StampOf(attempt.claimed);
    if (printed && *printed != *after) {
      attempt.result = {DispatchOutcome::Failed, kReasonChangedWhilePrinting};
    }
  }
  attempt.stamp = *after;
  return attempt;
}

bool LabelJob::StillOpenForWriting(const fs::path& file) {
  const auto until = std::chrono::steady_clock::now() + kHeldForAnInstant;
  while (writers_.IsOpenForWriting(file)) {
    if (std::chrono::steady_clock::now() >= until) return true;
    WaitUnlessStopped(kClaimRetryPause, end_);
  }
  return false;
}

PrintAttempt LabelJob::Claim(const fs::path& file, const fs::path& claimFolder, std::uintmax_t size,
                             const LabelLook& seen) {
  if (!self_) self_ = processes_.Self();
  PrintAttempt attempt{{}, size, {}};
  attempt.claimFolder = std::make_shared<const HeldFolder>(HeldFolder::Open(claimFolder));
  const fs::path claimed =
      claimFolder / PathFromText(ClaimName(*self_, nextClaim_++, kLabelFileName));
  std::error_code error;
  // Another desk's look at the label holds it for an instant: its claim is tried again at once
  // before the label counts as held open by another program.
  const auto until = std::chrono::steady_clock::now() + kHeldForAnInstant;
  bool taken = false;
  while (!(taken = RenameToFreeName(file, claimed, error))) {
    if (!IsHeldByAnotherProgram(error) || std::chrono::steady_clock::now() >= until) break;
    WaitUnlessStopped(kClaimRetryPause, end_);
  }
  if (taken) {
    attempt.claimed = claimed;
    return attempt;
  }
  if (!Present(file)) return NotClaimed({DispatchOutcome::Gone, kReasonGone}, size, file, seen);
  attempt.claimFolder = nullptr;
  attempt.result = {DispatchOutcome::Deferred, kReasonHeldOpen};
  if (error && IsMissingPermission(error)) {
    // The label leaves the monitored folder for the claim folder: one of the two is closed to
    // this program.
    const fs::path closed = MayWriteInto(claimFolder) ? file.parent_path() : claimFolder;
    attempt.problem = Problem{PassProblem::NoWritePermission, FolderText(closed)};
  }
  return attempt;
}

PrintAttempt LabelJob::NotClaimed(DispatchResult result, std::uintmax_t size, const fs::path& file,
                                  const LabelLook& seen) {
  PrintAttempt attempt{std::move(result), size, {}};
  attempt.claimedElsewhere = ClaimedByAnotherCopy(file, seen);
  return attempt;
}

bool LabelJob::ClaimedByAnotherCopy(const fs::path& file, const LabelLook& seen) {
  // Still there as the same file: nobody took it.
  if (!seen.identity.Known() || SameFile(LookAtLabel(file), seen)) return false;
  if (!self_) self_ = processes_.Self();
  const fs::path folder = file.parent_path();
  const fs::path printed = folder / PathFromText(kPrintedFolderName);
  for (const fs::path& claims : {folder, printed}) {
    std::error_code error;
    for (fs::directory_iterator it(claims, error), end; !error && it != end; it.increment(error)) {
      const std::optional<ClaimOwner> owner =
          OwnerOfClaim(TextFromPath(it->path().filename()), kLabelFileName);
      if (owner && *owner != *self_ && SameFile(LookAtLabel(it->path()), seen)) return true;
    }
  }
  // Printed or failed already by the copy that took it.
  for (const fs::path& filed : {printed, folder / PathFromText(kFailedFolderName)}) {
    if (SameFile(LookAtLabel(filed / PathFromText(kLabelFileName)), seen)) return true;
  }
  return false;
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

void LabelJob::ArquivarEtiquetasPendentes(const PassRequest& request, const Paths& paths,
                                          PassState& state) {
  for (auto own = unfiled_.begin(); own != unfiled_.end();) {
    const fs::path claim = WhereNow(own->first, own->second.claimFolder.get());
    std::error_code filingError;
    if (!Present(claim) ||
        MoverArquivo(claim, own->second.target, own->second.filing, &filingError)) {
      own = unfiled_.erase(own);
    } else {
      state.problem = FilingProblem(filingError, own->second.target);
      ++own;
    }
  }
  const auto unfiled = [&](const fs::path& claim) {
    return std::any_of(unfiled_.begin(), unfiled_.end(),
                       [&](const auto& own) { return own.first.filename() == claim.filename(); });
  };

  std::vector<std::pair<fs::path, ClaimOwner>> claims;
  for (const fs::path& folder : {paths.monitored, paths.printed}) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      const std::optional<ClaimOwner> owner =
          OwnerOfClaim(TextFromPath(it->path().filename()), kLabelFileName);
      if (owner && !unfiled(it->path())) claims.emplace_back(it->path(), *owner);
    }
  }
  if (claims.empty()) return;

  if (!self_) self_ = processes_.Self();
  for (const auto& [claim, owner] : claims) {
    const bool leftBehind = owner == *self_ || (ClaimedOnThisComputer(owner, *self_) &&
                                                !processes_.IsRunning(owner.pid, owner.start));
    if (!leftBehind) continue;
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(claim, sizeError);
    std::error_code filingError;
    if (const std::optional<fs::path> filed =
            MoverArquivo(claim, paths.failed, Filing::KeepOlder, &filingError)) {
      LabelHandled handled;
      // What was not a label was only being moved aside, never printed.
      const LabelKind kind = LookAtLabel(*filed).kind;
      handled.result = kind == LabelKind::File || kind == LabelKind::Missing
                           ? DispatchResult{DispatchOutcome::Failed, kReasonLeftBehind}
                           : DispatchResult{DispatchOutcome::Refused, NotALabelReason(kind)};
      handled.target = request.target;
      handled.size = sizeError ? 0 : size;
      handled.filed = *filed;
      state.leftBehind.push_back(std::move(handled));
    } else {
      state.problem = FilingProblem(filingError, paths.failed);
    }
  }
}

}  // namespace kalvero

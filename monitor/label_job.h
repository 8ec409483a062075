// The label job: one pass over the monitored folder. Finds the label file that another program
// leaves there, sends it unchanged to the label printer and files it away.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

#include "monitor/claim.h"
#include "monitor/dispatch_runner.h"
#include "monitor/label_file.h"
#include "monitor/open_writers.h"
#include "monitor/pass_request.h"
#include "monitor/pass_state.h"
#include "monitor/status.h"
#include "printers/dispatcher.h"

namespace kalvero {

// The only file a pass looks for, directly inside the monitored folder.
inline constexpr std::string_view kLabelFileName = "Etiqueta_OS214Plus.txt";
// Subfolders (without their separator) for labels sent to the printer and for failed ones.
inline constexpr std::string_view kPrintedFolderName = "Impressos";
inline constexpr std::string_view kFailedFolderName = "Erro";

// Identifies one version of a label file: another program writing a new label changes it.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type lastWrite{};
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> StampOf(const std::filesystem::path& file);

// How a filed label is kept in its subfolder.
enum class Filing {
  // "Impressos": the new label replaces the one of the same name.
  Replace,
  // "Erro": every failed label must be printed again by hand, so the one already there is kept
  // under a name with its time before the new one takes the usual name.
  KeepOlder,
};

// A file time in the local time zone, formatted with strftime's `format`; empty when it cannot be
// converted.
std::string LocalFileTimeText(std::filesystem::file_time_type time, const char* format);

// The label file's name without its extension, and the extension with its dot.
std::string LabelStem();
std::string LabelExtension();

// The name an older label is set aside under in "Erro": the label's name with the local time of
// its last write, e.g. "Etiqueta_OS214Plus 2026-12-15 09-41-07.txt".
std::string SetAsideName(std::filesystem::file_time_type lastWrite);

// True when a rename failed because the program may not write into a folder concerned (on
// Windows, not a file held open by another program): a problem for the operator, not a label
// that passes by itself.
bool IsMissingPermission(const std::error_code& renameError);

// What became of a label a pass handed to the printer.
struct PrintAttempt {
  DispatchResult result;
  // The label's size when it was looked at.
  std::uintmax_t size = 0;
  // The label's working name once it was claimed; empty when it was not claimed (a label that is
  // still being written or that has gone stays untouched).
  std::filesystem::path claimed;
  // What stopped the claim when it was not the label itself: a folder the program may not write.
  std::optional<Problem> problem = std::nullopt;
  // The label as it was handed to the printer.
  std::optional<FileStamp> stamp = std::nullopt;
  // The folder the label was claimed in, held: the claim is found there even when the folder's
  // path has been given to another folder meanwhile.
  std::shared_ptr<const HeldFolder> claimFolder = nullptr;
  // Another running copy of the program (another desk on a shared folder) claimed the label
  // first: not this desk's event.
  bool claimedElsewhere = false;
};

class LabelJob {
 public:
  // `limits`: how long a label may wait for its printer.
  explicit LabelJob(StatusIndicator& status, ProcessTable& processes = SystemProcessTable(),
                    WriterCheck& writers = SystemWriterCheck(), DispatchLimits limits = {})
      : status_(status), processes_(processes), writers_(writers), runner_(limits) {}

  // One pass over `request`'s folder, its label sent to `request`'s printer and recorded under its
  // text. Shows its progress through the status indicator, and tells the pass observer what it
  // met when it ends. Passes run one at a time, on the pass's worker (the caller keeps them
  // apart); so do ArquivarPendentes and VigiarEscritores.
  void MonitorarPasta(const PassRequest& request);

  // True while the job of a label given up without its answer still runs: the next label waits
  // for a later pass.
  bool PrinterBusy() const { return runner_.Busy(); }

  // Who is told the state of every pass; null: nobody.
  void SetPassObserver(PassObserver* observer) { observer_ = observer; }

  // Requested when the program is asked to end: the label being printed then gets the end grace,
  // no longer its whole deadline.
  void SetEndRequest(std::stop_token end) { end_ = std::move(end); }

  // Has the writer check follow the monitored folder's writes from now on (every pass does it
  // too): the program asks as soon as a folder is loaded or chosen, so that a writer that starts
  // before the first pass is seen all the same.
  void VigiarEscritores(const PassRequest& request);

  // Files the claimed labels left behind in the monitored folder (see below) without looking for
  // a new label; the program runs it at start-up, so what a killed run left is in "Erro" before
  // the first pass. Every pass does it too, before it looks for a label.
  void ArquivarPendentes(const PassRequest& request);

  // Dispatches one label file: shows "Imprimindo", then, unless the label is gone or still
  // being written, claims it into its working name inside `claimFolder` and hands that to the
  // printer through the dispatch runner. Only a plain file is printed: a link, a FIFO or a
  // device at the label's name is claimed as it is (never what it points to) and refused; the
  // claimed name is judged again on its opened handle, held until the printer is done. A label
  // written anew at the usual name meanwhile is a new label, left for a later pass. A label that
  // changed while it was printed (its writer went on writing into it) is not printed whole: it
  // fails, to be printed again from "Erro".
  PrintAttempt ImprimirEtiqueta(const PassRequest& request, const std::filesystem::path& file,
                                const std::filesystem::path& claimFolder);

  // Files `file` into `folder` under the label file's name, as `filing` says. When that name
  // cannot be taken (the file there is held open by another program), the label is filed beside
  // it under the first free numbered name, "Etiqueta_OS214Plus (2).txt": a printed label must
  // never stay where it would be printed again. The path it was filed under; nullopt when it
  // could not be moved at all, with the rename's last error in `renameError` when given.
  static std::optional<std::filesystem::path> MoverArquivo(const std::filesystem::path& file,
                                                           const std::filesystem::path& folder,
                                                           Filing filing = Filing::Replace,
                                                           std::error_code* renameError = nullptr);

 private:
  // The monitored folder's paths for this pass; nullopt when the folder text is empty or names no
  // folder.
  struct Paths {
    std::filesystem::path label;
    std::filesystem::path printed;
    std::filesystem::path failed;
    std::filesystem::path monitored;
  };
  static std::optional<Paths> PathsOfThisPass(const std::string& folder, PassState& state);
  void RunPass(const PassRequest& request, PassState& state);
  // The label at the usual name, if any: printed, then filed.
  void HandleLabel(const PassRequest& request, const Paths& paths, PassState& state);
  // True when the label stays open for writing longer than another desk's look at it takes.
  bool StillOpenForWriting(const std::filesystem::path& file);
  // As the public one, with the label as the pass saw it at its name.
  PrintAttempt ImprimirEtiqueta(const PassRequest& request, const std::filesystem::path& file,
                                const std::filesystem::path& claimFolder, const LabelLook& seen);
  // Claims `file` into a working name inside `claimFolder`: the attempt with `claimed` set, or,
  // when the claim failed, the attempt as it ends.
  PrintAttempt Claim(const std::filesystem::path& file, const std::filesystem::path& claimFolder,
                     std::uintmax_t size, const LabelLook& seen);
  // The attempt of a label that was not claimed, told as not this desk's own when another copy
  // of the program holds the very file `seen`.
  PrintAttempt NotClaimed(DispatchResult result, std::uintmax_t size,
                          const std::filesystem::path& file, const LabelLook& seen);
  bool ClaimedByAnotherCopy(const std::filesystem::path& file, const LabelLook& seen);
  // Files the claimed labels that a pass left behind: this run's own ones whose filing failed
  // (found in the folder they were claimed in, wherever it is now), and those of runs of the
  // program on this computer that ended before filing theirs (killed, or the computer went down),
  // in the monitored folder and in "Impressos", where earlier versions claimed. Those may or may
  // not have been printed: they go to "Erro" and are never printed again by themselves. Claims of
  // copies that still run are left alone.
  void ArquivarEtiquetasPendentes(const PassRequest& request, const Paths& paths, PassState& state);

  StatusIndicator& status_;
  ProcessTable& processes_;
  WriterCheck& writers_;
  DispatchRunner runner_;
  PassObserver* observer_ = nullptr;
  std::stop_token end_;
  std::optional<ClaimOwner> self_;
  std::uint64_t nextClaim_ = 0;
  // This run's claimed labels that could not be filed yet, by the working name they were claimed
  // under, with the folder they were claimed in and the folder and filing each belongs to;
  // retried at every pass.
  struct Unfiled {
    std::shared_ptr<const HeldFolder> claimFolder;
    std::filesystem::path target;
    Filing filing = Filing::Replace;
  };
  std::map<std::filesystem::path, Unfiled> unfiled_;
  // What was last refused where it stood (it could not be moved as it is): told once while the
  // same file stays at the name.
  std::optional<LabelLook> refusedInPlace_;
};

}  // namespace kalvero

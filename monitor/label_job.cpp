#include "monitor/label_job.h"

#include <system_error>

#include "monitor/folder.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {
constexpr char kReasonGone[] = "a etiqueta sumiu antes da impressão";
constexpr char kReasonBeingWritten[] = "a etiqueta ainda está sendo gravada por outro programa";
}  // namespace

std::optional<FileStamp> StampOf(const fs::path& file) {
  if (!FileExists(file)) return std::nullopt;
  std::error_code sizeError, timeError;
  FileStamp stamp{fs::file_size(file, sizeError), fs::last_write_time(file, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

void LabelJob::MonitorarPasta() {
  // Status changes let window events run; nothing in them may start a second pass over the
  // same folder while this one waits for the printer.
  if (running_) return;
  running_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{running_};

  const std::string trimmed = Trim(folderSource_());
  if (trimmed.empty()) return;
  const std::string folder = IncluirSeparador(trimmed);
  if (!DirectoryExists(PathFromText(folder))) return;

  const fs::path label = PathFromText(folder + std::string(kLabelFileName));
  if (!FileExists(label)) return;

  const fs::path printed = PathFromText(IncluirSeparador(folder + std::string(kPrintedFolderName)));
  const fs::path failed = PathFromText(IncluirSeparador(folder + std::string(kFailedFolderName)));
  GarantirPasta(printed);
  GarantirPasta(failed);
  // A label that could not be filed afterwards would be printed again at every pass.
  if (!DirectoryExists(printed) || !DirectoryExists(failed)) return;

  if (unfiled_) {
    if (unfiled_->file == label && StampOf(label) == unfiled_->stamp) {
      if (MoverArquivo(label, unfiled_->target)) unfiled_.reset();
      return;
    }
    unfiled_.reset();
  }

  const std::optional<FileStamp> stamp = StampOf(label);
  fs::path target;
  switch (ImprimirEtiqueta(label).outcome) {
    case DispatchOutcome::Printed:
      target = printed;
      break;
    case DispatchOutcome::Failed:
    case DispatchOutcome::NotStarted:
    case DispatchOutcome::Refused:
      target = failed;
      break;
    case DispatchOutcome::Deferred:
    case DispatchOutcome::Gone:
      return;
  }
  if (!MoverArquivo(label, target) && stamp) unfiled_ = UnfiledLabel{label, *stamp, target};
}

DispatchResult LabelJob::ImprimirEtiqueta(const fs::path& file) {
  const std::optional<FileStamp> before = StampOf(file);
  if (!before) return {DispatchOutcome::Gone, kReasonGone};
  // A label still being written would reach the printer cut short.
  if (dispatcher_.IsBeingWritten(file)) return {DispatchOutcome::Deferred, kReasonBeingWritten};

  status_.AtualizarSituacao(sitImprimindo);

  const std::optional<FileStamp> after = StampOf(file);
  if (!after) return {DispatchOutcome::Gone, kReasonGone};
  if (*after != *before || dispatcher_.IsBeingWritten(file)) {
    return {DispatchOutcome::Deferred, kReasonBeingWritten};
  }
  return dispatcher_.Dispatch(file);
}

bool LabelJob::MoverArquivo(const fs::path& file, const fs::path& folder) {
  GarantirPasta(folder);
  const fs::path target = PathFromText(IncluirSeparador(TextFromPath(folder))) / file.filename();
  std::error_code ignored;
  if (FileExists(target)) fs::remove(target, ignored);
  std::error_code error;
  fs::rename(file, target, error);
  return !error;
}

}  // namespace kalvero

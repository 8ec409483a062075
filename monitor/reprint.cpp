#include "monitor/reprint.h"

#include <algorithm>
#include <system_error>

#include "monitor/folder.h"
#include "monitor/label_file.h"
#include "monitor/label_job.h"
#include "support/path_text.h"
#include "support/plain_file.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

// Day first, as the operator reads dates.
constexpr char kFileTimeFormat[] = "%d/%m/%Y %H:%M:%S";

std::string FileTimeText(fs::file_time_type lastWrite) {
  return LocalFileTimeText(lastWrite, kFileTimeFormat);
}

// The names a label is kept under in "Erro": the usual one, or the label's stem followed by a
// space and what tells it apart (its time, a number). Working names start with a dot.
bool IsKeptLabelName(const std::string& name) {
  static const std::string stem = LabelStem();
  static const std::string extension = LabelExtension();
  if (name == kLabelFileName) return true;
  return name.size() > stem.size() + 1 + extension.size() && name.starts_with(stem + " ") &&
         name.ends_with(extension);
}

struct Found {
  ReprintableLabel label;
  fs::file_time_type lastWrite;
};

void AddIfLabel(const fs::path& file, const std::string& subfolder, std::vector<Found>& found) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) return;
  const fs::file_time_type lastWrite = fs::last_write_time(file, error);
  if (error) return;
  const std::string name = subfolder + kPathSeparator + TextFromPath(file.filename());
  found.push_back({{file, name, FileTimeText(lastWrite)}, lastWrite});
}

}  // namespace

std::vector<ReprintableLabel> ReprintableLabels(const fs::path& monitoredFolder) {
  std::vector<Found> found;
  try {
    const std::string printed(kPrintedFolderName);
    const std::string failed(kFailedFolderName);
    AddIfLabel(monitoredFolder / PathFromText(printed) / PathFromText(kLabelFileName), printed,
               found);
    std::error_code error;
    for (fs::directory_iterator it(monitoredFolder / PathFromText(failed), error), end;
         !error && it != end; it.increment(error)) {
      if (IsKeptLabelName(TextFromPath(it->path().filename())))
        AddIfLabel(it->path(), failed, found);
    }
  } catch (...) {
    // A folder that cannot be read offers what was found so far.
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.lastWrite > b.lastWrite; });
  std::vector<ReprintableLabel> labels;
  labels.reserve(found.size());
  for (Found& each : found) labels.push_back(std::move(each.label));
  return labels;
}

ReprintResult PutBackKeptLabel(std::string_view bytes, const fs::path& monitoredFolder) {
  if (!DirectoryExists(monitoredFolder)) return ReprintResult::NoFolder;
  const fs::path working = monitoredFolder / PathFromText(kReprintWorkingName);
  std::error_code error;
  // What an earlier attempt left (a link there goes itself, never what it leads to).
  fs::remove(working, error);
  {
    PlainFile file = PlainFile::Open(working, PlainFile::Access::CreateNew, error);
    if (!file) return ReprintResult::NotMoved;
    if (file.Append(bytes)) {
      file = PlainFile();
      fs::remove(working, error);
      return ReprintResult::NotMoved;
    }
  }
  // Written whole and closed before the pass can see it at the usual name.
  const ReprintResult result = PutBackForPrinting(working, monitoredFolder);
  if (result != ReprintResult::Done) fs::remove(working, error);
  return result == ReprintResult::Gone ? ReprintResult::NotMoved : result;
}

ReprintResult PutBackForPrinting(const fs::path& label, const fs::path& monitoredFolder) {
  if (!DirectoryExists(monitoredFolder)) return ReprintResult::NoFolder;
  const fs::path usual = monitoredFolder / PathFromText(kLabelFileName);
  std::error_code error;
  // A rename replaces what is at its target: the label another program left there would be lost.
  if (fs::exists(fs::symlink_status(usual, error))) return ReprintResult::LabelWaiting;
  if (!FileExists(label)) return ReprintResult::Gone;
  // "Erro" may be on another disk: the label comes back by a flushed copy there.
  if (MoveToFreeName(label, usual, error)) return ReprintResult::Done;
  return error ? ReprintResult::NotMoved : ReprintResult::LabelWaiting;
}

}  // namespace kalvero

#include "program/history_page.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "monitor/folder.h"
#include "monitor/label_job.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

// Day first, as the operator reads dates.
constexpr char kTimeFormat[] = "%02d/%02d/%04d %02d:%02d:%02d";
constexpr char kFileTimeFormat[] = "%d/%m/%Y %H:%M:%S";
constexpr char kReprintQuestionStart[] = "Imprimir de novo a etiqueta \"";
constexpr char kReprintQuestionEnd[] =
    "\"?\n\nEla volta para a pasta monitorada e é impressa na próxima passagem.";
// The parts of a history row's tip.
constexpr char kTipOutcomeSeparator[] = " — ";
constexpr char kTipLineBreak[] = "\n";
constexpr char kTipPrinterStart[] = "Impressora \"";
constexpr char kTipPrinterEnd[] = "\"";
constexpr char kTipSizeSeparator[] = ", ";
constexpr char kTipOneByte[] = "1 byte";
constexpr char kTipBytes[] = " bytes";
constexpr char kTipReasonStart[] = "Motivo: ";

std::string TimeText(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, kTimeFormat, time.day, time.month, time.year, time.hour,
                time.minute, time.second);
  return text;
}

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

// The row's whole text: the time and the outcome, `afterOutcome`, the printer and the size when
// the entry has them, then the reason on a line of its own when there is one.
std::string WholeEntry(const HistoryRow& row, const char* afterOutcome) {
  std::string tip = row.time;
  tip.append(kTipOutcomeSeparator).append(row.outcome);
  // The printer is quoted: names and ports may end in ':' or hold commas of their own.
  std::string label;
  if (!row.printer.empty())
    label.append(kTipPrinterStart).append(row.printer).append(kTipPrinterEnd);
  if (!row.size.empty()) {
    if (!label.empty()) label.append(kTipSizeSeparator);
    if (row.size == "1") {
      label.append(kTipOneByte);
    } else {
      label.append(row.size).append(kTipBytes);
    }
  }
  if (!label.empty()) tip.append(afterOutcome).append(label);
  if (!row.reason.empty()) tip.append(kTipLineBreak).append(kTipReasonStart).append(row.reason);
  return tip;
}

}  // namespace

HistoryRow HistoryRowOf(const LogEntry& entry) {
  // A problem stops every pass whatever the printer: the record's target names none.
  const bool problem =
      entry.outcome == LogOutcome::ProblemStarted || entry.outcome == LogOutcome::ProblemEnded;
  return {TimeText(entry.time), std::string(OutcomeWord(entry.outcome)),
          problem ? std::string() : entry.target,
          entry.size ? std::to_string(*entry.size) : std::string(), entry.reason};
}

std::string HistoryTip(const HistoryRow& row) {
  return WholeEntry(row, kTipLineBreak);
}

std::string HistoryEntryText(const std::vector<HistoryRow>& rows,
                             std::optional<std::size_t> chosen) {
  if (rows.empty()) return {};
  if (!chosen || *chosen >= rows.size()) return kHistoryNoneChosen;
  return WholeEntry(rows[*chosen], kTipOutcomeSeparator);
}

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

ReprintResult PutBackForPrinting(const fs::path& label, const fs::path& monitoredFolder) {
  if (!DirectoryExists(monitoredFolder)) return ReprintResult::NoFolder;
  const fs::path usual = monitoredFolder / PathFromText(kLabelFileName);
  std::error_code error;
  // A rename replaces what is at its target: the label another program left there would be lost.
  if (fs::exists(fs::symlink_status(usual, error))) return ReprintResult::LabelWaiting;
  if (!FileExists(label)) return ReprintResult::Gone;
  fs::rename(label, usual, error);
  return error ? ReprintResult::NotMoved : ReprintResult::Done;
}

std::string ReprintQuestion(const ReprintableLabel& label) {
  return kReprintQuestionStart + label.name + kReprintQuestionEnd;
}

}  // namespace kalvero

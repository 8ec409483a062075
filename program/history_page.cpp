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
constexpr char kReprintQuestionStart[] = "Imprimir de novo a etiqueta ";
constexpr char kReprintQuestionQuote[] = "\"";
constexpr char kReprintQuestionDay[] = "de ";
constexpr char kReprintQuestionEnd[] =
    "?\n\nEla volta para a pasta monitorada e é impressa na próxima passagem.";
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

std::vector<std::string> HistoryColumns(const HistoryRow& row) {
  return {row.time, row.outcome, row.printer, row.size, row.reason};
}

std::vector<std::string> ReprintColumns(const ReprintableLabel& label) {
  return {label.name, label.time};
}

std::optional<std::size_t> KeptHistoryChoice(const std::vector<HistoryRow>& before,
                                             std::optional<std::size_t> chosen,
                                             const std::vector<HistoryRow>& after) {
  if (!chosen || *chosen >= before.size()) return std::nullopt;
  const auto found = std::find(after.begin(), after.end(), before[*chosen]);
  if (found == after.end()) return std::nullopt;
  return static_cast<std::size_t>(found - after.begin());
}

std::optional<std::size_t> KeptReprintChoice(const std::vector<ReprintableLabel>& before,
                                             std::optional<std::size_t> chosen,
                                             const std::vector<ReprintableLabel>& after) {
  if (!chosen || *chosen >= before.size()) return std::nullopt;
  const std::string& name = before[*chosen].name;
  if (name.empty()) return std::nullopt;
  const auto found =
      std::find_if(after.begin(), after.end(),
                   [&name](const ReprintableLabel& label) { return label.name == name; });
  if (found == after.end()) return std::nullopt;
  return static_cast<std::size_t>(found - after.begin());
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

std::string ReprintQuestion(const ReprintableLabel& label) {
  return kReprintQuestionStart + (kReprintQuestionQuote + label.name + kReprintQuestionQuote) +
         kReprintQuestionEnd;
}

std::string ReprintQuestion(const ArchivedEntry& entry) {
  std::string question = kReprintQuestionStart;
  if (!entry.firstText.empty()) {
    question.append(kReprintQuestionQuote).append(entry.firstText).append(kReprintQuestionQuote);
    question.append(" ");
  }
  return question + kReprintQuestionDay + HistoryRowOf(entry.record).time + kReprintQuestionEnd;
}

}  // namespace kalvero

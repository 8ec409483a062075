// Which filed labels can be printed again, and putting one back: beside the filing rules they
// follow ("Impressos" keeps the latest printed label at the usual name, "Erro" every failed one).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kalvero {

// A label kept in "Impressos" or "Erro" that the operator may print again.
struct ReprintableLabel {
  std::filesystem::path file;
  std::string name;  // as the list shows it: "Erro\Etiqueta_OS214Plus (2).txt"
  std::string time;  // its last write, local time: "15/12/2026 09:41:07"
  bool operator==(const ReprintableLabel&) const = default;
};

// The labels of `monitoredFolder` that can be printed again, newest first: the latest printed
// one (the usual name in "Impressos") and every label kept in "Erro" — the usual name, the ones
// set aside under their time and the numbered ones. Working names of a print under way and
// anything else are left out. Empty when the folder is missing; never throws.
std::vector<ReprintableLabel> ReprintableLabels(const std::filesystem::path& monitoredFolder);

// What became of a request to print a label again.
enum class ReprintResult {
  Done,          // the label is back at the usual name; the next pass prints it
  LabelWaiting,  // a label waits at the usual name already: nothing was moved
  NoFolder,      // the monitored folder is missing
  Gone,          // the chosen label is no longer there
  NotMoved,      // the file system refused the move
};

// Puts `label` back into `monitoredFolder` under the label file's usual name, unless a label is
// waiting there: another program's new label must never be replaced by an old one.
ReprintResult PutBackForPrinting(const std::filesystem::path& label,
                                 const std::filesystem::path& monitoredFolder);

// The name a kept label's bytes are written under in the monitored folder before they are put
// back (PutBackForPrinting): no pass prints it or takes it for a claim a killed run left.
inline constexpr std::string_view kReprintWorkingName = ".reimpressao.Etiqueta_OS214Plus.txt";

// Puts a label of the archive back as PutBackForPrinting does: `bytes` written whole under
// kReprintWorkingName, then moved to the usual name unless a label waits there (then removed).
// Never Gone.
ReprintResult PutBackKeptLabel(std::string_view bytes,
                               const std::filesystem::path& monitoredFolder);

}  // namespace kalvero

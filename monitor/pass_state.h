// What one pass over the monitored folder met: the problem that stopped it, if any, and the
// labels it handled. The pass fills it; the record of what happened and the notices are made
// from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "monitor/reprint.h"
#include "printers/dispatcher.h"

namespace kalvero {

enum class PassProblem {
  NoFolder,             // no monitored folder has been chosen
  FolderMissing,        // the monitored folder does not exist
  NotAFolder,           // the monitored path names a file
  SubfolderNotCreated,  // "Impressos" or "Erro" cannot be created
  LabelNotFiled,        // a handled label cannot be moved into its subfolder
  NoWritePermission,    // the program may not write into the folder named (the monitored folder,
                        // "Impressos" or "Erro"): the label cannot be claimed or filed
};

struct Problem {
  PassProblem kind = PassProblem::FolderMissing;
  std::string subject;  // the folder concerned, as the user knows it (UTF-8); may be empty
  bool operator==(const Problem&) const = default;
};

// What a pass did with a label it found.
struct LabelHandled {
  DispatchResult result;
  std::string target;  // the printer's "Porta" text, e.g. "LPT1:" (PassRequest::target)
  std::uintmax_t size = 0;
  // Where the label was filed ("Impressos", "Erro", under the name it got there); empty while it
  // is not filed (left for a later pass, or its filing failed).
  std::filesystem::path filed = {};
  // The name its bytes were kept under in the labels' archive (archive/label_archive.h), which
  // its record line carries; empty when none was kept. The program fills it once it is filed.
  std::string label = {};
  bool operator==(const LabelHandled&) const = default;
};

struct PassState {
  std::optional<Problem> problem;
  // The label this pass found at the usual name, if it got as far as looking at one.
  std::optional<LabelHandled> label;
  // Labels a run that ended left claimed, filed into "Erro" by this pass.
  std::vector<LabelHandled> leftBehind = {};
  // The filed labels that can be printed again once this pass has ended, newest first (none
  // without a monitored folder); nothing when the pass did not look (the labels a killed run
  // left, filed at start-up).
  std::optional<std::vector<ReprintableLabel>> reprintable = std::nullopt;
};

// Told the state of every pass when it ends.
class PassObserver {
 public:
  virtual ~PassObserver() = default;
  virtual void PassFinished(const PassState& state) = 0;
};

}  // namespace kalvero

// The program's own archive of labels (archive/label_archive.h) made for the window "Etiqueta" in
// a test or a picture of the guide: each sample label kept and its record added, oldest first, as
// the passes would have, with bounds that never prune the sample's day.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "archive/label_archive.h"
#include "history/label_log.h"

namespace kalvero::testing {

struct SampleLabelKept {
  LogEntry record;  // its label is filled in
  std::string bytes;
};

// `kept` oldest first; throws std::runtime_error with the archive's reason when it fails.
inline std::unique_ptr<LabelArchive> SampleArchive(const std::filesystem::path& folder,
                                                   std::span<SampleLabelKept> kept) {
  ArchiveLimits limits;
  limits.maxAge = std::chrono::days(100 * 365);
  ArchiveFailure failure;
  std::unique_ptr<LabelArchive> archive = OpenLabelArchive(folder, limits, failure);
  if (!archive) throw std::runtime_error(failure.text);
  const LabelStore store(folder);
  for (SampleLabelKept& label : kept) {
    const std::optional<LabelId> id = store.Keep(label.bytes, failure);
    if (!id) throw std::runtime_error(failure.text);
    label.record.label = *id;
    if (!archive->Add(label.record, std::nullopt, failure)) throw std::runtime_error(failure.text);
  }
  return archive;
}

}  // namespace kalvero::testing

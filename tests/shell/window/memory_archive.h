// An archive of labels kept in memory, answering as the program's archive does (newest first,
// the outcome, day and "older than" filters, a text found in the first text), for the window
// "Etiqueta" in the tests and in the pictures of the guide.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "archive/label_archive.h"

namespace kalvero::testing {

// Day of a local time, for the archive's day filters.
inline auto DayOf(const LocalTime& time) {
  return std::tuple(time.year, time.month, time.day);
}

// The archive as the viewer asks it, in memory: its entries newest first, the labels by id.
class MemoryArchive final : public LabelArchive {
 public:
  std::optional<std::int64_t> Add(const LogEntry&, std::optional<std::int64_t>,
                                  ArchiveFailure&) noexcept override {
    return std::nullopt;
  }
  std::vector<ArchivedEntry> Search(const ArchiveQuery& query) noexcept override {
    searches.push_back(query);
    std::vector<ArchivedEntry> found;
    for (const ArchivedEntry& entry : entries) {
      if (query.outcome && entry.record.outcome != *query.outcome) continue;
      if (query.from && DayOf(entry.record.time) < DayOf(*query.from)) continue;
      if (query.to && DayOf(entry.record.time) > DayOf(*query.to)) continue;
      if (query.olderThan && entry.id >= *query.olderThan) continue;
      if (entry.firstText.find(query.text) == std::string::npos) continue;
      found.push_back(entry);
      if (found.size() == query.limit) break;
    }
    return found;
  }
  std::optional<ArchivedEntry> Entry(std::int64_t id) noexcept override {
    for (const ArchivedEntry& entry : entries) {
      if (entry.id == id) return entry;
    }
    return std::nullopt;
  }
  std::optional<ArchivedEntry> Next(std::int64_t, const ArchiveQuery&, bool) noexcept override {
    return std::nullopt;
  }
  std::optional<std::string> LabelBytes(const LabelId& id) noexcept override {
    const auto label = labels.find(id);
    if (label == labels.end()) return std::nullopt;
    return label->second;
  }
  void Prune(const LocalTime&) noexcept override {}

  std::vector<ArchivedEntry> entries;
  std::map<LabelId, std::string> labels;
  std::vector<ArchiveQuery> searches;
};

}  // namespace kalvero::testing

// How much of the labels' archive is kept (archive/label_archive.h), apart from the archive itself
// so that the settings file can be read without it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kalvero {

// Oldest entries go first when any bound is passed; a label's content goes with the last entry
// that names it. Read from the settings file (the program's defaults below); `enabled = false`
// keeps nothing new (what is kept stays until the bounds remove it).
struct ArchiveLimits {
  bool enabled = true;
  std::chrono::days maxAge{365};
  std::size_t maxEntries = 200'000;
  // The kept labels' own bytes; the index and the journal add about a fifth to it on disk.
  std::uintmax_t maxBytes = 1024ull * 1024 * 1024;
  bool operator==(const ArchiveLimits&) const = default;
};

}  // namespace kalvero

// How much of the labels' archive is kept (archive/label_archive.h), apart from the archive itself
// so that the settings file can be read without it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kalvero {

// Disks give a file whole blocks of this size (NTFS and ext4 alike): a label of 300 bytes takes
// 4 KiB, and a bound of the labels' own bytes would let the archive take ten times its size.
inline constexpr std::uintmax_t kArchiveBlockBytes = 4096;
inline constexpr std::uintmax_t ArchiveFootprint(std::uintmax_t bytes) {
  return (bytes + kArchiveBlockBytes - 1) / kArchiveBlockBytes * kArchiveBlockBytes;
}

// Oldest entries go first when any bound is passed; a label's content goes with the last entry
// that names it. Read from the settings file (the program's defaults below); `enabled = false`
// keeps nothing new (what is kept stays until the bounds remove it).
struct ArchiveLimits {
  bool enabled = true;
  std::chrono::days maxAge{365};
  std::size_t maxEntries = 200'000;
  // What the kept labels take on the disk, each as whole blocks (ArchiveFootprint); the index and
  // the journal add about a sixth to it with labels of a few hundred bytes.
  std::uintmax_t maxBytes = 1024ull * 1024 * 1024;
  bool operator==(const ArchiveLimits&) const = default;
};

}  // namespace kalvero

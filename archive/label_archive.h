// Every label the program handles, kept: each content stored once under the hash of its bytes,
// beside the record, and an index of what happened to it (which record line, which label, its
// texts and barcodes, outcome, day) in an embedded SQLite database with a full-text index, so a
// label of any day can be found by what it says, looked at and printed again.
//
// The record file (history/label_log.h) stays what it is; the archive is its long memory. The
// database is only an index: it can always be rebuilt from the archive's own files (the kept
// labels and the archive's journal of entries), so losing or damaging it loses nothing.
//
// Threads: `LabelStore::Keep` runs on the pass worker beside the dispatch (cheap: a hash and one
// file written once per content); everything of `LabelArchive` runs on one archive worker of the
// program, never on the window's thread. Neither throws: a failure to archive never delays or
// stops printing, it is reported (Portuguese) and the caller tells it once.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/label_log.h"
#include "history/local_time.h"

namespace kalvero {

// The archive's folder, beside the record (the settings file's folder).
inline constexpr std::string_view kArchiveFolderName = "kalveroMonitorArgox.arquivo";
std::filesystem::path ArchiveFolderBeside(const std::filesystem::path& logFile);

// How much is kept. Oldest entries go first when any bound is passed; a label's content goes
// with the last entry that names it. Read from the settings file (the program's defaults below);
// `enabled = false` keeps nothing new (what is kept stays until the bounds remove it).
struct ArchiveLimits {
  bool enabled = true;
  std::chrono::days maxAge{365};
  std::size_t maxEntries = 200'000;
  std::uintmax_t maxBytes = 1024ull * 1024 * 1024;
  bool operator==(const ArchiveLimits&) const = default;
};

// A kept label's name: the lowercase hex SHA-256 of its bytes (64 characters).
using LabelId = std::string;
bool IsLabelId(std::string_view text);

// A job larger than this is not kept (the renderer reads no further either).
inline constexpr std::uintmax_t kMaxArchivedLabelBytes = 64ull * 1024 * 1024;

struct ArchiveFailure {
  std::string text;  // Portuguese, for the notice and the record: what failed and where
};

// The kept contents. Written so that a crash never leaves a half file under a label's name
// (a temporary name, flushed, then renamed); read back only by the program, without following
// links, regular files only, bounded.
class LabelStore {
 public:
  explicit LabelStore(std::filesystem::path folder);

  // Keeps `bytes` once: an id already kept is not written again. Nothing, with the reason, when
  // the archive cannot be written (disk full, no permission, a link where a folder should be).
  std::optional<LabelId> Keep(std::string_view bytes, ArchiveFailure& failure) const noexcept;
  std::optional<std::string> Read(const LabelId& id) const noexcept;
  bool Contains(const LabelId& id) const noexcept;

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// One archived event: a record line (with the label it names) and what the label says.
struct ArchivedEntry {
  std::int64_t id = 0;  // the index's own number, stable until the entry is removed
  LogEntry record;      // record.label names the kept label (empty: none was kept)
  std::string firstText;  // the label's first text in reading order ("" when none)
  std::optional<std::int64_t> reprintOf;  // the entry this one printed again
  bool operator==(const ArchivedEntry&) const = default;
};

// A search over the whole archive, newest first. Every word of `text` must appear in the
// label's texts or barcode data (accents and case ignored: "joao 12345" finds "João … PEDIDO
// 12345"); the other filters are optional.
struct ArchiveQuery {
  std::string text;
  std::optional<LogOutcome> outcome;
  std::optional<LocalTime> from;  // only the day counts
  std::optional<LocalTime> to;    // only the day counts, inclusive
  std::size_t limit = kHistoryEntries;
  std::optional<std::int64_t> olderThan;  // the next page: entries older than this id
};

class LabelArchive {
 public:
  virtual ~LabelArchive() = default;

  // Adds one event to the index and to the archive's journal; the label (if any) was kept by
  // LabelStore::Keep. Extracts the label's texts and barcodes once, here. Applies the bounds.
  virtual std::optional<std::int64_t> Add(const LogEntry& record,
                                          std::optional<std::int64_t> reprintOf,
                                          ArchiveFailure& failure) noexcept = 0;
  virtual std::vector<ArchivedEntry> Search(const ArchiveQuery& query) noexcept = 0;
  virtual std::optional<ArchivedEntry> Entry(std::int64_t id) noexcept = 0;
  // The entries just older / newer than `id` under the same query (the window's arrows).
  virtual std::optional<ArchivedEntry> Next(std::int64_t id, const ArchiveQuery& query,
                                            bool older) noexcept = 0;
  virtual std::optional<std::string> LabelBytes(const LabelId& id) noexcept = 0;
  // Removes what the bounds no longer allow (also done by Add); `now` is the local time.
  virtual void Prune(const LocalTime& now) noexcept = 0;
};

// Opens the archive in `folder` (made when missing), its index opened or, when missing or
// damaged, rebuilt from the kept labels and the journal. Nothing, with the reason, when even
// that fails (the program then goes on without an archive and says so once).
std::unique_ptr<LabelArchive> OpenLabelArchive(const std::filesystem::path& folder,
                                               const ArchiveLimits& limits,
                                               ArchiveFailure& failure);

}  // namespace kalvero

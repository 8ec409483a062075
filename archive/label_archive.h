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
// program, never on the window's thread (a LabelArchive is one SQLite connection that holds the
// index locked for as long as it is open: one per archive and process). LabelStore has no state
// of its own: the pass worker and the archive worker may each have one on the same folder.
// Neither throws: a failure to archive never delays or stops printing, it is reported
// (Portuguese) and the caller tells it once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_limits.h"
#include "history/label_log.h"
#include "history/local_time.h"

namespace kalvero {

// The archive's folder, beside the record (the settings file's folder).
inline constexpr std::string_view kArchiveFolderName = "kalveroMonitorArgox.arquivo";
std::filesystem::path ArchiveFolderBeside(const std::filesystem::path& logFile);

// A kept label's name: the lowercase hex SHA-256 of its bytes (64 characters).
using LabelId = std::string;
bool IsLabelId(std::string_view text);

// The contents' subfolders, named by the first two hex digits of the labels' names.
inline constexpr unsigned kLabelFanOuts = 256;

// A job larger than this is not kept (the renderer reads no further either).
inline constexpr std::uintmax_t kMaxArchivedLabelBytes = 64ull * 1024 * 1024;

// A label's bytes from `file` as the archive takes them: the file itself, never what a link at
// its name points to, a regular file only, no larger than kMaxArchivedLabelBytes. Nothing when it
// cannot be read so.
std::optional<std::string> ReadArchivableLabel(const std::filesystem::path& file) noexcept;

// What a label says, read once by the renderer: every text and barcode's data, one per line (what
// the search looks in), and its first text in reading order (what names the label). Both empty
// for a job the renderer cannot read.
struct LabelWords {
  std::string words;
  std::string firstText;
};
LabelWords WordsOf(std::string_view bytes) noexcept;

struct ArchiveFailure {
  // Portuguese, for the notice and the record: what failed and where. Empty when nothing was kept
  // for a reason that is nobody's fault (the archive is off, the job is too large).
  std::string text;
};

// The kept contents, under the archive's folder (its subfolder "etiquetas", fanned out by the
// first two hex digits of the name). Written so that a crash never leaves a half file under a
// label's name (a temporary name in the subfolder "temporarios", flushed, then renamed); read
// back only by the program, without following links, regular files only, bounded, and checked
// against its name. A link where one of the archive's own subfolders should be is refused.
class LabelStore {
 public:
  // `folder` is the archive's folder; `enabled = false` keeps nothing (ArchiveLimits::enabled).
  explicit LabelStore(std::filesystem::path folder, bool enabled = true);

  // Keeps `bytes` once: an id already kept is not written again. Nothing, with the reason, when
  // the archive cannot be written (disk full, no permission, a link where a folder should be);
  // nothing with an empty reason when the store is off or the job larger than
  // kMaxArchivedLabelBytes.
  std::optional<LabelId> Keep(std::string_view bytes, ArchiveFailure& failure) const noexcept;
  std::optional<std::string> Read(const LabelId& id) const noexcept;
  bool Contains(const LabelId& id) const noexcept;

  // What the archive's upkeep needs: a content no entry names any more goes, every kept name
  // (for the content a crash left without its entry), and the temporaries a crash left behind
  // (only while nothing keeps a label: OpenLabelArchive calls it before the first pass).
  bool Remove(const LabelId& id) const noexcept;
  // All of them, or those of one subfolder (0 to kLabelFanOuts - 1: the name's first byte).
  std::vector<LabelId> List(std::optional<unsigned> fanOut = std::nullopt) const noexcept;
  void RemoveTemporaries() const noexcept;

  const std::filesystem::path& Folder() const { return folder_; }
  bool Enabled() const { return enabled_; }

 private:
  std::filesystem::path folder_;
  bool enabled_ = true;
};

// One archived event: a record line (with the label it names) and what the label says.
struct ArchivedEntry {
  std::int64_t id = 0;    // the index's own number, stable until the entry is removed
  LogEntry record;        // record.label names the kept label (empty: none was kept)
  std::string firstText;  // the label's first text in reading order ("" when none)
  std::optional<std::int64_t> reprintOf;  // the entry this one printed again
  bool operator==(const ArchivedEntry&) const = default;
};

// A search over the whole archive, newest first. Every word of `text` must begin a word of the
// label's texts or barcode data (accents and case ignored: "joao 1234" finds "João … PEDIDO
// 12345"); quotes, stars and words such as AND in it are searched as text. A `text` with no
// letter or digit matches nothing. The other filters are optional.
struct ArchiveQuery {
  std::string text{};
  std::optional<LogOutcome> outcome{};
  std::optional<LocalTime> from{};  // only the day counts
  std::optional<LocalTime> to{};    // only the day counts, inclusive
  std::size_t limit = kHistoryEntries;
  std::optional<std::int64_t> olderThan{};  // the next page: entries older than this id
};

class LabelArchive {
 public:
  virtual ~LabelArchive() = default;

  // Adds one event to the index and to the archive's journal; the label (if any) was kept by
  // LabelStore::Keep. Extracts the label's texts and barcodes once, here. Applies the bounds.
  // Nothing with an empty reason when the archive is off. A label the store no longer holds
  // (removed by the bounds meanwhile) leaves the entry without its label.
  virtual std::optional<std::int64_t> Add(const LogEntry& record,
                                          std::optional<std::int64_t> reprintOf,
                                          ArchiveFailure& failure) noexcept = 0;
  virtual std::vector<ArchivedEntry> Search(const ArchiveQuery& query) noexcept = 0;
  virtual std::optional<ArchivedEntry> Entry(std::int64_t id) noexcept = 0;
  // The entries just older / newer than `id` under the same query (the window's arrows; the
  // query's limit and olderThan are not used).
  virtual std::optional<ArchivedEntry> Next(std::int64_t id, const ArchiveQuery& query,
                                            bool older) noexcept = 0;
  virtual std::optional<std::string> LabelBytes(const LabelId& id) noexcept = 0;
  // Removes what the bounds no longer allow (also done by Add); `now` is the local time.
  virtual void Prune(const LocalTime& now) noexcept = 0;
};

// Opens the archive in `folder` (made when missing), its index opened or, when missing or
// damaged, rebuilt from the kept labels and the journal (the files "diario/AAAA-MM.txt": one line
// per entry, its number, the entry it printed again and its record line with the label's field).
// Entries the journal holds and the index lacks (a crash between the two) are added, the kept
// contents no entry names are removed (those of a few subfolders at each opening, so that a large
// archive opens as fast as a small one), and the bounds applied. Call it before the first Keep.
// Opening takes a few milliseconds (under 0.2 s with 100 000 entries); a rebuild renders every
// kept label again to read its texts (about 18 s for 100 000 labels).
// Nothing, with the reason, when even that fails (the program then goes on without an archive and
// says so once).
std::unique_ptr<LabelArchive> OpenLabelArchive(const std::filesystem::path& folder,
                                               const ArchiveLimits& limits,
                                               ArchiveFailure& failure);

}  // namespace kalvero

/*
 * Keeps an archive of labels that can be searched by word, day and outcome. An addition goes to
 * the journal first and then, in one transaction, to an SQLite index, so that opening can bring
 * the index up to date or make it again from the journal. The contents themselves lie in a
 * LabelStore under their names. Entry and byte counts are held in memory beside the tables, and an
 * addition or pruning that is rolled back has to restore them. Pruning commits the index, then
 * marks the journal, and removes contents last.
 */
#include "archive/label_archive.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "archive/archive_journal.h"
#include "archive/archive_texts.h"
#include "archive/sqlite_handle.h"
#include "render/preview.h"
#include "support/path_text.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDatabaseName = "indice.sqlite3";
// What SQLite leaves beside the database while it writes; removed with it when it is rebuilt.
constexpr std::string_view kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};
// Raised when the tables change: an index of another layout is rebuilt from the journal.
constexpr int kSchemaVersion = 2;
// A label's num is also the rowid of its row in label_words, which is how a word match leads to
// entries. An entry without a size, label or reprint has NULL there, and day is a number such as
// 20261205. The tokenizer ignores case and diacritics, so "acao" finds "AÇÃO". The single row of
// upkeep tells RemoveOrphans where its sweep goes on.
constexpr char kSchema[] = R"sql(
CREATE TABLE labels(
  num INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  bytes INTEGER NOT NULL,
  first_text TEXT NOT NULL);
CREATE VIRTUAL TABLE label_words USING fts5(words, tokenize = 'unicode61 remove_diacritics 2');
CREATE TABLE entries(
  id INTEGER PRIMARY KEY,
  day INTEGER NOT NULL,
  time TEXT NOT NULL,
  outcome TEXT NOT NULL,
  target TEXT NOT NULL,
  size INTEGER,
  reason TEXT NOT NULL,
  label INTEGER REFERENCES labels(num),
  reprint_of INTEGER);
CREATE INDEX entries_by_label ON entries(label);
CREATE INDEX entries_by_day ON entries(day);
CREATE INDEX entries_by_outcome ON entries(outcome);
CREATE TABLE upkeep(
  id INTEGER PRIMARY KEY CHECK (id = 0),
  next_fan_out INTEGER NOT NULL);
INSERT INTO upkeep VALUES(0, 0);
)sql";
// The contents' subfolders looked through for contents without an entry at each opening: all of
// them in 32 openings. Listing a folder costs far more than the index (under Wine, 100 000
// labels take 20 s to list).
constexpr unsigned kFanOutsSweptPerOpening = 8;
// One program uses its archive at a time (the single-instance guard): the lock is held for the
// whole run, so the write-ahead log needs no shared-memory file; and a commit that a power cut
// loses is added again from the journal at the next start.
constexpr char kConnectionSetup[] =
    "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";
constexpr char kQuickCheckOk[] = "ok";
constexpr char kTextSeparator = '\n';
// EntryFromRow reads these columns by position, so the two must change together. The LEFT JOIN
// keeps entries that have no label.
constexpr std::string_view kEntryColumns =
    "SELECT e.id, e.time, e.outcome, e.target, e.size, e.reason, l.name, l.first_text, "
    "e.reprint_of FROM entries e LEFT JOIN labels l ON l.num = e.label";
constexpr std::string_view kSqliteCause = "erro do banco de dados ";
// From this many matching labels on, a search walks the entries newest first (see Run).
constexpr int kDenseLabels = 500;

// 5 December 2026 becomes 20261205. Such numbers compare in date order but cannot be subtracted as
// days, so DayBefore goes through the calendar instead.
int DayNumber(const LocalTime& time) {
  return time.year * 10000 + time.month * 100 + time.day;
}

std::string TimeText(const LocalTime& time) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

// Reads back what TimeText wrote. %d takes "08" as decimal, and a field that does not parse keeps
// the value LocalTime starts with.
LocalTime TimeFromText(std::string_view text) {
  LocalTime time;
  std::sscanf(std::string(text).c_str(), "%d-%d-%d %d:%d:%d", &time.year, &time.month, &time.day,
              &time.hour, &time.minute, &time.second);
  return time;
}

// The day `age` before `day`, in the proleptic Gregorian calendar.
int DayBefore(const LocalTime& day, std::chrono::days age) {
  using namespace std::chrono;
  const year_month_day date{year{day.year}, month{static_cast<unsigned>(day.month)},
                            std::chrono::day{static_cast<unsigned>(day.day)}};
  // Going through a count of days takes care of month and year ends: one day before 2026-03-01 is
  // 20260228.
  const year_month_day before{sys_days{date} - age};
  return static_cast<int>(before.year()) * 10000 +
         static_cast<int>(unsigned(before.month())) * 100 +
         static_cast<int>(unsigned(before.day()));
}

// The words of a search, each quoted as an FTS5 string (its quotes doubled) and matched as a
// prefix: nothing the user types is FTS5 syntax.
std::string MatchExpression(std::string_view text) {
  // The text `ped 12"x` becomes `"ped"* "12""x"*`, and FTS5 requires all terms that stand side by
  // side. Text with nothing but spaces gives an empty expression, which Run treats as no word
  // filter.
  std::string expression;
  std::size_t at = 0;
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (at < text.size()) {
    while (at < text.size() && isSpace(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !isSpace(text[at])) ++at;
    if (start == at) break;
    if (!expression.empty()) expression += ' ';
    expression += '"';
    for (const char c : text.substr(start, at - start)) {
      if (c == '"') expression += '"';
      expression += c;
    }
    expression += "\"*";
  }
  return expression;
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  // The text is asked for before its length, since SQLite may convert the value on the first call.
  // NULL becomes an empty string.
  const auto* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text),
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

std::optional<std::int64_t> ColumnNumber(sqlite3_stmt* statement, int column) {
  // sqlite3_column_int64 gives 0 for NULL, so the type is checked first to keep "none" apart from
  // 0.
  if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
  return sqlite3_column_int64(statement, column);
}

ArchivedEntry EntryFromRow(sqlite3_stmt* row) {
  ArchivedEntry entry;
  entry.id = sqlite3_column_int64(row, 0);
  entry.record.time = TimeFromText(ColumnText(row, 1));
  entry.record.outcome = OutcomeFromWord(ColumnText(row, 2)).value_or(LogOutcome::Failed);
  entry.record.target = ColumnText(row, 3);
  if (const auto size = ColumnNumber(row, 4)) {
    entry.record.size = static_cast<std::uintmax_t>(*size);
  }
  entry.record.reason = ColumnText(row, 5);
  entry.record.label = ColumnText(row, 6);
  entry.firstText = ColumnText(row, 7);
  entry.reprintOf = ColumnNumber(row, 8);
  return entry;
}

class SqliteLabelArchive final : public LabelArchive {
 public:
  SqliteLabelArchive(const fs::path& folder, const ArchiveLimits& limits)
      : folder_(folder),
        databaseFile_(folder / std::string(kDatabaseName)),
        limits_(limits),
        store_(folder, limits.enabled),
        journal_(folder) {}

  // Has to succeed before the other methods are used; OpenLabelArchive hands the object out only
  // then.
  bool Open(ArchiveFailure& failure);

  std::optional<std::int64_t> Add(const LogEntry& record, std::optional<std::int64_t> reprintOf,
                                  ArchiveFailure& failure) noexcept override;
  std::vector<ArchivedEntry> Search(const ArchiveQuery& query) noexcept override;
  std::optional<ArchivedEntry> Entry(std::int64_t id) noexcept override;
  std::optional<ArchivedEntry> Next(std::int64_t id, const ArchiveQuery& query,
                                    bool older) noexcept override;
  std::optional<std::string> LabelBytes(const LabelId& id) noexcept override;
  void Prune(const LocalTime& now) noexcept override;

 private:
  // NewestFirst and OlderThan both sort from the highest id down, the second below a given id.
  // NewerThan sorts upwards from the given id, so the nearest entry comes first.
  enum class Direction { NewestFirst, OlderThan, NewerThan };

  bool Exec(const char* sql) {
    return sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Compiles one statement. The result is empty when SQLite refuses it, and callers test for that
  // before use.
  Statement Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()),
                       SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return Statement(statement);
  }
  std::string SqliteFailure(std::string_view what) const {
    return archive_texts::Failure(what, databaseFile_, SqliteCause());
  }
  std::string SqliteCause() const;

  bool OpenDatabase();
  bool Usable();
  void RemoveDatabase();
  bool CreateSchema();
  bool Rebuild();
  bool CatchUp();
  void RemoveOrphans();
  void CountTotals();
  // The index's number of `label`, inserted with its words when new; nothing when the store
  // does not hold it.
  std::optional<std::int64_t> LabelNumber(const LabelId& label);
  bool InsertEntry(const JournalEntry& entry, std::optional<std::int64_t> labelNumber);
  std::vector<ArchivedEntry> Run(const ArchiveQuery& query, Direction direction,
                                 std::optional<std::int64_t> from, std::size_t limit);
  bool DayStillUsed(int year, int month);
  // Whether `match` finds `labels` labels or more.
  bool MatchesAtLeast(const std::string& match, int labels);

  fs::path folder_;
  fs::path databaseFile_;
  ArchiveLimits limits_;
  LabelStore store_;
  ArchiveJournal journal_;
  // Declared before the statements so that it is destroyed after them: members go in reverse
  // order, and SQLite wants statements finalized before their connection closes.
  Database db_;
  bool readOnly_ = false;
  std::int64_t nextId_ = 1;
  std::int64_t entryCount_ = 0;
  // The kept labels' sizes, each rounded up to whole blocks, which is how limits_.maxBytes counts
  // them. LabelNumber adds to it, Prune subtracts from it and CountTotals reads it anew.
  std::int64_t byteCount_ = 0;
  Statement insertEntry_, insertLabel_, insertWords_, findLabel_, entryById_, countMatches_;
  std::map<int, Statement> queries_;
};

std::string SqliteLabelArchive::SqliteCause() const {
  // The system's own error says most (no permission, a full disk); SQLite's code when there is
  // none.
  if (const int system = db_ ? sqlite3_system_errno(db_.get()) : 0) {
    return archive_texts::CauseOf(std::error_code(system, std::system_category()));
  }
  const int code = db_ ? sqlite3_extended_errcode(db_.get()) : SQLITE_CANTOPEN;
  // The low byte of an extended code is the primary one: 1032 & 0xFF is 8, SQLITE_READONLY. The
  // default case prints the full code.
  switch (code & 0xFF) {
    case SQLITE_FULL:
      return archive_texts::CauseOf(std::make_error_code(std::errc::no_space_on_device));
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
      return archive_texts::CauseOf(std::make_error_code(std::errc::permission_denied));
    default:
      return std::string(kSqliteCause) + std::to_string(code);
  }
}

// The connection closes first, since Windows does not delete a database file that SQLite holds
// open. The companions must go too: SQLite could take a leftover one as belonging to the new
// database.
void SqliteLabelArchive::RemoveDatabase() {
  db_.reset();
  queries_.clear();
  std::error_code ignored;
  fs::remove(databaseFile_, ignored);
  for (const std::string_view companion : kDatabaseCompanions) {
    fs::path file = databaseFile_;
    file += std::string(companion);
    fs::remove(file, ignored);
  }
}

bool SqliteLabelArchive::OpenDatabase() {
  insertEntry_.reset();
  countMatches_.reset();
  insertLabel_.reset();
  insertWords_.reset();
  findLabel_.reset();
  entryById_.reset();
  queries_.clear();
  db_.reset();
  // The index is the archive's own file: a link or anything but a file at its name goes.
  std::error_code error;
  const fs::file_status status = fs::symlink_status(databaseFile_, error);
  if (status.type() != fs::file_type::not_found && !fs::is_regular_file(status)) {
    fs::remove(databaseFile_, error);
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(
      TextFromPath(databaseFile_).c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
      nullptr);
  // Kept even when opening failed: SQLite usually gives a handle then too, which holds the error
  // for SqliteCause and must be closed.
  db_.reset(raw);
  if (opened != SQLITE_OK) return false;
  sqlite3_extended_result_codes(db_.get(), 1);
  // An index this user may only read (another user's archive) cannot be kept, nor rebuilt.
  if (sqlite3_db_readonly(db_.get(), "main") == 1) {
    readOnly_ = true;
    return false;
  }
  // Exclusive locking has to be set before WAL is first used, because only in that order does
  // SQLite do without the shared-memory file.
  return Exec(kConnectionSetup);
}

// An index of this layout that SQLite finds whole.
bool SqliteLabelArchive::Usable() {
  Statement version = Prepare("PRAGMA user_version");
  // A database just created has user_version 0, so a first opening fails this test and goes
  // through Rebuild, as a damaged index does.
  if (!version || sqlite3_step(version.get()) != SQLITE_ROW ||
      sqlite3_column_int(version.get(), 0) != kSchemaVersion) {
    return false;
  }
  Statement check = Prepare("PRAGMA quick_check");
  return check && sqlite3_step(check.get()) == SQLITE_ROW &&
         ColumnText(check.get(), 0) == kQuickCheckOk;
}

bool SqliteLabelArchive::CreateSchema() {
  if (!Exec("BEGIN") || !Exec(kSchema) ||
      !Exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str()) ||
      !Exec("COMMIT")) {
    Exec("ROLLBACK");
    return false;
  }
  return true;
}

// Looks the label up by name; when it is new, reads its content from the store, draws out its
// words and adds a row to both tables. It runs inside the caller's transaction, and byteCount_
// grows only after both inserts have succeeded. A label already present adds nothing to it.
std::optional<std::int64_t> SqliteLabelArchive::LabelNumber(const LabelId& label) {
  if (!findLabel_) findLabel_ = Prepare("SELECT num FROM labels WHERE name = ?1");
  if (!insertLabel_) {
    insertLabel_ = Prepare("INSERT INTO labels(name, bytes, first_text) VALUES(?1, ?2, ?3)");
  }
  if (!insertWords_) insertWords_ = Prepare("INSERT INTO label_words(rowid, words) VALUES(?1, ?2)");
  if (!findLabel_ || !insertLabel_ || !insertWords_) return std::nullopt;
  sqlite3_stmt* find = findLabel_.get();
  sqlite3_reset(find);
  sqlite3_bind_text(find, 1, label.data(), static_cast<int>(label.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(find) == SQLITE_ROW) {
    const std::int64_t number = sqlite3_column_int64(find, 0);
    sqlite3_reset(find);
    return number;
  }
  sqlite3_reset(find);
  const std::optional<std::string> bytes = store_.Read(label);
  if (!bytes) return std::nullopt;
  const LabelWords words = WordsOf(*bytes);
  sqlite3_stmt* insert = insertLabel_.get();
  sqlite3_reset(insert);
  sqlite3_bind_text(insert, 1, label.data(), static_cast<int>(label.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(insert, 2, static_cast<sqlite3_int64>(bytes->size()));
  sqlite3_bind_text(insert, 3, words.firstText.data(), static_cast<int>(words.firstText.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(insert) != SQLITE_DONE) return std::nullopt;
  // Read before the insert below, which changes the connection's last rowid. As num is the INTEGER
  // PRIMARY KEY, this rowid is the label's number.
  const std::int64_t number = sqlite3_last_insert_rowid(db_.get());
  sqlite3_stmt* wordsInsert = insertWords_.get();
  sqlite3_reset(wordsInsert);
  sqlite3_bind_int64(wordsInsert, 1, number);
  sqlite3_bind_text(wordsInsert, 2, words.words.data(), static_cast<int>(words.words.size()),
                    SQLITE_TRANSIENT);
  if (sqlite3_step(wordsInsert) != SQLITE_DONE) return std::nullopt;
  byteCount_ += static_cast<std::int64_t>(ArchiveFootprint(bytes->size()));
  return number;
}

bool SqliteLabelArchive::InsertEntry(const JournalEntry& entry,
                                     std::optional<std::int64_t> labelNumber) {
  if (!insertEntry_) {
    insertEntry_ = Prepare(
        "INSERT OR REPLACE INTO entries(id, day, time, outcome, target, size, reason, label, "
        "reprint_of) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  }
  if (!insertEntry_) return false;
  sqlite3_stmt* insert = insertEntry_.get();
  sqlite3_reset(insert);
  // Bindings outlive a reset. Size, label and reprint_of are bound only when present, so without
  // this an entry lacking one would take it from the entry before.
  sqlite3_clear_bindings(insert);
  const LogEntry& record = entry.record;
  const std::string time = TimeText(record.time);
  const std::string_view outcome = OutcomeWord(record.outcome);
  sqlite3_bind_int64(insert, 1, entry.id);
  sqlite3_bind_int(insert, 2, DayNumber(record.time));
  sqlite3_bind_text(insert, 3, time.data(), static_cast<int>(time.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(insert, 4, outcome.data(), static_cast<int>(outcome.size()), SQLITE_STATIC);
  sqlite3_bind_text(insert, 5, record.target.data(), static_cast<int>(record.target.size()),
                    SQLITE_TRANSIENT);
  if (record.size) sqlite3_bind_int64(insert, 6, static_cast<sqlite3_int64>(*record.size));
  sqlite3_bind_text(insert, 7, record.reason.data(), static_cast<int>(record.reason.size()),
                    SQLITE_TRANSIENT);
  if (labelNumber) sqlite3_bind_int64(insert, 8, *labelNumber);
  if (entry.reprintOf) sqlite3_bind_int64(insert, 9, *entry.reprintOf);
  const bool done = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_reset(insert);
  if (done) ++entryCount_;
  return done;
}

void SqliteLabelArchive::CountTotals() {
  entryCount_ = 0;
  byteCount_ = 0;
  nextId_ = 1;
  // The same rounding as ArchiveFootprint, in SQL's integer division: with blocks of 4096, a label
  // of 300 bytes counts as 4395 / 4096 * 4096 = 4096 and one of 5000 as 8192. coalesce turns the
  // NULL of an empty table into 0, so the first number is then 1.
  Statement totals = Prepare(
      "SELECT (SELECT count(*) FROM entries), (SELECT coalesce(sum((bytes + ?1 - 1) / ?1 * ?1), 0) "
      "FROM labels), "
      "(SELECT coalesce(max(id), 0) FROM entries)");
  if (totals) sqlite3_bind_int64(totals.get(), 1, static_cast<sqlite3_int64>(kArchiveBlockBytes));
  if (totals && sqlite3_step(totals.get()) == SQLITE_ROW) {
    entryCount_ = sqlite3_column_int64(totals.get(), 0);
    byteCount_ = sqlite3_column_int64(totals.get(), 1);
    nextId_ = sqlite3_column_int64(totals.get(), 2) + 1;
  }
}

// Every entry the journal keeps, in one transaction.
bool SqliteLabelArchive::Rebuild() {
  RemoveDatabase();
  if (!OpenDatabase() || !CreateSchema()) return false;
  CountTotals();
  const ArchiveJournal::Contents journal = journal_.Read();
  nextId_ = journal.prunedThrough + 1;
  if (!Exec("BEGIN")) return false;
  for (const JournalEntry& entry : journal.entries) {
    // Pruned entries still push the number up before they are skipped: with a mark at 40 and
    // entries 38 to 43, those from 41 to 43 are added and the next number is 44.
    nextId_ = std::max(nextId_, entry.id + 1);
    if (entry.id <= journal.prunedThrough) continue;
    std::optional<std::int64_t> label;
    if (!entry.record.label.empty()) label = LabelNumber(entry.record.label);
    if (!InsertEntry(entry, label)) {
      Exec("ROLLBACK");
      return false;
    }
  }
  if (!Exec("COMMIT")) {
    Exec("ROLLBACK");
    return false;
  }
  // InsertEntry also counts an entry that replaced one of the same id, so the totals are taken
  // from the tables again.
  CountTotals();
  // CountTotals looks at the index alone. If everything was pruned through 40, the tables are
  // empty and it sets 1; this lifts the number back to 41, so that the number of a removed entry
  // is not given out again here.
  nextId_ = std::max(nextId_, journal.prunedThrough + 1);
  for (const JournalEntry& entry : journal.entries) nextId_ = std::max(nextId_, entry.id + 1);
  return true;
}

// The entries a crash wrote into the journal and not into the index.
bool SqliteLabelArchive::CatchUp() {
  const std::int64_t newest = nextId_ - 1;
  const ArchiveJournal::Contents journal = journal_.Read(newest);
  bool begun = false;
  for (const JournalEntry& entry : journal.entries) {
    if (entry.id <= newest) continue;
    // The transaction begins at the first missing entry, so an index already level with its
    // journal is not written to. With 120 as the index's newest and 122 in the journal, 121 and
    // 122 are added and nextId_ becomes 123.
    if (!begun && !(begun = Exec("BEGIN"))) return false;
    std::optional<std::int64_t> label;
    if (!entry.record.label.empty()) label = LabelNumber(entry.record.label);
    if (!InsertEntry(entry, label)) {
      Exec("ROLLBACK");
      return false;
    }
    nextId_ = std::max(nextId_, entry.id + 1);
  }
  if (begun && !Exec("COMMIT")) {
    Exec("ROLLBACK");
    return false;
  }
  return true;
}

// Contents a crash kept without their entry, or whose entry could not be added. An index with no
// entry at all says nothing of the contents (its journal was lost, or moved away to be restored):
// they are left.
void SqliteLabelArchive::RemoveOrphans() {
  if (entryCount_ == 0) return;
  Statement position = Prepare("SELECT next_fan_out FROM upkeep WHERE id = 0");
  Statement advance = Prepare("UPDATE upkeep SET next_fan_out = ?1 WHERE id = 0");
  Statement named = Prepare("SELECT 1 FROM labels WHERE name = ?1");
  if (!position || !advance || !named || sqlite3_step(position.get()) != SQLITE_ROW) return;
  const unsigned first = static_cast<unsigned>(sqlite3_column_int(position.get(), 0));
  for (unsigned i = 0; i < kFanOutsSweptPerOpening; ++i) {
    for (const LabelId& id : store_.List((first + i) % kLabelFanOuts)) {
      sqlite3_reset(named.get());
      sqlite3_bind_text(named.get(), 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
      if (sqlite3_step(named.get()) != SQLITE_ROW) store_.Remove(id);
    }
  }
  // The start moves on by eight folders and wraps round: with 256 of them, a sweep of 248 to 255
  // is followed by one from 0. The new position is stored after the sweep, so one that is cut
  // short begins at the same folder again.
  sqlite3_bind_int(advance.get(), 1,
                   static_cast<int>((first + kFanOutsSweptPerOpening) % kLabelFanOuts));
  sqlite3_step(advance.get());
}

bool SqliteLabelArchive::Open(ArchiveFailure& failure) {
  std::error_code error;
  fs::create_directories(folder_, error);
  if (error || !fs::is_directory(folder_, error)) {
    failure.text =
        archive_texts::Failure(archive_texts::kNotOpened, folder_,
                               error ? error : std::make_error_code(std::errc::not_a_directory));
    return false;
  }
  store_.RemoveTemporaries();
  const bool opened = OpenDatabase();
  // Checked before anything is rebuilt: Rebuild deletes the index file, which must not happen to
  // one this user may only read.
  if (readOnly_) {
    failure.text = archive_texts::Failure(archive_texts::kNotOpened, databaseFile_,
                                          std::make_error_code(std::errc::permission_denied));
    return false;
  }
  if (!opened || !Usable()) {
    if (!Rebuild()) {
      failure.text = SqliteFailure(archive_texts::kNotOpened);
      return false;
    }
  } else {
    CountTotals();
    if (!CatchUp()) {
      failure.text = SqliteFailure(archive_texts::kNotOpened);
      return false;
    }
  }
  // Comes after Rebuild or CatchUp, because an entry still missing from the index would make its
  // content look unnamed and it would be removed.
  RemoveOrphans();
  // Add prunes as well, but the age bound can be passed by time alone, without any new entry.
  Prune(LocalNow());
  return true;
}

std::optional<std::int64_t> SqliteLabelArchive::Add(const LogEntry& record,
                                                    std::optional<std::int64_t> reprintOf,
                                                    ArchiveFailure& failure) noexcept {
  failure.text.clear();
  try {
    // No number together with an empty failure.text means that keeping is switched off, not that
    // something went wrong.
    if (!limits_.enabled) return std::nullopt;
    JournalEntry entry{nextId_, reprintOf, record};
    // The content has to be in the store before Add is called; otherwise the entry is kept without
    // a label. `record` itself stays as given because `entry` holds a copy.
    if (!IsLabelId(entry.record.label) || !store_.Contains(entry.record.label)) {
      entry.record.label.clear();
    }
    if (const std::error_code error = journal_.Append(entry)) {
      failure.text = archive_texts::Failure(archive_texts::kJournalNotWritten,
                                            journal_.MonthFile(record.time), error);
      return std::nullopt;
    }
    // The number is the journal's now, whatever becomes of the index.
    ++nextId_;
    // LabelNumber and InsertEntry raise the counters before COMMIT, and ROLLBACK undoes rows but
    // not members, so the old values are kept here.
    const std::int64_t countBefore = entryCount_, bytesBefore = byteCount_;
    bool done = Exec("BEGIN");
    std::optional<std::int64_t> label;
    if (done && !entry.record.label.empty()) {
      label = LabelNumber(entry.record.label);
      // Gone since it was looked at: the entry stays, without it.
      if (!label && sqlite3_errcode(db_.get()) == SQLITE_OK) entry.record.label.clear();
    }
    // A label name that still has no number means the index failed to add it, so the whole
    // addition fails rather than storing an entry that lost its label.
    done = done && (entry.record.label.empty() || label) && InsertEntry(entry, label) &&
           Exec("COMMIT");
    if (!done) {
      // The text is made first because ROLLBACK could replace the error it reports. The journal
      // line stays, and so does the raised nextId_.
      failure.text = SqliteFailure(archive_texts::kIndexNotWritten);
      Exec("ROLLBACK");
      entryCount_ = countBefore;
      byteCount_ = bytesBefore;
      return std::nullopt;
    }
    Prune(record.time);
    return entry.id;
  } catch (...) {
    failure.text = archive_texts::Failure(archive_texts::kIndexNotWritten, databaseFile_,
                                          std::make_error_code(std::errc::not_enough_memory));
    return std::nullopt;
  }
}

bool SqliteLabelArchive::MatchesAtLeast(const std::string& match, int labels) {
  if (!countMatches_) {
    // LIMIT stops the inner search at `labels` rows, so a word on 12,000 labels costs no more
    // counting than one on 500. A failure counts as few.
    countMatches_ = Prepare(
        "SELECT count(*) FROM (SELECT rowid FROM label_words WHERE label_words MATCH ?1 LIMIT ?2)");
  }
  if (!countMatches_) return false;
  sqlite3_stmt* count = countMatches_.get();
  sqlite3_reset(count);
  sqlite3_bind_text(count, 1, match.data(), static_cast<int>(match.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(count, 2, labels);
  const bool many = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) >= labels;
  sqlite3_reset(count);
  return many;
}

std::vector<ArchivedEntry> SqliteLabelArchive::Run(const ArchiveQuery& query, Direction direction,
                                                   std::optional<std::int64_t> from,
                                                   std::size_t limit) {
  std::vector<ArchivedEntry> found;
  // Only spaces: no words to look for, every entry.
  const std::string match = MatchExpression(query.text);
  // Words on few labels: their entries are looked up by label and sorted. Words on many (every
  // label says "PEDIDO"): the entries are walked newest first until the page is full, each looked
  // up in the set of matching labels; looking up and sorting them all would take longer.
  const bool dense = !match.empty() && MatchesAtLeast(match, kDenseLabels);
  // One statement per set of filters, made once: each gets the plan its filters deserve.
  const int key = (match.empty() ? 0 : 1) | (query.outcome ? 2 : 0) | (query.from ? 4 : 0) |
                  (query.to ? 8 : 0) | (from ? 16 : 0) | (dense ? 32 : 0) |
                  (static_cast<int>(direction) << 6);
  // In the key, six flags take the bits 1 to 32 and the direction goes above them: words on many
  // labels with an older-than bound give 1 + 16 + 32 + 64 = 113. `dense` is part of it because it
  // changes the SQL, so the same words can move to another statement as labels are added. A
  // statement that could not be prepared stays empty and is tried again next time.
  Statement& statement = queries_[key];
  if (!statement) {
    std::string sql(kEntryColumns);
    std::string where;
    const auto add = [&](std::string_view condition) {
      where += where.empty() ? " WHERE " : " AND ";
      where += condition;
    };
    if (!match.empty()) {
      // The unary + keeps SQLite from the label's index (the plan for few labels).
      add(dense ? "+e.label IN (SELECT rowid FROM label_words WHERE label_words MATCH ?1)"
                : "e.label IN (SELECT rowid FROM label_words WHERE label_words MATCH ?1)");
    }
    // Filters have fixed parameter numbers, and since ?6 is in every form of the query, lower ones
    // can be left unused. The binds further down rely on the same numbers.
    if (query.outcome) add("e.outcome = ?2");
    if (query.from) add("e.day >= ?3");
    if (query.to) add("e.day <= ?4");
    // The bound is strict, so paging with the last id shown does not repeat that entry.
    if (from) add(direction == Direction::NewerThan ? "e.id > ?5" : "e.id < ?5");
    sql += where;
    sql += direction == Direction::NewerThan ? " ORDER BY e.id ASC" : " ORDER BY e.id DESC";
    sql += " LIMIT ?6";
    statement = Prepare(sql);
    if (!statement) return found;
  }
  sqlite3_stmt* run = statement.get();
  sqlite3_reset(run);
  sqlite3_clear_bindings(run);
  if (!match.empty()) {
    sqlite3_bind_text(run, 1, match.data(), static_cast<int>(match.size()), SQLITE_TRANSIENT);
  }
  if (query.outcome) {
    const std::string_view word = OutcomeWord(*query.outcome);
    sqlite3_bind_text(run, 2, word.data(), static_cast<int>(word.size()), SQLITE_STATIC);
  }
  if (query.from) sqlite3_bind_int(run, 3, DayNumber(*query.from));
  if (query.to) sqlite3_bind_int(run, 4, DayNumber(*query.to));
  if (from) sqlite3_bind_int64(run, 5, *from);
  sqlite3_bind_int64(run, 6,
                     static_cast<sqlite3_int64>(std::min<std::uintmax_t>(limit, INT64_MAX)));
  while (sqlite3_step(run) == SQLITE_ROW) found.push_back(EntryFromRow(run));
  sqlite3_reset(run);
  return found;
}

std::vector<ArchivedEntry> SqliteLabelArchive::Search(const ArchiveQuery& query) noexcept {
  try {
    return Run(query, query.olderThan ? Direction::OlderThan : Direction::NewestFirst,
               query.olderThan, query.limit);
  } catch (...) {
    return {};
  }
}

std::optional<ArchivedEntry> SqliteLabelArchive::Next(std::int64_t id, const ArchiveQuery& query,
                                                      bool older) noexcept {
  try {
    // Of entries 5, 7 and 9, the next newer one after 5 is 7: NewerThan sorts upwards and the
    // limit of 1 keeps the nearest. `id` need not exist or match the query, and the query's own
    // limit and olderThan are not used.
    std::vector<ArchivedEntry> found =
        Run(query, older ? Direction::OlderThan : Direction::NewerThan, id, 1);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<ArchivedEntry> SqliteLabelArchive::Entry(std::int64_t id) noexcept {
  try {
    if (!entryById_) entryById_ = Prepare(std::string(kEntryColumns) + " WHERE e.id = ?1");
    if (!entryById_) return std::nullopt;
    sqlite3_stmt* find = entryById_.get();
    sqlite3_reset(find);
    sqlite3_bind_int64(find, 1, id);
    std::optional<ArchivedEntry> entry;
    if (sqlite3_step(find) == SQLITE_ROW) entry = EntryFromRow(find);
    sqlite3_reset(find);
    return entry;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> SqliteLabelArchive::LabelBytes(const LabelId& id) noexcept {
  return store_.Read(id);
}

// Covers a whole month: December 2026 is the range 20261200 to 20261299. If the query cannot be
// prepared the answer is true, so that AppendPruned keeps the file.
bool SqliteLabelArchive::DayStillUsed(int year, int month) {
  Statement used = Prepare("SELECT 1 FROM entries WHERE day BETWEEN ?1 AND ?2 LIMIT 1");
  if (!used) return true;
  const int first = year * 10000 + month * 100;
  sqlite3_bind_int(used.get(), 1, first);
  sqlite3_bind_int(used.get(), 2, first + 99);
  return sqlite3_step(used.get()) == SQLITE_ROW;
}

// Removes entries from the lowest id up and stops at the first one that can stay. Age is therefore
// judged on the lowest remaining number, not across the whole table.
void SqliteLabelArchive::Prune(const LocalTime& now) noexcept {
  try {
    const int oldestDay = DayBefore(now, limits_.maxAge);
    const auto over = [&](int day) {
      return entryCount_ > static_cast<std::int64_t>(limits_.maxEntries) ||
             static_cast<std::uintmax_t>(byteCount_) > limits_.maxBytes || day < oldestDay;
    };
    Statement oldest = Prepare(
        "SELECT e.id, e.day, e.label, l.bytes, l.name FROM entries e "
        "LEFT JOIN labels l ON l.num = e.label ORDER BY e.id LIMIT 1");
    Statement removeEntry = Prepare("DELETE FROM entries WHERE id = ?1");
    Statement stillNamed = Prepare("SELECT 1 FROM entries WHERE label = ?1 LIMIT 1");
    Statement removeLabel = Prepare("DELETE FROM labels WHERE num = ?1");
    Statement removeWords = Prepare("DELETE FROM label_words WHERE rowid = ?1");
    if (!oldest || !removeEntry || !stillNamed || !removeLabel || !removeWords) return;
    std::int64_t prunedThrough = 0;
    std::vector<LabelId> unnamed;
    const std::int64_t countBefore = entryCount_, bytesBefore = byteCount_;
    bool begun = false;
    for (;;) {
      sqlite3_reset(oldest.get());
      if (sqlite3_step(oldest.get()) != SQLITE_ROW) break;
      const std::int64_t id = sqlite3_column_int64(oldest.get(), 0);
      if (!over(sqlite3_column_int(oldest.get(), 1))) break;
      if (!begun && !(begun = Exec("BEGIN"))) return;
      const std::optional<std::int64_t> label = ColumnNumber(oldest.get(), 2);
      const auto labelBytes = static_cast<std::int64_t>(
          ArchiveFootprint(static_cast<std::uintmax_t>(sqlite3_column_int64(oldest.get(), 3))));
      const std::string name = ColumnText(oldest.get(), 4);
      // The values were copied out above, since a reset ends the row they came from.
      sqlite3_reset(oldest.get());
      sqlite3_reset(removeEntry.get());
      sqlite3_bind_int64(removeEntry.get(), 1, id);
      if (sqlite3_step(removeEntry.get()) != SQLITE_DONE) break;
      --entryCount_;
      prunedThrough = id;
      if (!label) continue;
      // The entry itself is already deleted, so a hit means that another entry, such as a reprint,
      // still uses the label.
      sqlite3_reset(stillNamed.get());
      sqlite3_bind_int64(stillNamed.get(), 1, *label);
      const bool named = sqlite3_step(stillNamed.get()) == SQLITE_ROW;
      sqlite3_reset(stillNamed.get());
      if (named) continue;
      // Both rows carry the same number and go together: SQLite can give a freed number out again,
      // and words left behind would then stand under another label.
      for (sqlite3_stmt* remove : {removeLabel.get(), removeWords.get()}) {
        sqlite3_reset(remove);
        sqlite3_bind_int64(remove, 1, *label);
        sqlite3_step(remove);
        sqlite3_reset(remove);
      }
      byteCount_ -= labelBytes;
      unnamed.push_back(name);
    }
    if (!begun) return;
    if (!Exec("COMMIT")) {
      Exec("ROLLBACK");
      entryCount_ = countBefore;
      byteCount_ = bytesBefore;
      return;
    }
    if (prunedThrough == 0) return;
    // The journal says so before the contents go: a rebuild never brings back an entry whose
    // label is gone.
    LocalTime newest = now;
    if (Statement latest = Prepare("SELECT time FROM entries ORDER BY id DESC LIMIT 1");
        latest && sqlite3_step(latest.get()) == SQLITE_ROW) {
      // The mark goes into the month file of the newest entry left, or of `now` when there is
      // none, and AppendPruned does not remove the file it has just written.
      newest = TimeFromText(ColumnText(latest.get(), 0));
    }
    const std::error_code journalError = journal_.AppendPruned(
        prunedThrough, newest, [this](int year, int month) { return DayStillUsed(year, month); });
    // Without the mark a rebuild would bring these entries back, so their contents stay for now.
    if (journalError) return;
    for (const LabelId& name : unnamed) store_.Remove(name);
  } catch (...) {
    // Tried again at the next entry.
  }
}

}  // namespace

// Gathers the texts found in the rendered label, with a line break between them so that neighbours
// are not read as one word. firstText is the first one of kind Text that is not empty: for content
// of another kind reading "789" followed by the text "PEDIDO 12", words holds both and firstText
// is "PEDIDO 12".
LabelWords WordsOf(std::string_view bytes) noexcept {
  LabelWords found;
  try {
    const render::Preview preview = render::PreviewLabelJob(bytes);
    for (const render::LabelPicture& label : preview.labels) {
      for (const render::FoundContent& content : label.contents) {
        if (content.text.empty()) continue;
        if (!found.words.empty()) found.words += kTextSeparator;
        found.words += content.text;
        if (found.firstText.empty() && content.kind == render::FoundContent::Kind::Text) {
          found.firstText = content.text;
        }
      }
    }
  } catch (...) {
    // A label the renderer cannot read is kept all the same, without words.
  }
  return found;
}

// Returns either an archive ready for use or null with the reason in failure.text. Open is not
// noexcept, so what it throws ends here.
std::unique_ptr<LabelArchive> OpenLabelArchive(const fs::path& folder, const ArchiveLimits& limits,
                                               ArchiveFailure& failure) {
  failure.text.clear();
  try {
    auto archive = std::make_unique<SqliteLabelArchive>(folder, limits);
    if (!archive->Open(failure)) return nullptr;
    return archive;
  } catch (...) {
    failure.text = archive_texts::Failure(archive_texts::kNotOpened, folder,
                                          std::make_error_code(std::errc::not_enough_memory));
    return nullptr;
  }
}

}  // namespace kalvero

#include "archive/label_archive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "archive/sha256.h"
#include "tests/archive/archive_fixture.h"

namespace kalvero {
namespace {

using testing::ArchiveTest;
using testing::kDay;
using testing::PplaLabel;
using testing::PplbLabel;
using testing::Printed;
using testing::ZplLabel;
namespace fs = std::filesystem;

std::size_t FilesUnder(const fs::path& folder) {
  std::size_t count = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator item(folder, error), end; !error && item != end;
       item.increment(error)) {
    count += item->is_regular_file() ? 1 : 0;
  }
  return count;
}

TEST_F(ArchiveTest, AnEntryReadsBackWithItsLabelAndFirstText) {
  const std::string job = PplbLabel({"PEDIDO 12345", "João Silva"}, "7891234567895");
  LogEntry record = Printed({});
  record.reason = "linha\tcom tab";
  const std::int64_t id = Archive(job, record);
  const std::optional<ArchivedEntry> entry = archive_->Entry(id);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->record.time, kDay);
  EXPECT_EQ(entry->record.reason, "linha\tcom tab");
  EXPECT_EQ(entry->firstText, "PEDIDO 12345");
  EXPECT_TRUE(IsLabelId(entry->record.label));
  EXPECT_EQ(archive_->LabelBytes(entry->record.label), job);
  EXPECT_FALSE(entry->reprintOf);
  EXPECT_FALSE(archive_->Entry(id + 1));
}

TEST_F(ArchiveTest, SearchFindsWordsWhateverTheirAccentsCaseOrEnd) {
  const std::int64_t ppla = Archive(PplaLabel("CAMINHÃO Pedido 55"));
  const std::int64_t pplb = Archive(PplbLabel({"PEDIDO 12345", "João Silva"}, "7891234567895"));
  const std::int64_t zpl = Archive(ZplLabel("Ação São Paulo 12399"));
  struct Case {
    std::string text;
    std::vector<std::int64_t> found;
  };
  const Case cases[] = {
      {"joao 12345", {pplb}},
      {"JOÃO", {pplb}},
      {"pedido", {pplb, ppla}},
      {"123", {zpl, pplb}},  // the start of a word
      {"2345", {}},          // not the middle of one
      {"7891234", {pplb}},   // a barcode's data
      {"caminhao", {ppla}},
      {"acao sao", {zpl}},
      {"  joao   silva ", {pplb}},
      {"joao paulo", {}},       // every word must be there
      {"", {zpl, pplb, ppla}},  // no words: everything
  };
  for (const Case& c : cases) {
    ArchiveQuery query;
    query.text = c.text;
    EXPECT_EQ(Found(query), c.found) << c.text;
  }
}

// What the user types is text to find, never FTS5's syntax.
TEST_F(ArchiveTest, HostileSearchTextIsSearchedAsTextAndNeverFails) {
  const std::int64_t id = Archive(PplbLabel({"AND OR NOT NEAR", "joao\\\"x\\\" 50%"}));
  const std::string found[] = {"AND", "or not", "near", "\"joao", "joao\"", "x\"", "50%"};
  for (const std::string& text : found) {
    ArchiveQuery query;
    query.text = text;
    EXPECT_EQ(Found(query), std::vector<std::int64_t>{id}) << text;
  }
  // Words without a letter or digit find nothing alone, and take nothing from the other words:
  // any error of the search would show as nothing found with "near".
  const std::string symbols[] = {"\"", "*",  "\"\"*", "(",  ")",  "^",     "-",  "+ *",
                                 ":",  "{}", "\x01",  "''", "\\", "\"*\"", "( -"};
  for (const std::string& text : symbols) {
    ArchiveQuery query;
    query.text = text;
    EXPECT_EQ(Found(query), std::vector<std::int64_t>{}) << text;
    query.text = "near " + text;
    EXPECT_EQ(Found(query), std::vector<std::int64_t>{id}) << query.text;
  }
}

TEST_F(ArchiveTest, OutcomeAndDayFilterNewestFirstAndPage) {
  const LocalTime day1{2098, 12, 14, 23, 59, 59}, day2{2098, 12, 15, 0, 0, 0},
      day3{2098, 12, 16, 8, 0, 0};
  LogEntry failed = Printed({}, day2);
  failed.outcome = LogOutcome::Failed;
  const std::int64_t a = Archive(PplbLabel({"PEDIDO 1"}), Printed({}, day1));
  const std::int64_t b = Archive(PplbLabel({"PEDIDO 2"}), failed);
  const std::int64_t c = Archive(PplbLabel({"PEDIDO 3"}), Printed({}, day2));
  const std::int64_t d = Archive(PplbLabel({"OUTRA 4"}), Printed({}, day3));
  struct Case {
    std::string name;
    ArchiveQuery query;
    std::vector<std::int64_t> found;
  };
  const Case cases[] = {
      {"printed", {.outcome = LogOutcome::Printed}, {d, c, a}},
      {"failed", {.outcome = LogOutcome::Failed}, {b}},
      {"from day2", {.from = day2}, {d, c, b}},
      {"to day2", {.to = LocalTime{2098, 12, 15, 0, 0, 0}}, {c, b, a}},
      {"day2 only", {.from = day2, .to = day2}, {c, b}},
      {"text and day", {.text = "pedido", .from = day3}, {}},
      {"text, outcome", {.text = "pedido", .outcome = LogOutcome::Printed}, {c, a}},
      {"page 1", {.limit = 2}, {d, c}},
      {"page 2", {.limit = 2, .olderThan = c}, {b, a}},
      {"page of a search", {.text = "pedido", .limit = 1, .olderThan = c}, {b}},
  };
  for (const Case& cs : cases) EXPECT_EQ(Found(cs.query), cs.found) << cs.name;

  // The window's arrows walk the same query.
  const ArchiveQuery pedido{.text = "pedido"};
  EXPECT_EQ(archive_->Next(c, pedido, true)->id, b);
  EXPECT_EQ(archive_->Next(b, pedido, false)->id, c);
  EXPECT_FALSE(archive_->Next(c, pedido, false));
  EXPECT_FALSE(archive_->Next(a, pedido, true));
  EXPECT_EQ(archive_->Next(c, {}, false)->id, d);
}

// A word on hundreds of labels is searched another way than a rare one (the entries walked
// newest first): the same answers, pages and arrows.
TEST_F(ArchiveTest, AWordOnHundredsOfLabelsFindsTheSameAsARareOne) {
  constexpr int kLabels = 520;
  std::vector<std::int64_t> ids;
  for (int n = 0; n < kLabels; ++n) {
    LogEntry record = Printed({});
    if (n % 3 == 0) record.outcome = LogOutcome::Failed;
    ids.push_back(
        Archive(PplbLabel({"PEDIDO " + std::to_string(n), n % 2 ? "par" : "impar"}), record));
  }
  const std::int64_t newest = ids.back();
  EXPECT_EQ(Found({.text = "pedido", .limit = 3}),
            (std::vector<std::int64_t>{newest, newest - 1, newest - 2}));
  EXPECT_EQ(Found({.text = "pedido", .limit = 2, .olderThan = ids[1]}),
            std::vector<std::int64_t>{ids[0]});
  // Failed: every third from the first; the newest of them is n = 519.
  EXPECT_EQ(Found({.text = "pedido", .outcome = LogOutcome::Failed, .limit = 2}),
            (std::vector<std::int64_t>{ids[519], ids[516]}));
  EXPECT_EQ(Found({.text = "pedido 518"}), std::vector<std::int64_t>{ids[518]});
  EXPECT_EQ(archive_->Next(ids[300], {.text = "pedido"}, true)->id, ids[299]);
  EXPECT_EQ(archive_->Next(ids[300], {.text = "pedido"}, false)->id, ids[301]);
  EXPECT_EQ(Found({.text = "pedido par", .limit = 1}), std::vector<std::int64_t>{ids[519]});
}

TEST_F(ArchiveTest, EventsWithoutALabelAreKeptAndNeverFoundByText) {
  LogEntry problem{kDay, LogOutcome::ProblemStarted, "", std::nullopt, "a pasta não existe"};
  ArchiveFailure failure;
  const auto id = archive_->Add(problem, std::nullopt, failure);
  ASSERT_TRUE(id) << failure.text;
  EXPECT_EQ(archive_->Entry(*id)->record, problem);
  EXPECT_TRUE(Found({.text = "pasta"}).empty());
  EXPECT_EQ(Found({}), std::vector<std::int64_t>{*id});
}

TEST_F(ArchiveTest, AReprintNamesTheEntryItCameFrom) {
  const std::string job = PplbLabel({"PEDIDO 9"});
  const std::int64_t first = Archive(job);
  ArchiveFailure failure;
  LogEntry again = Printed(*store_.Keep(job, failure));
  const auto reprint = archive_->Add(again, first, failure);
  ASSERT_TRUE(reprint);
  EXPECT_EQ(archive_->Entry(*reprint)->reprintOf, first);
  EXPECT_EQ(archive_->Entry(*reprint)->record.label, archive_->Entry(first)->record.label);
}

TEST_F(ArchiveTest, ALabelPrintedTwiceIsStoredOnceAndGoesWithItsLastEntry) {
  Open({.maxEntries = 2});
  const std::string job = PplbLabel({"PEDIDO 7"});
  const std::int64_t first = Archive(job);
  const std::int64_t second = Archive(job);
  const LabelId label = archive_->Entry(first)->record.label;
  EXPECT_EQ(archive_->Entry(second)->record.label, label);
  EXPECT_EQ(FilesUnder(folder_ / "etiquetas"), 1u);
  EXPECT_EQ(Found({.text = "pedido"}), (std::vector<std::int64_t>{second, first}));

  Archive(PplbLabel({"OUTRA"}));  // the first entry goes; its label stays with the second
  EXPECT_FALSE(archive_->Entry(first));
  EXPECT_TRUE(store_.Contains(label));
  Archive(PplbLabel({"MAIS UMA"}));  // now the last entry naming it
  EXPECT_FALSE(archive_->Entry(second));
  EXPECT_FALSE(store_.Contains(label));
  EXPECT_TRUE(Found({.text = "pedido"}).empty());
  EXPECT_EQ(FilesUnder(folder_ / "etiquetas"), 2u);
}

// Each bound alone removes the oldest entries, and only as many as it must.
TEST_F(ArchiveTest, EachBoundRemovesTheOldestFirst) {
  // Two of each size, with different contents; the bytes a label counts are the whole blocks it
  // takes on the disk: one for the small ones, two for the large ones.
  const std::string small = PplbLabel({"A"}), large = PplbLabel({"B", std::string(5000, 'x')});
  const std::string small2 = PplbLabel({"C"}), large2 = PplbLabel({"D", std::string(5000, 'x')});
  ASSERT_EQ(ArchiveFootprint(small.size()), kArchiveBlockBytes);
  ASSERT_EQ(ArchiveFootprint(large.size()), 2 * kArchiveBlockBytes);
  struct Step {
    std::string job;
    LocalTime time;
  };
  struct Case {
    std::string name;
    ArchiveLimits limits;
    std::vector<Step> steps;
    std::vector<std::size_t> kept;  // indices into steps, newest first
  };
  const LocalTime d0{2097, 1, 1, 8, 0, 0}, d30{2097, 1, 31, 8, 0, 0}, d31{2097, 2, 1, 8, 0, 0},
      leap{2096, 2, 29, 8, 0, 0}, yearLater{2097, 2, 28, 8, 0, 0};
  const std::uintmax_t bothSmallAndLarge = 3 * kArchiveBlockBytes;
  const Case cases[] = {
      {"count",
       {.maxEntries = 3},
       {{small, d0}, {large, d0}, {small2, d0}, {large2, d0}},
       {3, 2, 1}},
      {"age: 30 days is still in",
       {.maxAge = std::chrono::days(30)},
       {{small, d0}, {large, d30}},
       {1, 0}},
      {"age: 31 days is out", {.maxAge = std::chrono::days(30)}, {{small, d0}, {large, d31}}, {1}},
      {"age across a leap day",
       {.maxAge = std::chrono::days(365)},
       {{small, leap}, {large, yearLater}},
       {1, 0}},
      {"bytes", {.maxBytes = bothSmallAndLarge}, {{small, d0}, {large, d0}, {small2, d0}}, {2, 1}},
      // A label too large for the bound alone leaves nothing behind, not even itself.
      {"bytes, one too large", {.maxBytes = kArchiveBlockBytes}, {{small, d0}, {large, d0}}, {}},
      // The same content twice counts once.
      {"bytes, same content", {.maxBytes = kArchiveBlockBytes}, {{small, d0}, {small, d0}}, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archive_.reset();
    fs::remove_all(folder_);
    Open(c.limits);
    std::vector<std::int64_t> ids;
    for (const Step& step : c.steps) ids.push_back(Archive(step.job, Printed({}, step.time)));
    std::vector<std::int64_t> kept;
    for (const std::size_t index : c.kept) kept.push_back(ids[index]);
    EXPECT_EQ(Found({}), kept);
    std::size_t labels = 0;
    for (const ArchivedEntry& entry : archive_->Search({})) {
      EXPECT_TRUE(archive_->LabelBytes(entry.record.label));
      ++labels;
    }
    EXPECT_LE(FilesUnder(folder_ / "etiquetas"), labels);
    // The journal agrees: the index made again keeps the same entries.
    archive_.reset();
    fs::remove(folder_ / "indice.sqlite3");
    Open(c.limits);
    EXPECT_EQ(Found({}), kept);
  }
}

TEST_F(ArchiveTest, SwitchedOffNothingNewIsKeptAndWhatWasKeptStays) {
  const std::int64_t kept = Archive(PplbLabel({"ANTES"}));
  const std::size_t files = FilesUnder(folder_);
  Open({.enabled = false});
  const LabelStore off(folder_, false);
  ArchiveFailure failure;
  EXPECT_FALSE(off.Keep(PplbLabel({"DEPOIS"}), failure));
  EXPECT_EQ(failure.text, "");
  EXPECT_FALSE(archive_->Add(Printed({}), std::nullopt, failure));
  EXPECT_EQ(failure.text, "");
  EXPECT_EQ(Found({}), std::vector<std::int64_t>{kept});
  EXPECT_EQ(FilesUnder(folder_), files);
}

TEST_F(ArchiveTest, AJobLargerThanTheBoundIsNotKeptAndThatIsNoFailure) {
  ArchiveFailure failure;
  EXPECT_FALSE(store_.Keep(std::string(kMaxArchivedLabelBytes + 1, 'x'), failure));
  EXPECT_EQ(failure.text, "");
}

// A crash while a content is written leaves at most its temporary file, which is never a label
// and is gone at the next start; a content damaged on the disk is not read as the label.
TEST_F(ArchiveTest, ACrashWhileKeepingNeverShowsAHalfLabel) {
  const std::string job = PplbLabel({"PEDIDO 1"});
  const LabelId id = *Sha256Hex(job);
  const fs::path temporaries = folder_ / "temporarios";
  fs::create_directories(temporaries);
  const fs::path leftover = temporaries / (id + ".123.0.tmp");
  {
    std::ofstream half(leftover, std::ios::binary);
    half << job.substr(0, job.size() / 2);
  }
  EXPECT_FALSE(store_.Contains(id));
  EXPECT_FALSE(store_.Read(id));
  EXPECT_TRUE(store_.List().empty());
  Open();
  EXPECT_FALSE(fs::exists(leftover));

  const std::int64_t entry = Archive(job);
  const fs::path content = folder_ / "etiquetas" / id.substr(0, 2) / id;
  fs::resize_file(content, job.size() / 2);
  EXPECT_FALSE(archive_->LabelBytes(id));
  EXPECT_TRUE(archive_->Entry(entry));
  // Printed again, the label is whole again.
  Archive(job);
  EXPECT_EQ(archive_->LabelBytes(id), job);
}

// The index is only an index: lost or damaged, it is made again from the journal and the kept
// labels, with the same numbers, texts and filters.
TEST_F(ArchiveTest, TheIndexIsRebuiltWhenLostOrDamaged) {
  const fs::path database = folder_ / "indice.sqlite3";
  const std::int64_t a = Archive(PplbLabel({"João PEDIDO 12345"}, "7891234567895"));
  LogEntry failed = Printed({});
  failed.outcome = LogOutcome::Failed;
  const std::int64_t b = Archive(ZplLabel("Ação 77"), failed);
  LogEntry problem{kDay, LogOutcome::ProblemStarted, "", std::nullopt, "a pasta não existe"};
  ArchiveFailure failure;
  const std::int64_t c = *archive_->Add(problem, std::nullopt, failure);
  const std::vector<ArchivedEntry> before = archive_->Search({});
  archive_.reset();
  ASSERT_TRUE(fs::exists(database));
  const std::uintmax_t size = fs::file_size(database);

  struct Damage {
    std::string name;
    std::function<void()> apply;
  };
  const Damage damages[] = {
      {"deleted", [&] { fs::remove(database); }},
      {"emptied", [&] { fs::resize_file(database, 0); }},
      {"cut in half", [&] { fs::resize_file(database, size / 2); }},
      {"junk", [&] { std::ofstream(database, std::ios::binary) << std::string(size, '\x5a'); }},
      {"junk in the middle",
       [&] {
         std::fstream file(database, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(static_cast<std::streamoff>(size / 2));
         file << std::string(4096, '\xff');
       }},
      {"a folder in its place",
       [&] {
         fs::remove(database);
         fs::create_directory(database);
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    damage.apply();
    Open();
    ASSERT_TRUE(archive_);
    EXPECT_EQ(archive_->Search({.olderThan = c + 1}), before);
    EXPECT_EQ(Found({.text = "joao 1234"}), std::vector<std::int64_t>{a});
    EXPECT_EQ(Found({.text = "acao", .outcome = LogOutcome::Failed}), std::vector<std::int64_t>{b});
    // Numbers go on from where they were.
    EXPECT_GT(Archive(PplbLabel({"NOVA " + damage.name})), c);
    archive_.reset();
  }
}

// A crash between the journal and the index: the entry the journal has is added at the next
// start; a journal line cut short is skipped; lines of earlier versions (no label) are read.
TEST_F(ArchiveTest, TheIndexCatchesUpWithTheJournal) {
  const std::int64_t a = Archive(PplbLabel({"PRIMEIRA"}));
  const std::string job = PplbLabel({"SEGUNDA 42"});
  ArchiveFailure failure;
  const LabelId id = *store_.Keep(job, failure);
  archive_.reset();
  const fs::path month = folder_ / "diario" / "2098-12.txt";
  {
    std::ofstream journal(month, std::ios::binary | std::ios::app);
    journal << a + 1 << "\t" << a << "\t2098-12-15 11:00:00\timpressa\tLPT1:\t9\tok\t" << id << "\n"
            << a + 2 << "\t-\t2098-12-15 11:01:00\terro\tLPT1:\t9\tantiga, sem etiqueta\n"
            << a + 3 << "\t-\t2098-12-15 11:02:00\timpressa\tLP";
  }
  Open();
  EXPECT_EQ(Found({}), (std::vector<std::int64_t>{a + 2, a + 1, a}));
  EXPECT_EQ(Found({.text = "segunda"}), std::vector<std::int64_t>{a + 1});
  EXPECT_EQ(archive_->Entry(a + 1)->reprintOf, a);
  EXPECT_EQ(archive_->Entry(a + 2)->record.reason, "antiga, sem etiqueta");
  // The cut line's number is not used again, and the next line is whole.
  const std::int64_t next = Archive(PplbLabel({"TERCEIRA"}));
  EXPECT_GT(next, a + 2);
  archive_.reset();
  fs::remove(folder_ / "indice.sqlite3");
  Open();
  EXPECT_EQ(Found({.text = "terceira"}), std::vector<std::int64_t>{next});
}

// A content kept by a pass whose entry never came (a crash, a failure of the index) goes.
TEST_F(ArchiveTest, AContentNoEntryNamesIsRemovedAtTheNextStart) {
  ArchiveFailure failure;
  const LabelId orphan = *store_.Keep(PplbLabel({"SEM ENTRADA"}), failure);
  const std::int64_t kept = Archive(PplbLabel({"COM ENTRADA"}));
  // A few subfolders at each opening; all of them within 32.
  for (int opening = 0; opening < 32 && store_.Contains(orphan); ++opening) Open();
  EXPECT_FALSE(store_.Contains(orphan));
  EXPECT_TRUE(store_.Contains(archive_->Entry(kept)->record.label));
}

// Without its journal the index comes back empty, and the kept labels stay for the journal to be
// put back.
TEST_F(ArchiveTest, ALostJournalLosesNoKeptLabel) {
  const std::int64_t kept = Archive(PplbLabel({"GUARDADA"}));
  const LabelId id = archive_->Entry(kept)->record.label;
  archive_.reset();
  fs::rename(folder_ / "diario", temp_.path() / "diario");
  fs::remove(folder_ / "indice.sqlite3");
  Open();
  EXPECT_TRUE(Found({}).empty());
  EXPECT_TRUE(store_.Contains(id));
  archive_.reset();
  fs::rename(temp_.path() / "diario", folder_ / "diario");
  fs::remove(folder_ / "indice.sqlite3");
  Open();
  EXPECT_EQ(Found({.text = "guardada"}), std::vector<std::int64_t>{kept});
}

TEST_F(ArchiveTest, AnEntryWhoseLabelIsGoneIsKeptWithoutIt) {
  const std::string job = PplbLabel({"SUMIU"});
  ArchiveFailure failure;
  const LabelId id = *store_.Keep(job, failure);
  store_.Remove(id);
  const auto entry = archive_->Add(Printed(id), std::nullopt, failure);
  ASSERT_TRUE(entry) << failure.text;
  EXPECT_EQ(archive_->Entry(*entry)->record.label, "");
}

}  // namespace
}  // namespace kalvero

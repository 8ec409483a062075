#include "archive/label_archive.h"

#include <gtest/gtest.h>

#include "tests/archive/archive_fixture.h"

namespace kalvero {
namespace {

using testing::ArchiveTest;
using testing::kDay;
using testing::PplaLabel;
using testing::PplbLabel;
using testing::Printed;
using testing::ZplLabel;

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
  const std::string nothing[] = {"\"", "*",         "\"\"*",    "(",        ")", "a:b*",
                                 "^x", "NEAR(a b)", "joao + *", "{col}: x", "-", "\x01"};
  for (const std::string& text : nothing) {
    ArchiveQuery query;
    query.text = text;
    const std::vector<std::int64_t> ids = Found(query);
    EXPECT_TRUE(ids.empty() || ids == std::vector<std::int64_t>{id}) << text;
  }
}

TEST_F(ArchiveTest, OutcomeAndDayFilterNewestFirstAndPage) {
  const LocalTime day1{2026, 12, 14, 23, 59, 59}, day2{2026, 12, 15, 0, 0, 0},
      day3{2026, 12, 16, 8, 0, 0};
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
      {"to day2", {.to = LocalTime{2026, 12, 15, 0, 0, 0}}, {c, b, a}},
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

}  // namespace
}  // namespace kalvero

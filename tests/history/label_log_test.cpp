#include "history/label_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

constexpr LocalTime kNoon{2026, 12, 15, 12, 0, 0};

LogEntry Numbered(int n) {
  return {kNoon, LogOutcome::Printed, "LPT1:", static_cast<std::uintmax_t>(n),
          "etiqueta " + std::to_string(n)};
}

void AppendBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::app);
  out << bytes;
}

TEST(LogLine, EveryOutcomeAndAwkwardTextReadsBackUnchanged) {
  const LogEntry cases[] = {
      {{2026, 1, 2, 3, 4, 5}, LogOutcome::Printed, "LPT1:", 1234, "enviada à impressora"},
      {kNoon, LogOutcome::Failed, "LPT1:", 0, "cmd.exe terminou com código 1"},
      {kNoon, LogOutcome::Deferred, "LPT1:", 7, "ainda sendo gravada"},
      {kNoon, LogOutcome::Refused, "LPT1:", 7, "o caminho tem %"},
      {kNoon, LogOutcome::Vanished, "LPT1:", 7, "a etiqueta sumiu"},
      {kNoon, LogOutcome::ProblemStarted, "", std::nullopt, "a pasta não existe: C:\\Etiquetas"},
      {kNoon, LogOutcome::ProblemEnded, "", std::nullopt, "a pasta não existe: C:\\Etiquetas"},
      // Separators and line ends inside a text must not split the line or the fields.
      {kNoon, LogOutcome::Failed, "\\\\srv\\zebra\tx", 1, "linha 1\nlinha 2\r\n\tfim\\"},
      {kNoon, LogOutcome::Failed, "", 1, std::string("nul\0bell\x07 del\x7f", 14)},
      {{9999, 12, 31, 23, 59, 60}, LogOutcome::Printed, "", UINTMAX_MAX, ""},
  };
  for (const LogEntry& entry : cases) {
    const std::string line = FormatLogLine(entry);
    SCOPED_TRACE(line);
    ASSERT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
    ASSERT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 4);
    EXPECT_EQ(ParseLogLine(std::string_view(line).substr(0, line.size() - 1)), entry);
  }
}

TEST(LogLine, IsPlainReadableText) {
  EXPECT_EQ(FormatLogLine({{2026, 12, 15, 9, 5, 1}, LogOutcome::Printed, "LPT1:", 1234, "ok"}),
            "2026-12-15 09:05:01\timpressa\tLPT1:\t1234\tok\n");
  EXPECT_EQ(FormatLogLine({kNoon, LogOutcome::ProblemStarted, "", std::nullopt, "a\tb"}),
            "2026-12-15 12:00:00\tproblema\t\t-\ta\\tb\n");
}

TEST(LogLine, TextsAreMadeValidUtf8AndCutAtACharacterBoundary) {
  LogEntry entry{kNoon, LogOutcome::Failed, "LPT1:", 1, "a\xff\xc3z\xed\xa0\x80"};
  auto back = ParseLogLine(FormatLogLine(entry).substr(0, FormatLogLine(entry).size() - 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->reason, "a\uFFFD\uFFFDz\uFFFD\uFFFD\uFFFD");

  std::string longReason;
  for (int i = 0; i < 5000; ++i) longReason += "ç";
  entry.reason = longReason;
  const std::string line = FormatLogLine(entry);
  EXPECT_LT(line.size(), 2000u);
  back = ParseLogLine(line.substr(0, line.size() - 1));
  ASSERT_TRUE(back);  // still whole characters only
  EXPECT_EQ(longReason.rfind(back->reason, 0), 0u);
}

TEST(LogLine, RejectsWhatTheWriterNeverWrites) {
  const std::string good = "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok";
  ASSERT_TRUE(ParseLogLine(good));
  ASSERT_TRUE(ParseLogLine(good + "\r"));  // the record opened and saved in Notepad
  const std::string bad[] = {
      "",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12",            // a field missing (cut short)
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok\tmais",  // a field too many
      "2026-13-15 12:00:00\timpressa\tLPT1:\t12\tok",        // month 13
      "2026-12-15 12:00\timpressa\tLPT1:\t12\tok",
      "2026-12-15T12:00:00\timpressa\tLPT1:\t12\tok",
      "2026-12-15 12:00:00\tprinted\tLPT1:\t12\tok",  // unknown outcome
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12a\tok",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t-12\tok",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t\tok",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t99999999999999999999999\tok",  // overflow
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tbad \\q escape",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tcut \\x4",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tcut \\",
      std::string("2026-12-15 12:00:00\timpressa\tLPT1:\t12\tnul\0", 43),
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tnot utf-8 \xff",
      "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tencoded not utf-8 \\xff",
  };
  for (const std::string& line : bad) EXPECT_FALSE(ParseLogLine(line)) << line;
}

// The archive's label named on the line: a sixth field only when there is one, so lines without
// it are the earlier versions' lines byte for byte, and both read back.
TEST(LogLine, TheKeptLabelIsASixthFieldOnlyWhenPresent) {
  const std::string id(64, 'a');
  const std::string other = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  struct Case {
    LogEntry entry;
    std::string line;
  };
  const Case cases[] = {
      {{kNoon, LogOutcome::Printed, "LPT1:", 12, "ok", id},
       "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok\t" + id + "\n"},
      {{kNoon, LogOutcome::Failed, "", 3, "a\tb", other},
       "2026-12-15 12:00:00\terro\t\t3\ta\\tb\t" + other + "\n"},
      {{kNoon, LogOutcome::Printed, "LPT1:", 12, "ok", ""},
       "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok\n"},
      // A reason ending in an escaped tab is still the fifth field.
      {{kNoon, LogOutcome::Refused, "LPT1:", 1, "fim\t", id},
       "2026-12-15 12:00:00\trecusada\tLPT1:\t1\tfim\\t\t" + id + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FormatLogLine(c.entry), c.line);
    EXPECT_EQ(ParseLogLine(std::string_view(c.line).substr(0, c.line.size() - 1)), c.entry);
  }
  // What is no label's name is never written as one, and never read as one.
  LogEntry foreign{kNoon, LogOutcome::Printed, "LPT1:", 12, "ok", "not\ta label"};
  EXPECT_EQ(FormatLogLine(foreign), "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok\n");
  const std::string start = "2026-12-15 12:00:00\timpressa\tLPT1:\t12\tok\t";
  const std::string badLabels[] = {"",
                                   std::string(63, 'a'),
                                   std::string(65, 'a'),
                                   std::string(64, 'A'),
                                   std::string(63, 'a') + "g",
                                   id + "\t" + id};
  for (const std::string& label : badLabels) EXPECT_FALSE(ParseLogLine(start + label)) << label;
}

class LabelLogTest : public ::testing::Test {
 protected:
  TempFolder temp_{u8"kalvero-log-ção"};
  fs::path file_ = temp_.path() / std::string(kLogFileName);
};

TEST_F(LabelLogTest, ReadsBackNewestFirstAcrossBothGenerations) {
  // A small cap: a few lines per generation.
  LabelLog log(file_, 200);
  for (int n = 1; n <= 30; ++n) ASSERT_TRUE(log.Append(Numbered(n)));

  EXPECT_LE(fs::file_size(file_), 200u);
  EXPECT_LE(fs::file_size(log.OlderFile()), 200u);
  EXPECT_EQ(log.OlderFile().filename().string(), std::string(kLogFileName) + ".1");
  // Only one older generation is kept.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp_.path()), fs::directory_iterator()), 2);

  const std::vector<LogEntry> all = log.ReadLatest();
  ASSERT_GE(all.size(), 4u);
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], Numbered(30 - int(i)));

  const std::vector<LogEntry> three = log.ReadLatest(3);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2], Numbered(28));
}

TEST_F(LabelLogTest, TheLatestEntriesMayComeMostlyFromTheOlderGeneration) {
  LabelLog full(file_, kLogCapBytes);
  for (int n = 1; n <= 300; ++n) ASSERT_TRUE(full.Append(Numbered(n)));
  fs::rename(file_, full.OlderFile());
  for (int n = 301; n <= 303; ++n) ASSERT_TRUE(full.Append(Numbered(n)));

  const std::vector<LogEntry> latest = full.ReadLatest();
  ASSERT_EQ(latest.size(), kHistoryEntries);
  EXPECT_EQ(latest.front(), Numbered(303));
  EXPECT_EQ(latest[3], Numbered(300));
  EXPECT_EQ(latest.back(), Numbered(104));
}

TEST_F(LabelLogTest, TheRecordLivesBesideTheSettingsFile) {
  EXPECT_EQ(LogFileBeside(temp_.path() / "kalveroMonitorArgox.ini"), file_);
}

TEST_F(LabelLogTest, NoRecordYetReadsAsEmpty) {
  EXPECT_TRUE(LabelLog(file_).ReadLatest().empty());
}

TEST_F(LabelLogTest, AnUnwritableRecordReportsFailureWithoutThrowing) {
  // A file where its folder would be made.
  WriteFile(temp_.path() / "taken", "");
  const fs::path cases[] = {
      temp_.path(),                                        // a folder, not a file
      temp_.path() / "taken" / std::string(kLogFileName),  // its folder cannot be made
  };
  for (const fs::path& path : cases) {
    LabelLog log(path);
    EXPECT_FALSE(log.Append(Numbered(1))) << path;
    EXPECT_TRUE(log.LastFailure()) << path;
    EXPECT_TRUE(log.ReadLatest().empty());
  }
}

TEST_F(LabelLogTest, ASuccessfulAppendClearsTheFailureBeforeIt) {
  LabelLog log(file_);
  fs::create_directories(file_);
  EXPECT_FALSE(log.Append(Numbered(1)));
  EXPECT_TRUE(log.LastFailure());
  fs::remove(file_);
  EXPECT_TRUE(log.Append(Numbered(2)));
  EXPECT_FALSE(log.LastFailure());
}

TEST_F(LabelLogTest, AFullRecordThatCannotBeMovedAsideStopsAtTwiceItsCap) {
  LabelLog log(file_, 200);
  // A folder where the older generation goes makes the move aside fail.
  fs::create_directories(log.OlderFile() / "x");
  int written = 0;
  for (int n = 1; n <= 30; ++n) written += log.Append(Numbered(n)) ? 1 : 0;
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 30);
  EXPECT_LE(fs::file_size(file_), 400u);
  EXPECT_EQ(log.ReadLatest().front(), Numbered(written));
  EXPECT_EQ(log.LastFailure(), std::errc::file_too_large);
}

TEST_F(LabelLogTest, ALineCutShortIsSkippedAndDoesNotSwallowTheNextEvent) {
  LabelLog log(file_);
  ASSERT_TRUE(log.Append(Numbered(1)));
  const std::string second = FormatLogLine(Numbered(2));
  AppendBytes(file_, second.substr(0, second.size() / 2));  // the writer stopped mid-line

  EXPECT_EQ(log.ReadLatest(), std::vector<LogEntry>{Numbered(1)});
  ASSERT_TRUE(log.Append(Numbered(3)));
  EXPECT_EQ(log.ReadLatest(), (std::vector<LogEntry>{Numbered(3), Numbered(1)}));
}

TEST_F(LabelLogTest, BinaryJunkAroundGoodLinesLeavesTheGoodLines) {
  std::mt19937 random(7);
  std::string junk(64 * 1024, '\0');
  for (char& c : junk) c = static_cast<char>(random());
  WriteFile(file_, junk + "\n" + FormatLogLine(Numbered(1)) + junk + "\n" +
                       FormatLogLine(Numbered(2)) + junk);

  LabelLog log(file_);
  EXPECT_EQ(log.ReadLatest(), (std::vector<LogEntry>{Numbered(2), Numbered(1)}));
}

TEST_F(LabelLogTest, AHugeFileIsReadOnlyAtItsTail) {
  // 50 MB: a good line at the very start, then junk lines, then the latest events.
  std::string bytes = FormatLogLine(Numbered(0));
  const std::string junkLine(1000, 'x');
  while (bytes.size() < 50u * 1024 * 1024) bytes += junkLine + "\n";
  for (int n = 1; n <= 3; ++n) bytes += FormatLogLine(Numbered(n));
  WriteFile(file_, bytes);

  // The start lies far beyond what a full record can hold: it is never read.
  EXPECT_EQ(LabelLog(file_).ReadLatest(),
            (std::vector<LogEntry>{Numbered(3), Numbered(2), Numbered(1)}));
}

}  // namespace
}  // namespace kalvero

// The "Histórico" page's portable part: the record's entries as the list shows them and as their
// tips read them whole, which kept labels are offered for printing again, in which order, and
// putting one back without ever replacing a label that waits.
#include "program/history_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/doubles/fakes.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "program/window_design.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

// Each test gets its own temporary folder with both subfolders already made and empty. Tests add
// only the files they need, and nothing one test leaves on disk reaches another.
class HistoryPageTest : public ::testing::Test {
 protected:
  HistoryPageTest() {
    fs::create_directories(folder / "Impressos");
    fs::create_directories(folder / "Erro");
  }
  // A file written `minutesAgo` minutes ago.
  fs::path Put(const std::string& relative, int minutesAgo, const std::string& bytes = "x") {
    // The tests write `relative` with '/' on either platform; joined to `folder` it names a file
    // inside one of the subfolders.
    const fs::path file = folder / PathFromText(relative);
    WriteFile(file, bytes);
    // The time is set after the write, because writing would set it to now again. With explicit
    // ages, the order a test expects depends on `minutesAgo` and not on how fast or in which order
    // the files were made.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
    return file;
  }
  // Builds a name as the list shows it, with the platform's own separator, so the expected texts
  // hold wherever the test runs.
  static std::string Shown(const std::string& subfolder, const std::string& name) {
    return subfolder + kPathSeparator + name;
  }
  // Reads the disk anew on each call and keeps the order that ReprintableLabels gives, so
  // comparing the result checks the order as well as the names.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const ReprintableLabel& label : ReprintableLabels(folder)) names.push_back(label.name);
    return names;
  }

  // Must stay declared before `folder`: members are initialised in the order of declaration, and
  // `folder` is built from this one's path.
  testing::TempFolder temp{u8"kalvero-history-page"};
  fs::path folder = temp.path() / "Etiquetas";
};

// The five labels to be offered are 1, 5, 10, 30 and 40 minutes old and are written out of that
// order. The 5-minute one is in Impressos and the others in Erro, so the expected list also shows
// that the two subfolders are sorted together and not one after the other.
TEST_F(HistoryPageTest, TheLatestPrintedLabelAndEveryKeptFailedLabelAreOfferedNewestFirst) {
  Put("Impressos/Etiqueta_OS214Plus.txt", 5);
  // The working name of a print under way, and what else lives in the subfolders.
  Put("Impressos/.imprimindo.CAIXA-01.4242.1000.0.Etiqueta_OS214Plus.txt", 0);
  // The files that must not be offered are given an age of 0 minutes: one let in by mistake would
  // stand at the head of the list.
  Put("Impressos/outro.txt", 0);
  Put("Erro/Etiqueta_OS214Plus.txt", 1);
  Put("Erro/Etiqueta_OS214Plus 2026-12-15 09-41-07.txt", 30);
  Put("Erro/Etiqueta_OS214Plus (2).txt", 10);
  Put("Erro/Etiqueta_OS214Plus 2026-12-15 09-41-07 (2).txt", 40);
  // Near misses of a label's name: text after the extension here, a letter joined to the name in
  // the next line. A test of the name's beginning alone would accept both.
  Put("Erro/Etiqueta_OS214Plus.txt.bak", 0);
  Put("Erro/Etiqueta_OS214PlusX.txt", 0);
  Put("Erro/leia-me.txt", 0);
  // A folder whose name begins like a label's and ends in .txt must not be offered either.
  fs::create_directories(folder / "Erro" / "Etiqueta_OS214Plus velha.txt");

  const std::vector<std::string> expected{
      Shown("Erro", "Etiqueta_OS214Plus.txt"),
      Shown("Impressos", "Etiqueta_OS214Plus.txt"),
      Shown("Erro", "Etiqueta_OS214Plus (2).txt"),
      Shown("Erro", "Etiqueta_OS214Plus 2026-12-15 09-41-07.txt"),
      Shown("Erro", "Etiqueta_OS214Plus 2026-12-15 09-41-07 (2).txt"),
  };
  EXPECT_EQ(Names(), expected);
  const std::vector<ReprintableLabel> labels = ReprintableLabels(folder);
  // `name` is the short text for the list, while `file` is the whole path, which is what putting
  // the label back needs. Index 1 is the 5-minute-old label.
  EXPECT_EQ(labels[1].file, folder / "Impressos" / "Etiqueta_OS214Plus.txt");
  // "15/12/2026 09:41:07": day first, to the second.
  EXPECT_EQ(labels[0].time.size(), 19u);
  // The time comes from the clock, so only its form can be checked: 10 characters of date, a space
  // and 8 of time make 19. A slash at index 2 rules out a year written first.
  EXPECT_EQ(labels[0].time[2], '/');
}

// Three ways to have nothing: empty subfolders, a path that does not exist and an empty path. Each
// must give an empty list; an exception would fail the test.
TEST_F(HistoryPageTest, AFolderWithoutKeptLabelsOrMissingOffersNothing) {
  EXPECT_TRUE(Names().empty());
  EXPECT_TRUE(ReprintableLabels(temp.path() / "nao-existe").empty());
  EXPECT_TRUE(ReprintableLabels({}).empty());
}

TEST_F(HistoryPageTest, PuttingBackMovesTheLabelOnlyWhenNothingWaits) {
  // Each flag spoils one condition for putting back, and no case sets two, so the expected result
  // has a single cause.
  struct Case {
    const char* name;
    bool labelWaiting;
    bool labelGone;
    bool folderGone;
    ReprintResult expected;
  };
  const Case cases[] = {
      {"nothing waits", false, false, false, ReprintResult::Done},
      {"a label waits", true, false, false, ReprintResult::LabelWaiting},
      {"the kept label went", false, true, false, ReprintResult::Gone},
      {"the folder went", false, false, true, ReprintResult::NoFolder},
  };
  const fs::path usual = folder / std::string(kLabelFileName);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases move or delete files, so each starts from a rebuilt folder holding one kept label
    // and nothing waiting.
    fs::remove_all(folder);
    fs::create_directories(folder / "Erro");
    // The kept label holds "antiga" and a waiting one "nova", so the bytes tell which of them
    // ended up under the usual name.
    const fs::path kept = Put("Erro/Etiqueta_OS214Plus (2).txt", 1, "antiga");
    if (c.labelWaiting) WriteFile(usual, "nova");
    if (c.labelGone) fs::remove(kept);
    // Here the kept label still exists and only the target is a path never created, so NoFolder
    // must come from the target.
    const fs::path target = c.folderGone ? temp.path() / "sumiu" : folder;

    EXPECT_EQ(PutBackForPrinting(kept, target), c.expected);

    if (c.expected == ReprintResult::Done) {
      // The label was kept as "(2)" but comes back under the usual name, and its old place is
      // empty: it was moved, not copied.
      EXPECT_EQ(ReadFile(usual), "antiga");
      EXPECT_FALSE(fs::exists(kept));
    } else if (c.labelWaiting) {
      // A refusal must leave both files as they were, the waiting label as well as the kept one.
      EXPECT_EQ(ReadFile(usual), "nova");
      EXPECT_EQ(ReadFile(kept), "antiga");
    }
  }
}

TEST(HistoryRowTest, AnEntryReadsAsTheOperatorReadsItWithThePrinterOfItsLabel) {
  struct Case {
    const char* name;
    LogEntry entry;
    HistoryRow expected;
  };
  // One-digit values, all different, show a lost leading zero or a swapped day and month: the
  // expected text is 02/01, not 01/02.
  const LocalTime time{2026, 1, 2, 3, 4, 5};
  const Case cases[] = {
      {"printed",
       {time, LogOutcome::Printed, "192.168.0.50:9100", 1834, "enviada"},
       {"02/01/2026 03:04:05", "impressa", "192.168.0.50:9100", "1834", "enviada"}},
      {"failed",
       {time, LogOutcome::Failed, "LPT1:", 1234, "porta"},
       {"02/01/2026 03:04:05", "erro", "LPT1:", "1234", "porta"}},
      {"recorded without a printer",
       {time, LogOutcome::Deferred, "", 7, "gravando"},
       {"02/01/2026 03:04:05", "adiada", "", "7", "gravando"}},
      // A problem concerns no label and so no printer, whatever the line says.
      {"problem started",
       {time, LogOutcome::ProblemStarted, "LPT1:", {}, "sem pasta"},
       {"02/01/2026 03:04:05", "problema", "", "", "sem pasta"}},
      {"problem ended",
       {time, LogOutcome::ProblemEnded, "LPT1:", {}, "sem pasta"},
       {"02/01/2026 03:04:05", "resolvido", "", "", "sem pasta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HistoryRowOf(c.entry), c.expected);
  }
}

TEST(HistoryTipTest, AnEntryIsReadWholeWithWhatItHasALineEach) {
  struct Case {
    const char* name;
    LogEntry entry;
    std::string expected;
  };
  // Day 15 cannot be a month, so the date reads only one way.
  const LocalTime time{2026, 12, 15, 10, 31, 2};
  // The quotes and accented letters must come through unchanged.
  const std::string longReason =
      "a impressora \"Argox OS-214 plus\" não concluiu o trabalho (erro 1167)";
  // A line whose texts are empty is left out, with no blank line or trailing line break in its
  // place. Without a printer the second line keeps only the size, and a size of 1 takes the
  // singular "byte".
  const Case cases[] = {
      {"printed",
       {time, LogOutcome::Printed, "192.168.0.50:9100", 1834, "a impressora aceitou a etiqueta"},
       "15/12/2026 10:31:02 — impressa\n"
       "Impressora \"192.168.0.50:9100\", 1834 bytes\n"
       "Motivo: a impressora aceitou a etiqueta"},
      // What the columns cut with "…" is here whole.
      {"failed",
       {time, LogOutcome::Failed, "Argox OS-214 plus da expedição", 1234, longReason},
       "15/12/2026 10:31:02 — erro\n"
       "Impressora \"Argox OS-214 plus da expedição\", 1234 bytes\n"
       "Motivo: " +
           longReason},
      // A problem concerns no label: no printer, no size, even when the line names a target.
      {"problem",
       {time, LogOutcome::ProblemStarted, "LPT1:", {}, "a pasta monitorada não existe"},
       "15/12/2026 10:31:02 — problema\n"
       "Motivo: a pasta monitorada não existe"},
      {"empty reason",
       {time, LogOutcome::Printed, "LPT1:", 1834, ""},
       "15/12/2026 10:31:02 — impressa\n"
       "Impressora \"LPT1:\", 1834 bytes"},
      {"recorded without a printer, one byte",
       {time, LogOutcome::Deferred, "", 1, "gravando"},
       "15/12/2026 10:31:02 — adiada\n"
       "1 byte\n"
       "Motivo: gravando"},
      {"problem ended without a reason",
       {time, LogOutcome::ProblemEnded, "", {}, ""},
       "15/12/2026 10:31:02 — resolvido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry goes through HistoryRowOf first, so the tip is made from the row's texts; a
    // printer dropped there for a problem cannot come back here.
    EXPECT_EQ(HistoryTip(HistoryRowOf(c.entry)), c.expected);
  }
}

// The text under the list: the chosen entry whole, with its printer and size on the first line,
// or how to choose one; nothing while the record is empty.
TEST(HistoryEntryTextTest, TheChosenEntryIsReadWholeElseHowToChooseOne) {
  const HistoryRow failed{"15/12/2026 10:31:02", "erro", "Argox OS-214 plus da expedição", "1834",
                          "a fila \"Lenta\" não imprimiu a etiqueta e ela foi guardada em Erro"};
  const HistoryRow problem{"15/12/2026 10:30:00", "problema", "", "",
                           "a pasta monitorada não existe"};
  const HistoryRow quiet{"15/12/2026 10:29:00", "resolvido", "", "", ""};
  const std::vector<HistoryRow> rows{failed, problem, quiet};
  struct Case {
    const char* name;
    std::vector<HistoryRow> rows;
    std::optional<std::size_t> chosen;
    std::string expected;
  };
  // `chosen` is an index into `rows`. With three rows, 3 is just past the end and must read as no
  // choice. An empty record gives an empty text instead of the hint, as there is nothing to
  // choose.
  const Case cases[] = {
      {"a failed label", rows, 0,
       "15/12/2026 10:31:02 — erro — Impressora \"Argox OS-214 plus da expedição\", 1834 bytes\n"
       "Motivo: a fila \"Lenta\" não imprimiu a etiqueta e ela foi guardada em Erro"},
      {"a problem", rows, 1,
       "15/12/2026 10:30:00 — problema\nMotivo: a pasta monitorada não existe"},
      {"nothing but the time and the outcome", rows, 2, "15/12/2026 10:29:00 — resolvido"},
      {"none chosen", rows, std::nullopt, kHistoryNoneChosen},
      {"a row the list no longer has", rows, 3, kHistoryNoneChosen},
      {"an empty record", {}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HistoryEntryText(c.rows, c.chosen), c.expected);
  }
}

// Each text under the heading that names it: a column added to the design needs its text here.
TEST(HistoryColumnsTest, ARowsTextsStandUnderTheirHeadings) {
  const HistoryRow row{"15/12/2026 10:31:02", "erro", "Argox", "1834", "sem papel"};
  const std::vector<std::string> history = HistoryColumns(row);
  // ASSERT stops the test when the number of texts and of designed columns differ.
  ASSERT_EQ(history.size(), std::size(window_design::kHistoryColumns));
  EXPECT_EQ(history, (std::vector<std::string>{"15/12/2026 10:31:02", "erro", "Argox", "1834",
                                               "sem papel"}));
  // The path "x" has no column of its own: only the name and the time are shown.
  const ReprintableLabel label{"x", "Erro\\Etiqueta_OS214Plus.txt", "15/12/2026 09:41:07"};
  const std::vector<std::string> reprint = ReprintColumns(label);
  ASSERT_EQ(reprint.size(), std::size(window_design::kReprintColumns));
  EXPECT_EQ(reprint, (std::vector<std::string>{label.name, label.time}));
}

// What the operator reads stays chosen when a pass refills the list, wherever its row went.
TEST(KeptChoiceTest, TheChosenEntryIsFoundAgainByAllItsTexts) {
  const HistoryRow older{"15/12/2026 10:30:00", "impressa", "LPT1", "10", ""};
  const HistoryRow failed{"15/12/2026 10:31:02", "erro", "LPT1", "10", "sem papel"};
  // The same time and outcome as `failed`, another reason: another entry.
  const HistoryRow twin{"15/12/2026 10:31:02", "erro", "LPT1", "10", "fora de linha"};
  const HistoryRow newer{"15/12/2026 10:32:00", "impressa", "LPT1", "10", ""};
  // With two rows here, index 2 is the first one out of range.
  const std::vector<HistoryRow> before{failed, older};
  struct Case {
    const char* name;
    std::optional<std::size_t> chosen;
    std::vector<HistoryRow> after;
    std::optional<std::size_t> expected;
  };
  // The index is turned into a row of `before`, and that row is looked for in `after`. In the
  // third case index 0 means `failed`; `twin` at 0 differs in its reason and `newer` at 1 in more,
  // so the answer is 2.
  const Case cases[] = {
      {"moved down by a newer entry", 0, {newer, failed, older}, 1},
      {"the last row", 1, {newer, failed, older}, 2},
      {"an entry with the same time is not it", 0, {twin, newer, failed}, 2},
      {"gone from the list", 0, {newer, older}, std::nullopt},
      {"nothing chosen", std::nullopt, {newer, failed, older}, std::nullopt},
      {"a row the list did not have", 2, {newer, failed, older}, std::nullopt},
      {"the list emptied", 0, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeptHistoryChoice(before, c.chosen, c.after), c.expected);
  }
}

// A label that can be printed again is found again by its name, though its time may differ (it
// was filed again under the same name).
TEST(KeptChoiceTest, TheChosenLabelIsFoundAgainByItsName) {
  const ReprintableLabel printed{"a", "Impressos\\Etiqueta_OS214Plus.txt", "15/12/2026 10:00:00"};
  const ReprintableLabel failed{"b", "Erro\\Etiqueta_OS214Plus.txt", "15/12/2026 09:00:00"};
  // Takes its name from `failed` and differs only in the time, so a comparison of whole labels
  // would lose it.
  const ReprintableLabel refiled{"b", failed.name, "15/12/2026 10:05:00"};
  const ReprintableLabel nameless{"c", "", "15/12/2026 08:00:00"};
  const std::vector<ReprintableLabel> before{printed, failed, nameless};
  struct Case {
    const char* name;
    std::optional<std::size_t> chosen;
    std::vector<ReprintableLabel> after;
    std::optional<std::size_t> expected;
  };
  // In the second case index 1 means `failed`, whose name now stands at 0 in `refiled`. In the
  // last one the nameless row is still at 2 in the same list, yet the choice is dropped.
  const Case cases[] = {
      {"the same list", 1, before, 1},
      {"filed again, newer", 1, {refiled, printed}, 0},
      {"gone", 0, {failed}, std::nullopt},
      {"nothing chosen", std::nullopt, before, std::nullopt},
      {"a row the list did not have", 3, before, std::nullopt},
      {"a row without a name is no choice to keep", 2, before, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(KeptReprintChoice(before, c.chosen, c.after), c.expected);
  }
}

}  // namespace
}  // namespace kalvero

#include "monitor/label_job.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "monitor/folder.h"
#include "tests/doubles/fakes.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ReadFile;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);

class LabelJobTest : public ::testing::Test, protected testing::LabelJobDoubles {
 protected:
  LabelJobTest() : folderText(TextFromPath(temp.path())) {}

  fs::path Folder() const { return temp.path(); }
  fs::path Label() const { return Folder() / kLabel; }
  fs::path Printed() const { return Folder() / "Impressos" / kLabel; }
  fs::path Failed() const { return Folder() / "Erro" / kLabel; }
  int Count(const std::string& event) const {
    return static_cast<int>(std::count(log.begin(), log.end(), event));
  }

  testing::TempFolder temp;
  std::string folderText;
  LabelJob job{status, processes, writers};
};

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(TextFromPath(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The contents of the files in a folder, sorted.
std::vector<std::string> ContentsIn(const fs::path& folder) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) contents.push_back(ReadFile(entry.path()));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST_F(LabelJobTest, FolderTextWithSpacesAndNoSeparatorFindsTheLabel) {
  folderText = "  " + folderText + " \t";
  WriteFile(Label(), "^XA label ^XZ");

  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{"^XA label ^XZ"});
  EXPECT_EQ(ReadFile(Printed()), "^XA label ^XZ");
  EXPECT_FALSE(fs::exists(Label()));
  EXPECT_TRUE(DirectoryExists(Folder() / "Erro"));
  EXPECT_EQ(log, (EventLog{"status Imprimindo", "pause 1000", "dispatch"}));
}

TEST_F(LabelJobTest, NothingHappensWithoutAFolderOrALabel) {
  WriteFile(Label(), "x");
  for (const std::string& text :
       {std::string(), std::string(" \t\r\n"), TextFromPath(Folder() / "missing")}) {
    folderText = text;
    job.MonitorarPasta(PassOver(folderText));
  }
  fs::remove(Label());
  folderText = TextFromPath(Folder());
  job.MonitorarPasta(PassOver(folderText));

  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(fs::exists(Folder() / "Impressos"));
  EXPECT_FALSE(fs::exists(Folder() / "Erro"));
}

TEST_F(LabelJobTest, ADirectoryNamedLikeTheLabelIsNotALabel) {
  fs::create_directory(Label());
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(DirectoryExists(Label()));
  EXPECT_FALSE(fs::exists(Folder() / "Impressos"));
}

TEST_F(LabelJobTest, ALaterLabelReplacesTheFirstAndOtherFilesAreNeverTouched) {
  fs::create_directories(Folder() / "Impressos");
  fs::create_directories(Folder() / "Erro");
  WriteFile(Folder() / "outro.txt", "other");
  WriteFile(Folder() / "etiqueta_os214plus.TXT.bak", "backup");
  WriteFile(Folder() / "Impressos" / "antigo.txt", "old printed");
  WriteFile(Failed(), "old failure");

  WriteFile(Label(), "first");
  job.MonitorarPasta(PassOver(folderText));
  WriteFile(Label(), "second, longer");
  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(ReadFile(Printed()), "second, longer");
  EXPECT_EQ(ReadFile(Folder() / "outro.txt"), "other");
  EXPECT_EQ(ReadFile(Folder() / "etiqueta_os214plus.TXT.bak"), "backup");
  EXPECT_EQ(ReadFile(Folder() / "Impressos" / "antigo.txt"), "old printed");
  EXPECT_EQ(ReadFile(Failed()), "old failure");
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder() / "Impressos"), {}), 2);
}

TEST_F(LabelJobTest, EachOutcomeFilesTheLabelWhereItBelongs) {
  const struct {
    DispatchOutcome outcome;
    const char* folder;  // nullptr: the label is back at its usual name for a later pass
  } cases[] = {
      {DispatchOutcome::Printed, "Impressos"}, {DispatchOutcome::Failed, "Erro"},
      {DispatchOutcome::NotStarted, "Erro"},   {DispatchOutcome::Refused, "Erro"},
      {DispatchOutcome::Deferred, nullptr},    {DispatchOutcome::Gone, "Erro"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Folder() / "Impressos");
    fs::remove_all(Folder() / "Erro");
    WriteFile(Label(), "label");
    dispatcher.outcome = c.outcome;

    job.MonitorarPasta(PassOver(folderText));

    const bool printed = c.folder && std::string(c.folder) == "Impressos";
    if (c.folder) {
      EXPECT_EQ(ReadFile(Folder() / c.folder / kLabel), "label") << c.folder;
      EXPECT_FALSE(fs::exists(Label()));
    } else {
      EXPECT_EQ(ReadFile(Label()), "label");
      EXPECT_TRUE(fs::is_empty(Folder() / "Erro"));
    }
    // No working name is left behind.
    EXPECT_EQ(NamesIn(Folder() / "Impressos").size(), printed ? 1u : 0u);
  }
  EXPECT_EQ(Count("status Imprimindo"), 6);
}

TEST_F(LabelJobTest, TheLabelIsPrintedFromItsWorkingNameSoANewLabelWrittenMeanwhileIsKept) {
  WriteFile(Label(), "first");
  dispatcher.duringDispatch = [&] {
    // The writer finds the usual name free the moment the label was claimed.
    EXPECT_FALSE(fs::exists(Label()));
    WriteFile(Label(), "second");
  };

  job.MonitorarPasta(PassOver(folderText));
  EXPECT_EQ(ReadFile(Printed()), "first");
  EXPECT_EQ(ReadFile(Label()), "second");

  dispatcher.duringDispatch = nullptr;
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_EQ(dispatcher.sent, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(ReadFile(Printed()), "second");
}

TEST_F(LabelJobTest, ErroKeepsEveryFailedLabelWithTheNewestUnderTheUsualName) {
  dispatcher.outcome = DispatchOutcome::Failed;
  const auto base = fs::file_time_type::clock::now();
  for (int i = 1; i <= 3; ++i) {
    WriteFile(Label(), "label " + std::to_string(i));
    // Two labels of the same second get one name with the time and one numbered beside it.
    fs::last_write_time(Label(), base + std::chrono::seconds(i == 3 ? 2 : 0));
    job.MonitorarPasta(PassOver(folderText));
  }

  EXPECT_EQ(ReadFile(Failed()), "label 3");
  EXPECT_EQ(ContentsIn(Folder() / "Erro"),
            (std::vector<std::string>{"label 1", "label 2", "label 3"}));
  const std::string setAside = SetAsideName(base);
  EXPECT_TRUE(fs::exists(Folder() / "Erro" / PathFromText(setAside)));
  const std::string numbered = setAside.substr(0, setAside.size() - 4) + " (2).txt";
  EXPECT_TRUE(fs::exists(Folder() / "Erro" / PathFromText(numbered)));
}

TEST(SetAsideNameTest, NamesTheLabelWithItsLocalTimeInAFileNameSafeForm) {
  const std::string name = SetAsideName(fs::file_time_type::clock::now());
  EXPECT_TRUE(std::regex_match(
      name, std::regex(R"(Etiqueta_OS214Plus \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.txt)")))
      << name;
}

TEST_F(LabelJobTest, AFileForThePrintedFolderStopsTheDispatch) {
  WriteFile(Folder() / "Impressos", "I am a file");
  WriteFile(Label(), "label");

  job.MonitorarPasta(PassOver(folderText));
  job.MonitorarPasta(PassOver(folderText));

  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(ReadFile(Label()), "label");
  EXPECT_EQ(ReadFile(Folder() / "Impressos"), "I am a file");
}

TEST_F(LabelJobTest, APrintedLabelWhoseUsualNameIsTakenIsFiledUnderANumberedName) {
  // A non-empty directory in the way: neither deleted nor replaced by the move.
  fs::create_directories(Printed() / "blocker");
  fs::create_directories(Folder() / "Impressos" / "Etiqueta_OS214Plus (2).txt");
  WriteFile(Label(), "label");

  job.MonitorarPasta(PassOver(folderText));
  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_FALSE(fs::exists(Label()));
  EXPECT_EQ(ReadFile(Folder() / "Impressos" / "Etiqueta_OS214Plus (3).txt"), "label");
}

class UnfiledLabelTest : public LabelJobTest {
 protected:
  // Every name a printed label could be filed under is taken.
  void BlockEveryName() {
    fs::create_directories(Printed() / "blocker");
    for (int n = 2; n <= 999; ++n) {
      fs::create_directories(Folder() / "Impressos" /
                             ("Etiqueta_OS214Plus (" + std::to_string(n) + ").txt"));
    }
  }
  void UnblockEveryName() {
    std::vector<fs::path> blockers;
    for (const auto& entry : fs::directory_iterator(Folder() / "Impressos")) {
      if (entry.is_directory()) blockers.push_back(entry.path());
    }
    for (const fs::path& blocker : blockers) fs::remove_all(blocker);
  }
};

TEST_F(UnfiledLabelTest, APrintedLabelThatCannotBeFiledIsRetriedAndNeverPrintedAgain) {
  BlockEveryName();
  WriteFile(Label(), "label");

  job.MonitorarPasta(PassOver(folderText));
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_FALSE(fs::exists(Label())) << "it stays claimed, out of the way of the next pass";

  UnblockEveryName();
  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_EQ(ReadFile(Printed()), "label");
  EXPECT_EQ(NamesIn(Folder() / "Impressos"), std::vector<std::string>{kLabel});
}

TEST_F(UnfiledLabelTest, AfterARestartAnUnfiledLabelGoesToErroAndIsNotPrintedAgain) {
  BlockEveryName();
  WriteFile(Label(), "label");
  job.MonitorarPasta(PassOver(folderText));
  UnblockEveryName();

  // The next run of the program: another process; the first one has ended.
  testing::FakeProcessTable nextRun;
  nextRun.self = processes.self;
  nextRun.self.pid += 1;
  nextRun.self.start += 50;
  LabelJob restarted(status, nextRun);
  restarted.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_EQ(ReadFile(Failed()), "label");
  EXPECT_TRUE(fs::is_empty(Folder() / "Impressos"));
}

TEST_F(LabelJobTest, ClaimsLeftBehindGoToErroOnlyWhenTheirOwnerHasGone) {
  const ClaimOwner self = processes.self;
  const ClaimOwner alive{self.computer, 77, 5};
  processes.running = {alive};
  const struct {
    const char* what;
    ClaimOwner owner;
    bool toErro;
  } cases[] = {
      {"an earlier run on this computer", {self.computer, 77, 4}, true},
      {"a process id reused by another program", {self.computer, 78, 5}, true},
      {"a copy still running on this computer", alive, false},
      {"a copy on another computer", {"BALCAO-02", 77, 4}, false},
      {"an earlier run on this very machine", {self.computer, 79, 6, self.machine}, true},
      {"a copy on a desk cloned from this one", {self.computer, 77, 4, "ffff000011112222"}, false},
  };
  for (const auto& c : cases) {
    fs::remove_all(Folder() / "Impressos");
    fs::remove_all(Folder() / "Erro");
    fs::create_directories(Folder() / "Impressos");
    const fs::path claim = Folder() / "Impressos" / PathFromText(ClaimName(c.owner, 3, kLabel));
    WriteFile(claim, c.what);

    job.MonitorarPasta(PassOver(folderText));

    EXPECT_EQ(fs::exists(Failed()), c.toErro) << c.what;
    EXPECT_EQ(fs::exists(claim), !c.toErro) << c.what;
  }
  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(Count("status Imprimindo"), 0);
}

TEST_F(LabelJobTest, AtStartUpClaimsLeftBehindAreFiledAndNoLabelIsPrinted) {
  fs::create_directories(Folder() / "Impressos");
  WriteFile(Folder() / "Impressos" / PathFromText(ClaimName({"CAIXA-01", 1, 1}, 0, kLabel)),
            "killed while printing");
  WriteFile(Label(), "waiting label");

  job.ArquivarPendentes(PassOver(folderText));

  EXPECT_EQ(ReadFile(Failed()), "killed while printing");
  EXPECT_EQ(ReadFile(Label()), "waiting label");
  EXPECT_TRUE(log.empty()) << "no status change, no dispatch";
}

TEST_F(LabelJobTest, AClaimLeftBehindDoesNotReplaceTheFailedLabelsAlreadyInErro) {
  fs::create_directories(Folder() / "Impressos");
  fs::create_directories(Folder() / "Erro");
  WriteFile(Failed(), "failed before");
  WriteFile(Folder() / "Impressos" / PathFromText(ClaimName({"CAIXA-01", 1, 1}, 0, kLabel)),
            "killed while printing");
  WriteFile(Label(), "new label");

  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{"new label"});
  EXPECT_EQ(ReadFile(Printed()), "new label");
  EXPECT_EQ(ReadFile(Failed()), "killed while printing");
  EXPECT_EQ(ContentsIn(Folder() / "Erro"),
            (std::vector<std::string>{"failed before", "killed while printing"}));
}

TEST(ClaimNameTest, NamesItsOwnerAndReadsBackOnlyWellFormedNames) {
  const ClaimOwner owner{"CAIXA-01", 1234, 133456789012345678ull};
  const std::string name = ClaimName(owner, 7, kLabel);
  EXPECT_EQ(name, ".imprimindo.CAIXA-01.1234.133456789012345678.7.Etiqueta_OS214Plus.txt");
  EXPECT_EQ(OwnerOfClaim(name, kLabel), owner);

  // Names with dots, spaces or accents are made safe, and still read back.
  const auto read = OwnerOfClaim(ClaimName({"caixa.loja 1", 1, 2}, 0, kLabel), kLabel);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->computer, "caixa-loja-1");
  EXPECT_EQ(ClaimComputerName(""), "sem-nome");
  EXPECT_EQ(ClaimComputerName("ção"), "----o");

  for (const std::string& other : {kLabel, std::string(".imprimindo.Etiqueta_OS214Plus.txt"),
                                   std::string(".imprimindo.PC.1.2.Etiqueta_OS214Plus.txt"),
                                   std::string(".imprimindo.PC.1.2.3.4.Etiqueta_OS214Plus.txt"),
                                   std::string(".imprimindo..1.2.3.Etiqueta_OS214Plus.txt"),
                                   std::string(".imprimindo.PC.x.2.3.Etiqueta_OS214Plus.txt"),
                                   std::string(".imprimindo.PC.1.2.3.outro.txt"),
                                   std::string(".imprimindo.PC.1.-2.3.Etiqueta_OS214Plus.txt")}) {
    EXPECT_FALSE(OwnerOfClaim(other, kLabel)) << other;
  }
}

TEST_F(LabelJobTest, ALabelStillOpenForWritingWaitsForALaterPass) {
  WriteFile(Label(), "half");
  writers.beingWritten = true;
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(Count("status Imprimindo"), 0);

  writers.beingWritten = false;
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_EQ(ReadFile(Printed()), "half");
}

// A program writing a label in two halves with a pause between them, keeping the file open.
class TwoHalvesWriter {
 public:
  static constexpr std::size_t kHalf = 10000;

  explicit TwoHalvesWriter(fs::path label) : thread_([this, label] { Write(label); }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return firstHalfWritten_; });
  }
  ~TwoHalvesWriter() { Finish(); }

  // Writes the second half and closes the file.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      goOn_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  static std::string Bytes() { return std::string(kHalf, 'A') + std::string(kHalf, 'B'); }

 private:
  void Write(const fs::path& label) {
    std::ofstream out(label, std::ios::binary | std::ios::trunc);
    out << std::string(kHalf, 'A') << std::flush;
    std::unique_lock lock(mutex_);
    firstHalfWritten_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return goOn_; });
    out << std::string(kHalf, 'B');
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool firstHalfWritten_ = false;
  bool goOn_ = false;
  std::thread thread_;
};

TEST_F(LabelJobTest, ALabelItsWriterStillHoldsOpenIsNotClaimedWhateverThePrinter) {
  // Nothing pretends: the system's check of the label's writers decides.
  writers.beingWritten = false;
  TwoHalvesWriter writer(Label());

  job.MonitorarPasta(PassOver(folderText));
  EXPECT_TRUE(dispatcher.sent.empty()) << "half a label reached the printer";
  EXPECT_TRUE(fs::exists(Label()));
  EXPECT_FALSE(fs::exists(Printed()));

  writer.Finish();
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_TRUE(dispatcher.sent[0] == TwoHalvesWriter::Bytes()) << dispatcher.sent[0].size();
  EXPECT_TRUE(ReadFile(Printed()) == TwoHalvesWriter::Bytes());
}

// The claimed label a dispatch is working on.
fs::path ClaimIn(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (OwnerOfClaim(TextFromPath(entry.path().filename()), kLabel)) return entry.path();
  }
  return {};
}

TEST_F(LabelJobTest, ALabelItsWriterWentOnWritingWhilePrintingIsNotPrintedButKeptWholeInErro) {
  const std::string first(10000, 'A'), rest(10000, 'B');
  WriteFile(Label(), first);
  dispatcher.duringDispatch = [&] {
    // The writer opened the label again after the check and appends to the claimed file.
    std::ofstream(ClaimIn(Folder()), std::ios::binary | std::ios::app) << rest;
  };

  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{first});
  EXPECT_FALSE(fs::exists(Printed()));
  EXPECT_TRUE(ReadFile(Failed()) == first + rest) << "the whole label, ready to print again";
  EXPECT_TRUE(fs::is_empty(Folder() / "Impressos"));
}

TEST(MissingPermissionTest, OnlyARefusedPermissionIsTheOperatorsProblem) {
  const struct {
    std::errc error;
    bool missingPermission;
  } cases[] = {
      {std::errc::permission_denied, true},
      {std::errc::operation_not_permitted, true},
      {std::errc::io_error, false},
      {std::errc::device_or_resource_busy, false},
      {std::errc::no_such_file_or_directory, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsMissingPermission(std::make_error_code(c.error)), c.missingPermission)
        << std::make_error_code(c.error).message();
  }
}

TEST_F(LabelJobTest, ALabelChangedDuringThePauseWaitsForALaterPass) {
  WriteFile(Label(), "half");
  ui.onPause = [&] {
    WriteFile(Label(), "half and the rest");
    ui.onPause = nullptr;
  };
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_TRUE(fs::exists(Label()));

  job.MonitorarPasta(PassOver(folderText));
  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{"half and the rest"});
}

TEST_F(LabelJobTest, ALabelGoneDuringThePauseIsNotDispatchedAndNothingIsReplaced) {
  fs::create_directories(Folder() / "Impressos");
  WriteFile(Printed(), "previous");
  WriteFile(Label(), "label");
  ui.onPause = [&] { fs::remove(Label()); };

  job.MonitorarPasta(PassOver(folderText));

  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(ReadFile(Printed()), "previous");
  EXPECT_FALSE(fs::exists(Failed()));
}

TEST_F(LabelJobTest, WorksInAUnicodeFolder) {
  const fs::path folder = Folder() / fs::path(u8"Usuários Ação ç 日本");
  fs::create_directories(folder);
  folderText = TextFromPath(folder);
  WriteFile(folder / kLabel, "unicode");

  job.MonitorarPasta(PassOver(folderText));

  EXPECT_EQ(ReadFile(folder / "Impressos" / kLabel), "unicode");
}

}  // namespace
}  // namespace kalvero

namespace kalvero {
namespace {

class RecordingObserver final : public PassObserver {
 public:
  void PassFinished(const PassState& state) override { states.push_back(state); }
  std::vector<PassState> states;
};

class PassStateTest : public UnfiledLabelTest {
 protected:
  PassStateTest() { job.SetPassObserver(&observer); }
  const PassState& Last() const { return observer.states.back(); }
  RecordingObserver observer;
};

TEST_F(PassStateTest, EachPassTellsTheProblemThatStoppedIt) {
  const std::string folder = IncluirSeparador(folderText);
  WriteFile(Folder() / "a file", "x");
  const struct {
    const char* what;
    std::function<void()> arrange;
    std::optional<Problem> problem;
  } cases[] = {
      {"no folder chosen", [&] { folderText = "  "; }, Problem{PassProblem::NoFolder, {}}},
      {"a folder that does not exist", [&] { folderText = TextFromPath(Folder() / "gone"); },
       Problem{PassProblem::FolderMissing, IncluirSeparador(TextFromPath(Folder() / "gone"))}},
      {"a file instead of a folder", [&] { folderText = TextFromPath(Folder() / "a file"); },
       Problem{PassProblem::NotAFolder, IncluirSeparador(TextFromPath(Folder() / "a file"))}},
      {"a file instead of a folder, written with a separator after it",
       [&] { folderText = IncluirSeparador(TextFromPath(Folder() / "a file")); },
       Problem{PassProblem::NotAFolder, IncluirSeparador(TextFromPath(Folder() / "a file"))}},
      {"no label", [&] { folderText = folder; }, std::nullopt},
      {"a file where Impressos should be",
       [&] {
         folderText = folder;
         WriteFile(Folder() / "Impressos", "in the way");
         WriteFile(Label(), "label");
       },
       Problem{PassProblem::SubfolderNotCreated, folder + "Impressos" + kPathSeparator}},
  };
  for (const auto& c : cases) {
    c.arrange();
    job.MonitorarPasta(PassOver(folderText));
    ASSERT_FALSE(observer.states.empty());
    EXPECT_EQ(Last().problem, c.problem) << c.what;
    EXPECT_FALSE(Last().label) << c.what;
  }
}

TEST_F(PassStateTest, EachPassTellsWhatBecameOfTheLabelWithItsSizeAndReason) {
  WriteFile(Label(), "12345");
  writers.beingWritten = true;
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_EQ(Last().label->result.outcome, DispatchOutcome::Deferred);
  EXPECT_FALSE(Last().label->result.reason.empty());
  EXPECT_EQ(Last().label->size, 5u);

  writers.beingWritten = false;
  dispatcher.outcome = DispatchOutcome::Failed;
  dispatcher.reason = "cmd.exe terminou com código 1";
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_EQ(Last().label->result,
            (DispatchResult{DispatchOutcome::Failed, "cmd.exe terminou com código 1"}));
  EXPECT_EQ(Last().label->size, 5u);
  EXPECT_FALSE(Last().problem);
}

TEST_F(PassStateTest, ALabelChangedWhilePrintingIsToldAsFailedWithItsPrintedSize) {
  WriteFile(Label(), "12345");
  dispatcher.duringDispatch = [&] {
    std::ofstream(ClaimIn(Folder()), std::ios::binary | std::ios::app) << "67890";
  };
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_EQ(Last().label->result.outcome, DispatchOutcome::Failed);
  EXPECT_NE(Last().label->result.reason.find("continuou gravando"), std::string::npos);
  EXPECT_EQ(Last().label->size, 5u);
  EXPECT_FALSE(Last().problem);
}

TEST_F(PassStateTest, ALabelThatCannotBeFiledIsAProblemUntilItIsFiled) {
  BlockEveryName();
  WriteFile(Label(), "label");
  job.MonitorarPasta(PassOver(folderText));
  const Problem notFiled{PassProblem::LabelNotFiled,
                         IncluirSeparador(folderText) + "Impressos" + kPathSeparator};
  EXPECT_EQ(Last().problem, notFiled);
  EXPECT_EQ(Last().label->result.outcome, DispatchOutcome::Printed);

  job.MonitorarPasta(PassOver(folderText));
  EXPECT_EQ(Last().problem, notFiled);
  EXPECT_FALSE(Last().label);

  UnblockEveryName();
  job.MonitorarPasta(PassOver(folderText));
  EXPECT_FALSE(Last().problem);
}

TEST_F(PassStateTest, ALabelLeftBehindByARunThatEndedIsToldAsFailed) {
  fs::create_directories(Folder() / "Impressos");
  WriteFile(Folder() / "Impressos" / PathFromText(ClaimName({"CAIXA-01", 1, 1}, 0, kLabel)),
            "1234567");

  job.ArquivarPendentes(PassOver(folderText));

  ASSERT_EQ(observer.states.size(), 1u);
  ASSERT_EQ(Last().leftBehind.size(), 1u);
  EXPECT_EQ(Last().leftBehind[0].result.outcome, DispatchOutcome::Failed);
  EXPECT_FALSE(Last().leftBehind[0].result.reason.empty());
  EXPECT_EQ(Last().leftBehind[0].size, 7u);
  EXPECT_EQ(Last().leftBehind[0].filed, Failed());
}

// The pass says where each label went and what can be printed again afterwards, so whoever shows
// it never reads the folders itself.
TEST_F(PassStateTest, EachPassTellsWhereItFiledTheLabelAndWhatCanBePrintedAgain) {
  const auto names = [](const std::vector<ReprintableLabel>& labels) {
    std::vector<std::string> shown;
    for (const ReprintableLabel& label : labels) shown.push_back(label.name);
    return shown;
  };
  const std::string printed = std::string("Impressos") + kPathSeparator + kLabel;
  const std::string failed = std::string("Erro") + kPathSeparator + kLabel;

  WriteFile(Label(), "first");
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_EQ(Last().label->filed, Printed());
  ASSERT_TRUE(Last().reprintable);
  EXPECT_EQ(names(*Last().reprintable), std::vector<std::string>{printed});

  WriteFile(Label(), "second");
  dispatcher.outcome = DispatchOutcome::Failed;
  dispatcher.reason = "a porta não respondeu";
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_EQ(Last().label->filed, Failed());
  ASSERT_TRUE(Last().reprintable);
  EXPECT_EQ(Last().reprintable->size(), 2u);

  // Not filed: left at the usual name for a later pass.
  WriteFile(Label(), "third");
  writers.beingWritten = true;
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().label);
  EXPECT_TRUE(Last().label->filed.empty());

  // No monitored folder: nothing to offer.
  folderText = "";
  job.MonitorarPasta(PassOver(folderText));
  ASSERT_TRUE(Last().reprintable);
  EXPECT_TRUE(Last().reprintable->empty());
}

}  // namespace
}  // namespace kalvero

namespace kalvero {
namespace {

// One desk of a shop: a copy of the program on its own computer, watching the shared folder.
struct Desk : testing::LabelJobDoubles {
  Desk(const std::string& folder, const std::string& computer) : folderText(folder) {
    processes.self = {computer, 4242, 1000, "a1b2c3d4e5f60718"};
    job.SetPassObserver(&observer);
  }
  std::string folderText;
  LabelJob job{status, processes, writers};
  RecordingObserver observer;
};

TEST(TwoDesksTest, ALabelTheOtherDeskTookIsNotThisDesksEvent) {
  constexpr int kLabels = 150;
  testing::TempFolder temp;
  const std::string folder = TextFromPath(temp.path());
  // Two computers with the same process ids: only the computer tells them apart.
  Desk caixa(folder, "CAIXA-01");
  Desk balcao(folder, "BALCAO-02");
  std::vector<std::string> faults;
  for (int k = 1; k <= kLabels; ++k) {
    // The writer writes each label whole beside the folder's label and puts it in place at once.
    const fs::path writing = temp.path() / "gravando.tmp";
    WriteFile(writing, "label " + std::to_string(k));
    fs::rename(writing, temp.path() / kLabel);
    // Both desks hear of it at the same moment.
    // Started together by hand: std::latch of this compiler's library may miss its wake-up under
    // Wine.
    std::mutex mutex;
    std::condition_variable ready;
    int waiting = 0;
    const auto pass = [&](Desk& desk) {
      {
        std::unique_lock lock(mutex);
        ++waiting;
        ready.notify_all();
        ready.wait(lock, [&] { return waiting == 2; });
      }
      // Out of a thread an exception would end the test program without a word.
      try {
        desk.job.MonitorarPasta(desk.PassOver(desk.folderText));
      } catch (const std::exception& e) {
        const std::lock_guard lock(mutex);
        faults.push_back(e.what());
      }
    };
    std::thread first(pass, std::ref(caixa));
    std::thread second(pass, std::ref(balcao));
    first.join();
    second.join();
  }

  EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front());
  std::vector<std::string> printed = caixa.dispatcher.sent;
  printed.insert(printed.end(), balcao.dispatcher.sent.begin(), balcao.dispatcher.sent.end());
  std::sort(printed.begin(), printed.end());
  std::vector<std::string> expected;
  for (int k = 1; k <= kLabels; ++k) expected.push_back("label " + std::to_string(k));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(printed, expected) << "each label printed once, by one desk";

  for (const Desk* desk : {&caixa, &balcao}) {
    int untrue = 0;
    std::string first;
    for (const PassState& state : desk->observer.states) {
      if (!state.label || state.label->result.outcome == DispatchOutcome::Printed) continue;
      if (untrue++ == 0) first = state.label->result.reason;
    }
    EXPECT_EQ(untrue, 0) << desk->processes.self.computer << " recorded the other desk's labels, "
                         << "e.g. \"" << first << "\"";
    EXPECT_EQ(desk->observer.states.size(), static_cast<std::size_t>(kLabels));
  }
  EXPECT_FALSE(fs::exists(temp.path() / kLabel));
}

}  // namespace
}  // namespace kalvero

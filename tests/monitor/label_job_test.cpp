#include "monitor/label_job.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "monitor/folder.h"
#include "temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::EventLog;
using testing::ReadFile;
using testing::WriteFile;

const std::string kLabel(kLabelFileName);

class LabelJobTest : public ::testing::Test {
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
  EventLog log;
  testing::FakeView view{log};
  testing::FakeUi ui{log};
  testing::FakeDispatcher dispatcher{log};
  StatusIndicator status{view, ui};
  std::string folderText;
  LabelJob job{[this] { return folderText; }, status, dispatcher};
};

TEST_F(LabelJobTest, FolderTextWithSpacesAndNoSeparatorFindsTheLabel) {
  folderText = "  " + folderText + " \t";
  WriteFile(Label(), "^XA label ^XZ");

  job.MonitorarPasta();

  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{"^XA label ^XZ"});
  EXPECT_EQ(ReadFile(Printed()), "^XA label ^XZ");
  EXPECT_FALSE(fs::exists(Label()));
  EXPECT_TRUE(DirectoryExists(Folder() / "Erro"));
  EXPECT_EQ(log, (EventLog{"status Imprimindo", "events", "pause 1000", "dispatch"}));
}

TEST_F(LabelJobTest, NothingHappensWithoutAFolderOrALabel) {
  WriteFile(Label(), "x");
  for (const std::string& text :
       {std::string(), std::string(" \t\r\n"), TextFromPath(Folder() / "missing")}) {
    folderText = text;
    job.MonitorarPasta();
  }
  fs::remove(Label());
  folderText = TextFromPath(Folder());
  job.MonitorarPasta();

  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(fs::exists(Folder() / "Impressos"));
  EXPECT_FALSE(fs::exists(Folder() / "Erro"));
}

TEST_F(LabelJobTest, ADirectoryNamedLikeTheLabelIsNotALabel) {
  fs::create_directory(Label());
  job.MonitorarPasta();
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
  job.MonitorarPasta();
  WriteFile(Label(), "second, longer");
  job.MonitorarPasta();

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
    const char* folder;  // nullptr: the label stays where it is
  } cases[] = {
      {DispatchOutcome::Printed, "Impressos"}, {DispatchOutcome::Failed, "Erro"},
      {DispatchOutcome::NotStarted, "Erro"},   {DispatchOutcome::Refused, "Erro"},
      {DispatchOutcome::Deferred, nullptr},    {DispatchOutcome::Gone, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove_all(Folder() / "Impressos");
    fs::remove_all(Folder() / "Erro");
    WriteFile(Label(), "label");
    dispatcher.outcome = c.outcome;

    job.MonitorarPasta();

    if (c.folder) {
      EXPECT_EQ(ReadFile(Folder() / c.folder / kLabel), "label") << c.folder;
      EXPECT_FALSE(fs::exists(Label()));
    } else {
      EXPECT_TRUE(fs::exists(Label()));
      EXPECT_TRUE(fs::is_empty(Folder() / "Impressos"));
      EXPECT_TRUE(fs::is_empty(Folder() / "Erro"));
    }
  }
  EXPECT_EQ(Count("status Imprimindo"), 6);
}

TEST_F(LabelJobTest, AFileForThePrintedFolderStopsTheDispatch) {
  WriteFile(Folder() / "Impressos", "I am a file");
  WriteFile(Label(), "label");

  job.MonitorarPasta();
  job.MonitorarPasta();

  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(ReadFile(Label()), "label");
  EXPECT_EQ(ReadFile(Folder() / "Impressos"), "I am a file");
}

TEST_F(LabelJobTest, APrintedLabelThatCannotBeFiledIsNotPrintedAgain) {
  // A non-empty directory in the way: neither deleted nor replaced by the move.
  fs::create_directories(Printed() / "blocker");
  WriteFile(Label(), "label");

  job.MonitorarPasta();
  job.MonitorarPasta();
  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_TRUE(fs::exists(Label()));

  fs::remove_all(Printed());
  job.MonitorarPasta();
  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_EQ(ReadFile(Printed()), "label");
  EXPECT_FALSE(fs::exists(Label()));
}

TEST_F(LabelJobTest, ANewLabelInPlaceOfAnUnfiledOneIsPrinted) {
  fs::create_directories(Printed() / "blocker");
  WriteFile(Label(), "first");
  job.MonitorarPasta();

  fs::remove(Label());
  WriteFile(Label(), "second label");
  job.MonitorarPasta();

  EXPECT_EQ(dispatcher.sent, (std::vector<std::string>{"first", "second label"}));
}

TEST_F(LabelJobTest, ALabelStillOpenForWritingWaitsForALaterPass) {
  WriteFile(Label(), "half");
  dispatcher.beingWritten = true;
  job.MonitorarPasta();
  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(Count("status Imprimindo"), 0);

  dispatcher.beingWritten = false;
  job.MonitorarPasta();
  EXPECT_EQ(ReadFile(Printed()), "half");
}

TEST_F(LabelJobTest, ALabelChangedDuringThePauseWaitsForALaterPass) {
  WriteFile(Label(), "half");
  ui.onProcessMessages = [&] {
    WriteFile(Label(), "half and the rest");
    ui.onProcessMessages = nullptr;
  };
  job.MonitorarPasta();
  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_TRUE(fs::exists(Label()));

  job.MonitorarPasta();
  EXPECT_EQ(dispatcher.sent, std::vector<std::string>{"half and the rest"});
}

TEST_F(LabelJobTest, ALabelGoneDuringThePauseIsNotDispatchedAndNothingIsReplaced) {
  fs::create_directories(Folder() / "Impressos");
  WriteFile(Printed(), "previous");
  WriteFile(Label(), "label");
  ui.onProcessMessages = [&] { fs::remove(Label()); };

  job.MonitorarPasta();

  EXPECT_TRUE(dispatcher.sent.empty());
  EXPECT_EQ(ReadFile(Printed()), "previous");
  EXPECT_FALSE(fs::exists(Failed()));
}

TEST_F(LabelJobTest, WorksInAUnicodeFolder) {
  const fs::path folder = Folder() / fs::path(u8"Usuários Ação ç 日本");
  fs::create_directories(folder);
  folderText = TextFromPath(folder);
  WriteFile(folder / kLabel, "unicode");

  job.MonitorarPasta();

  EXPECT_EQ(ReadFile(folder / "Impressos" / kLabel), "unicode");
}

TEST_F(LabelJobTest, APassStartedFromInsideAPassDoesNothing) {
  WriteFile(Label(), "label");
  dispatcher.duringDispatch = [&] { job.MonitorarPasta(); };
  job.MonitorarPasta();
  EXPECT_EQ(dispatcher.sent.size(), 1u);
  EXPECT_EQ(ReadFile(Printed()), "label");
}

}  // namespace
}  // namespace kalvero

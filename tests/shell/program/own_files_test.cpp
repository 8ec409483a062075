// "Porta" naming one of the program's own files: the comparison of paths (through links, "..",
// second names and, where the system's names have no case, without case), the refusal at "Gravar"
// and the stored choice that refuses every label.
#include "program/own_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tests/doubles/fakes.h"
#include "monitor/folder.h"
#include "monitor/label_job.h"
#include "program/program.h"
#include "program_fakes.h"
#include "program_fixture.h"
#include "tests/temp_folder.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;

// The folder as the user's text has it, with its separator.
fs::path Separated(const fs::path& folder) {
  // Goes through text because the separator is added to the text form. The messages name the
  // folder with this separator, so the expected ones must have it too.
  return PathFromText(IncluirSeparador(TextFromPath(folder)));
}

class OwnFileFaultTest : public ::testing::Test {
 protected:
  // The settings file and the record have to exist, since a hard link needs a real file to point
  // to. The record's older generation is left out on purpose, for the case that names it before it
  // is there.
  OwnFileFaultTest() {
    fs::create_directories(monitored / "Impressos");
    testing::WriteFile(settingsFile, "[IniSistema]\n");
    testing::WriteFile(record, "");
  }
  OwnFiles Own() const {
    // The copy of the record's path is what += changes, not the member. It appends ".1" to the
    // name itself, where / would start a new path component.
    return {settingsFile, {record, fs::path(record) += ".1"}, Separated(monitored)};
  }

  // Declared first because the paths below are built from it, and members are initialized in the
  // order of their declaration.
  testing::TempFolder temp{u8"kalvero-proprios"};
  fs::path settingsFile = temp.path() / "kalveroMonitorArgox.ini";
  fs::path record = temp.path() / "kalveroMonitorArgox.log";
  fs::path monitored = temp.path() / "Etiquetas";
  // Takes the error of a link that cannot be made, so that the case is skipped instead of ending
  // in an exception.
  std::error_code linkError;
};

TEST_F(OwnFileFaultTest, EveryWayOfNamingAnOwnFileIsFoundAndOthersAreNot) {
  const std::string settingsFault = "\"Porta\" indica o arquivo de configurações do programa (" +
                                    TextFromPath(settingsFile) + "), não uma impressora";
  const std::string recordFault =
      "\"Porta\" indica o histórico do programa (" + TextFromPath(record) + "), não uma impressora";
  // The message names the monitored folder and not the file found inside it, so one text serves
  // the cases that lie in it.
  const std::string folderFault = "\"Porta\" indica um arquivo dentro da pasta monitorada (" +
                                  TextFromPath(Separated(monitored)) + "), não uma impressora";
  // The path is a function because some cases first have to create a link, and that should happen
  // only when their turn comes.
  const struct {
    const char* what;
    std::function<fs::path()> file;
    std::string fault;
  } cases[] = {
      {"the settings file", [&] { return settingsFile; }, settingsFault},
      {"the settings file through \"..\"",
       [&] { return monitored / ".." / "kalveroMonitorArgox.ini"; }, settingsFault},
      {"a link to the settings file",
       [&] {
         fs::create_symlink(settingsFile, temp.path() / "impressora", linkError);
         return temp.path() / "impressora";
       },
       settingsFault},
      {"a second name of the record",
       [&] {
         // A hard link is a full second name with no target to follow, so comparing resolved paths
         // would not find it. The files themselves have to be compared.
         fs::create_hard_link(record, temp.path() / "outro.log", linkError);
         return temp.path() / "outro.log";
       },
       recordFault},
      {"the record's older generation, not there yet", [&] { return fs::path(record) += ".1"; },
       "\"Porta\" indica o histórico do programa (" + TextFromPath(record) +
           ".1), não uma impressora"},
      {"the label's name", [&] { return monitored / std::string(kLabelFileName); }, folderFault},
      {"a file in a subfolder", [&] { return monitored / "Impressos" / "x.prn"; }, folderFault},
      {"a link into the folder",
       [&] {
         fs::create_directory_symlink(monitored, temp.path() / "atalho", linkError);
         return temp.path() / "atalho" / "y";
       },
       folderFault},
      {"a folder beside it whose name starts alike",
       [&] { return temp.path() / "Etiquetas2" / "x.prn"; }, ""},
      {"a printer device", [] { return fs::path("/dev/usb/lp0"); }, ""},
      {"another file beside the settings file", [&] { return temp.path() / "lp0"; }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases that make no link never touch this, so an error left from an earlier one would skip
    // them too.
    linkError.clear();
    const fs::path file = c.file();
    // Wine makes no symbolic links.
    if (linkError) continue;
    // An empty fault means the file is accepted. "Etiquetas2/x.prn" shows why a common beginning
    // of the text is not enough: it starts like "Etiquetas" but lies beside it.
    EXPECT_EQ(OwnFileFault(file, Own(), kSystemNameCase), c.fault);
  }
}

TEST_F(OwnFileFaultTest, WhereNamesHaveNoCaseADifferentCaseIsTheSameFile) {
  const fs::path shouted = temp.path() / "KALVEROMONITORARGOX.INI";
  // Here the case differs in the folder's name and not in the file's, so the test for lying inside
  // the folder must ignore case as well.
  const fs::path inFolder = temp.path() / "etiquetas" / "Impressos" / "x";
  EXPECT_NE(OwnFileFault(shouted, Own(), NameCase::Insensitive), "");
  EXPECT_NE(OwnFileFault(inFolder, Own(), NameCase::Insensitive), "");
  // Where the upper-case name already opens the settings file, the two names are one file whatever
  // the rule, and the lines below could not hold. The case-blind half has run by then.
  if (fs::exists(shouted)) GTEST_SKIP() << "this file system has no case in its names";
  EXPECT_EQ(OwnFileFault(shouted, Own(), NameCase::Sensitive), "");
  EXPECT_EQ(OwnFileFault(inFolder, Own(), NameCase::Sensitive), "");
}

TEST_F(OwnFileFaultTest, NothingKnownIsNothingRefused) {
  // With no own files given there is nothing to compare with, even for a file that exists.
  EXPECT_EQ(OwnFileFault(settingsFile, OwnFiles{}), "");
}

class OwnFilePortaTest : public testing::ProgramTest {
 protected:
  OwnFilePortaTest() { settings.folder = temp.path(); }

  // A "Porta" that names a file, in the form the fake printers understand: their prefix, then the
  // path.
  std::string Porta(const fs::path& file) const {
    return std::string(testing::FakePrinters::kFilePorta) + TextFromPath(file);
  }
  fs::path Ini() const { return temp.path() / "kalveroMonitorArgox.ini"; }
  fs::path Record() const { return temp.path() / std::string(kLogFileName); }

  fs::path labels = temp.path() / "Etiquetas";
};

TEST_F(OwnFilePortaTest, GravarRefusesAPortaThatNamesAnOwnFileWithItsReason) {
  fs::create_directories(labels);
  settings.stored = Folder(labels);
  // A valid earlier choice, so that each refusal can be seen to leave it as it was.
  settings.storedPorta = "LPT2:";
  Prog().FormCreate();
  Settle();
  const struct {
    fs::path file;
    std::string what;
  } cases[] = {
      {Ini(), "o arquivo de configurações do programa (" + TextFromPath(Ini()) + ")"},
      {Record(), "o histórico do programa (" + TextFromPath(Record()) + ")"},
      {labels / "Erro" / std::string(kLabelFileName),
       "um arquivo dentro da pasta monitorada (" + Folder(labels) + ")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(TextFromPath(c.file));
    // Typed into the window and then saved, as a user would. The file need not exist: nothing in
    // this test creates the "Erro" folder.
    window.porta = Porta(c.file);
    Prog().btnGravarPortaClick();
    EXPECT_TRUE(window.portaProblem);
    EXPECT_EQ(window.portaMessage,
              "Escolha não gravada: \"Porta\" indica " + c.what + ", não uma impressora.");
    EXPECT_EQ(settings.storedPorta, "LPT2:");
  }
  // Any other file is a printer's as far as the program can tell.
  window.porta = Porta(temp.path() / "lp0");
  Prog().btnGravarPortaClick();
  EXPECT_FALSE(window.portaProblem) << window.portaMessage;
  // Accepted, the text is stored exactly as typed.
  EXPECT_EQ(settings.storedPorta, window.porta);
}

TEST_F(OwnFilePortaTest, AStoredPortaThatNamesTheRecordRefusesEveryLabelAndNeverWritesIntoIt) {
  fs::create_directories(labels);
  testing::WriteFile(labels / std::string(kLabelFileName), "^XA etiqueta ^XZ");
  settings.stored = Folder(labels);
  // Put straight into the settings, past the check at "Gravar", so the refusal has to come from
  // the program's own look at the stored choice.
  settings.storedPorta = Porta(Record());
  Prog().FormCreate();
  Settle();
  const std::string reason = "\"Porta\" indica o histórico do programa (" + TextFromPath(Record()) +
                             "), não uma impressora";
  // The window already says so before any pass has run.
  EXPECT_EQ(window.printTarget, "A impressão não será feita: " + reason + ".");

  Tick();

  EXPECT_TRUE(printers.sent.empty());
  // The refused label is not lost: it is moved to "Erro" under its own name.
  EXPECT_TRUE(fs::exists(labels / "Erro" / std::string(kLabelFileName)));
  const std::string recorded = testing::ReadFile(Record());
  // The record is the very file that "Porta" names, so a label sent there would show up in it. It
  // may hold the refusal and its reason, but none of the label's commands.
  EXPECT_EQ(recorded.find("^XA"), std::string::npos) << "the label went into the record";
  EXPECT_NE(recorded.find("recusada"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("indica o histórico do programa"), std::string::npos) << recorded;
}

TEST_F(OwnFilePortaTest, ChoosingTheFolderThatHoldsTheStoredPortasFileRefusesItFromThen) {
  const fs::path other = temp.path() / "Outra";
  fs::create_directories(labels);
  fs::create_directories(other);
  settings.stored = Folder(other);
  // The file lies in "Etiquetas" while "Outra" is monitored, so at first it counts as any other
  // file.
  settings.storedPorta = Porta(labels / "impressora");
  Prog().FormCreate();
  Settle();
  // A search backwards from position 0 can match only at the start, so this tests the beginning of
  // the text.
  EXPECT_EQ(window.printTarget.rfind("A impressão será feita", 0), 0u) << window.printTarget;

  // The fake dialog's answer to the choice of a folder, which the next line asks for.
  dialogs.answer = TextFromPath(labels);
  Prog().spPastaMonitorArgoxClick();

  // "Porta" itself has not changed. The new folder alone turns it into a refused one, so the check
  // must be made again whenever the folder changes.
  EXPECT_EQ(window.printTarget,
            "A impressão não será feita: \"Porta\" indica um arquivo dentro "
            "da pasta monitorada (" +
                Folder(labels) + "), não uma impressora.");
}

}  // namespace
}  // namespace kalvero

// The printer the program sends labels to: "Porta" read at start-up into a dispatcher and Label1,
// the page "Impressora" (the list, the field, the message line), a choice stored as typed or
// refused with its reason, and a new printer taking over only between passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
using testing::EventLog;

const std::string kLpt1Sentence =
    "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.";

class PrinterChoiceTest : public testing::ProgramTest {
 protected:
  // The program started on a monitored folder that holds a label.
  void StartWithLabel(const std::string& bytes = "^XA^XZ") {
    fs::create_directories(labels);
    testing::WriteFile(labels / std::string(kLabelFileName), bytes);
    settings.stored = TextFromPath(labels) + kPathSeparator;
    Prog().FormCreate();
    Settle();
  }
  void PutLabel(const std::string& bytes) {
    testing::WriteFile(labels / std::string(kLabelFileName), bytes);
  }
  bool Filed(std::string_view folder) const {
    return fs::exists(labels / std::string(folder) / std::string(kLabelFileName));
  }
  // The user types `text` into the field and presses "Gravar".
  void Save(const std::string& text) {
    window.porta = text;
    Prog().btnGravarPortaClick();
  }
  std::size_t Count(const std::string& entry) const {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
  }

  // The page "Impressora" brought to the front, its list arrived.
  void ShowPage() {
    Prog().tsImpressoraShow();
    Settle();
  }

  fs::path labels = temp.path() / "Etiquetas";
};

TEST_F(PrinterChoiceTest, TheStoredPortaGivesThePrinterLabel1AndTheRecordsText) {
  struct Case {
    const char* stored;
    std::string sentence;
    std::string recordText;
  };
  const Case cases[] = {
      {"", kLpt1Sentence, "LPT1:"},
      {"   ", kLpt1Sentence, "LPT1:"},
      {"LPT1:", kLpt1Sentence, "LPT1:"},
      {" lpt1 ", kLpt1Sentence, "lpt1"},
      {"LPT2:",
       "A impressão será feita pela porta LPT2 em uma impressora Argox OS 214 Plus ou compatível.",
       "LPT2:"},
      {"COM3:9600,n,8,1",
       "A impressão será feita pela porta COM3 (9600,n,8,1) em uma impressora Argox OS 214 Plus ou "
       "compatível.",
       "COM3:9600,n,8,1"},
      {"192.168.0.50:9100",
       "A impressão será feita pela rede, no endereço 192.168.0.50:9100, em uma impressora Argox "
       "OS "
       "214 Plus ou compatível.",
       "192.168.0.50:9100"},
      {"Argox OS 214 (USB)",
       "A impressão será feita pela impressora \"Argox OS 214 (USB)\" do Windows, uma Argox OS 214 "
       "Plus ou compatível.",
       "Argox OS 214 (USB)"},
      // A text that names no printer: Label1 says why nothing will be printed.
      {"LPT0:", "A impressão não será feita: a porta LPT0 não existe (use LPT1 a LPT9).", "LPT0:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    program.reset();
    log.clear();
    settings.storedPorta = c.stored;

    Prog().FormCreate();

    EXPECT_EQ(window.printTarget, c.sentence);
    EXPECT_EQ(Prog().TextoDaImpressora(), c.recordText);
    EXPECT_EQ(Prog().Porta(), c.stored);
    // The dispatcher is made from the text as stored, and reading it writes nothing.
    EXPECT_EQ(Count("made " + std::string(c.stored)), 1u);
    EXPECT_EQ(settings.storedPorta, c.stored);
    EXPECT_EQ(Count("saved Porta " + std::string(c.stored)), 0u);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, AStoredPortaThatNamesNoPrinterFilesTheLabelIntoErroAndIsKept) {
  settings.storedPorta = "COM3:9600,z,8,1";
  StartWithLabel();

  Tick();

  EXPECT_TRUE(Filed(kFailedFolderName));
  EXPECT_FALSE(Filed(kPrintedFolderName));
  EXPECT_EQ(settings.storedPorta, "COM3:9600,z,8,1");
  EXPECT_EQ(window.printTarget,
            "A impressão não será feita: paridade \"z\" inválida (use n, e, o, m ou s).");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, ShowingThePageListsThePrintersPresentNowAndTheStoredChoice) {
  settings.storedPorta = " 192.168.0.50:9100 ";
  Prog().FormCreate();
  printers.present = {{"LPT1:", "porta paralela LPT1"},
                      {"Argox", "impressora do Windows \"Argox\""}};
  Settle();
  log.clear();

  ShowPage();

  EXPECT_EQ(window.choices,
            (std::vector<std::string>{"porta paralela LPT1", "impressora do Windows \"Argox\""}));
  // The field shows "Porta" as the user wrote it.
  EXPECT_EQ(window.porta, " 192.168.0.50:9100 ");
  EXPECT_EQ(window.portaMessage,
            "A impressão será feita pela rede, no endereço 192.168.0.50:9100, em uma impressora "
            "Argox OS 214 Plus ou compatível.");
  EXPECT_FALSE(window.portaProblem);

  // Shown again after a printer was plugged in: looked up again.
  printers.present.push_back({"COM1:9600,n,8,1", "porta serial COM1 (9600,n,8,1)"});
  ShowPage();
  EXPECT_EQ(window.choices.size(), 3u);
  EXPECT_EQ(Count("catalog"), 2u);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, WithNothingFoundTheListSaysWhatToDoAndPickingItChangesNothing) {
  settings.storedPorta = "/dev/usb/lp0";
  Prog().FormCreate();
  printers.present.clear();
  ShowPage();
  EXPECT_EQ(window.choices, (std::vector<std::string>{kNenhumaImpressoraEncontrada}));
  log.clear();

  Prog().lstImpressorasClick(0);
  EXPECT_EQ(window.porta, "/dev/usb/lp0");
  EXPECT_TRUE(log.empty());
}

TEST_F(PrinterChoiceTest, ThePageSaysWhyTheStoredChoiceNamesNoPrinter) {
  settings.storedPorta = "LPT10:";
  Prog().FormCreate();
  ShowPage();
  EXPECT_EQ(window.porta, "LPT10:");
  EXPECT_EQ(window.portaMessage,
            "A impressão não será feita: a porta LPT10 não existe (use LPT1 a LPT9).");
  EXPECT_TRUE(window.portaProblem);
}

TEST_F(PrinterChoiceTest, APickedEntryGoesIntoTheFieldAndNothingIsStoredYet) {
  Prog().FormCreate();
  printers.present = {{"LPT1:", "porta paralela LPT1"},
                      {"COM1:9600,n,8,1", "porta serial COM1 (9600,n,8,1)"}};
  ShowPage();
  log.clear();

  Prog().lstImpressorasClick(1);
  EXPECT_EQ(window.porta, "COM1:9600,n,8,1");
  EXPECT_EQ(window.portaMessage, "");

  // Indexes the list does not have (no selection, or a list changed under the click).
  for (const int index : {-1, 2, 1000}) Prog().lstImpressorasClick(index);
  EXPECT_EQ(window.porta, "COM1:9600,n,8,1");
  EXPECT_EQ(log, (EventLog{"field COM1:9600,n,8,1", "message "}));
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, AValidChoiceIsStoredAsTypedAndTakesOverAtOnce) {
  struct Case {
    const char* typed;
    std::string sentence;
  };
  const Case cases[] = {
      {"127.0.0.1:9100",
       "A impressão será feita pela rede, no endereço 127.0.0.1:9100, em uma impressora Argox OS "
       "214 Plus ou compatível."},
      // Spaces around and the case of a port name are the user's: stored as typed.
      {"  com2:19200,e,7,1,x ",
       "A impressão será feita pela porta COM2 (19200,e,7,1,x) em uma impressora Argox OS 214 Plus "
       "ou compatível."},
      {"\\\\servidor\\Argox",
       "A impressão será feita pela impressora \"\\\\servidor\\Argox\" do Windows, uma Argox OS "
       "214 "
       "Plus ou compatível."},
      // An empty field is the default printer.
      {"", kLpt1Sentence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    program.reset();
    settings.storedPorta = "LPT2:";
    Prog().FormCreate();
    Settle();
    log.clear();

    Save(c.typed);

    EXPECT_EQ(log, (EventLog{"saved Porta " + std::string(c.typed), "made " + std::string(c.typed),
                             "dropped LPT2:", "target " + c.sentence,
                             "message Escolha gravada. " + c.sentence}));
    EXPECT_EQ(settings.storedPorta, c.typed);
    EXPECT_EQ(Prog().Porta(), c.typed);
    EXPECT_FALSE(window.portaProblem);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, AChoiceThatNamesNoPrinterIsRefusedWithItsReasonAndNothingIsWritten) {
  struct Case {
    std::string typed;
    std::string reason;
  };
  const Case cases[] = {
      {"LPT10:", "a porta LPT10 não existe (use LPT1 a LPT9)"},
      {"COM0:", "a porta COM0 não existe (use COM1 a COM256)"},
      {"COM1:9601", "velocidade \"9601\" inválida para a porta COM1"},
      {"192.168.0.50:99999", "a porta de rede \"99999\" não existe (use 1 a 65535, em geral 9100)"},
      {"192.168.0.50", "falta a porta de rede depois do endereço \"192.168.0.50\""},
      {"Argox, térmica", "nome de impressora inválido: \"Argox, térmica\""},
      {"Argox\r\nPastaLeituraArquivo=C:\\", "o texto de \"Porta\" tem caracteres de controle"},
      {std::string(2047, 'A'), "o texto de \"Porta\" tem 2047 caracteres; o máximo é 259"},
  };
  settings.storedPorta = "LPT2:";
  Prog().FormCreate();
  Settle();
  const std::string label1 = window.printTarget;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.substr(0, 40));
    log.clear();

    Save(c.typed);

    ASSERT_EQ(log.size(), 1u) << "nothing but the message";
    EXPECT_TRUE(window.portaProblem);
    EXPECT_EQ(window.portaMessage.rfind("Escolha não gravada: " + c.reason, 0), 0u)
        << window.portaMessage;
    EXPECT_EQ(window.portaMessage.back(), '.');
    // What the user typed stays in the field, to be corrected.
    EXPECT_EQ(window.porta, c.typed);
    EXPECT_EQ(settings.storedPorta, "LPT2:");
    EXPECT_EQ(Prog().Porta(), "LPT2:");
    EXPECT_EQ(window.printTarget, label1);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, AChoiceThatCannotBeStoredReachesTheErrorBoxAndIsNotPutInForce) {
  settings.storedPorta = "LPT2:";
  StartWithLabel();
  settings.failWrite = true;
  log.clear();

  Save("127.0.0.1:9100");

  EXPECT_EQ(log, (EventLog{"saved Porta 127.0.0.1:9100",
                           "error " + std::string(testing::kSettingsWriteFailure)}));
  EXPECT_EQ(Prog().Porta(), "LPT2:");
  Tick();
  EXPECT_EQ(printers.sentTo, std::vector<std::string>{"LPT2:"});
}

TEST_F(PrinterChoiceTest, AChoiceStoredDuringAPassTakesOverOnlyFromTheNextPass) {
  StartWithLabel("primeira");
  testing::Gate dispatching;
  printers.duringDispatch = [&] { dispatching.Pass(); };
  log.clear();

  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  // The window answers while the printer holds the pass.
  Save("127.0.0.1:9100");
  // A tick during the pass: the pass under way is the only one.
  Prog().TimerMonitorArgoxTimer();
  dispatching.Open();
  Settle();

  // Stored and made at once, but the printer in use was dropped only once its pass was done
  // with it.
  const auto at = [&](const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) - log.begin();
  };
  ASSERT_LT(at("dropped "), static_cast<std::ptrdiff_t>(log.size()));
  EXPECT_LT(at("dispatch to "), at("saved Porta 127.0.0.1:9100"));
  EXPECT_LT(at("made 127.0.0.1:9100"), at("dropped "));
  EXPECT_EQ(Count("dispatch to "), 1u) << "one label, one printer";
  EXPECT_TRUE(Filed(kPrintedFolderName));
  EXPECT_EQ(window.printTarget,
            "A impressão será feita pela rede, no endereço 127.0.0.1:9100, em uma impressora "
            "Argox OS 214 Plus ou compatível.");
  // The pass's record names the printer its label went to.
  ASSERT_FALSE(Prog().History().empty());
  EXPECT_EQ(Prog().History().front().target, "LPT1:");

  PutLabel("segunda");
  Tick();

  EXPECT_EQ(printers.sent, (std::vector<std::string>{"primeira", "segunda"}));
  EXPECT_EQ(printers.sentTo, (std::vector<std::string>{"", "127.0.0.1:9100"}));
  EXPECT_EQ(Prog().History().front().target, "127.0.0.1:9100");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(PrinterChoiceTest, OnlyTheLastOfTwoChoicesDuringAPassTakesOver) {
  StartWithLabel("primeira");
  testing::Gate dispatching;
  printers.duringDispatch = [&] { dispatching.Pass(); };
  Prog().TimerMonitorArgoxTimer();
  ASSERT_TRUE(dispatching.WaitArrival());
  Save("LPT2:");
  Save("LPT3:");
  dispatching.Open();
  Settle();
  PutLabel("segunda");
  Tick();
  EXPECT_EQ(printers.sentTo, (std::vector<std::string>{"", "LPT3:"}));
  EXPECT_EQ(Count("dropped LPT2:"), 1u);
  EXPECT_EQ(settings.storedPorta, "LPT3:");
}

// The print system may take long to answer: the page shows the stored choice at once and its
// list once the print system answered, while the window goes on answering.
TEST_F(PrinterChoiceTest, TheWindowAnswersWhileThePrintSystemIsAsked) {
  settings.storedPorta = "LPT2:";
  Prog().FormCreate();
  Settle();
  testing::Gate asking;
  printers.duringCatalog = [&] { asking.Pass(); };
  printers.present = {{"LPT1:", "porta paralela LPT1"}};

  Prog().tsImpressoraShow();
  ASSERT_TRUE(asking.WaitArrival());

  EXPECT_EQ(window.porta, "LPT2:");
  EXPECT_TRUE(window.choices.empty());
  Prog().SobreokalveroAssistente1Click();
  asking.Open();
  Settle();
  EXPECT_EQ(window.choices, std::vector<std::string>{"porta paralela LPT1"});
  Prog().lstImpressorasClick(0);
  EXPECT_EQ(window.porta, "LPT1:");
}

}  // namespace
}  // namespace kalvero

// The labels' archive as the program uses it, and the window "Etiqueta" over fakes of the shell
// and of the archive's index: every filed label kept and named on its record line, a failure to
// archive told once while printing goes on, the window's entry, zoom, arrows, search, picture,
// printing an archived label again, and the failed label's balloon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/sha256.h"
#include "history/label_log.h"
#include "monitor/label_job.h"
#include "program/label_viewer.h"
#include "program_fixture.h"
#include "render/preview.h"

namespace kalvero {
namespace {

namespace fs = std::filesystem;
using testing::FakeArchive;
using testing::FakeLabelWindow;
using testing::ReadFile;
using testing::WriteFile;

// A label with one text, in UTF-8 (^CI28), and its first text.
constexpr char kPedido[] = "^XA^CI28^FO20,20^A0N,30,30^FDPEDIDO 12345 – João Silva^FS^XZ";
// This must stay byte for byte the ^FD field of kPedido, dash and accent included, because the
// balloon, the window's contents and the search are all compared with it.
constexpr char kPedidoText[] = "PEDIDO 12345 – João Silva";
constexpr char kOther[] = "^XA^FO20,20^A0N,30,30^FDOUTRA^FS^XZ";

// The expected name of a label is worked out from its bytes alone, without asking the archive.
// Equal bytes give equal names, so a label printed twice has one name.
std::string NameOf(const std::string& bytes) {
  return Sha256Hex(bytes).value();
}

// Runs the program over a real temporary folder for labels and settings, while the printer, the
// dialogs, the tray, the label window and the archive's index are fakes. A test changes its
// settings first, then calls Start, then drives the program through Print and the window events.
class ArchiveTest : public testing::ProgramTest {
 protected:
  ArchiveTest() {
    fs::create_directories(labels);
    fs::create_directories(settingsFolder);
    settings.folder = settingsFolder;
    settings.stored = Folder(labels);
    // The pointer goes to a member of this fixture. A test that wants the program without a label
    // window sets it to null before Start.
    labelWindow = &labelView;
  }
  // The program goes while its label window is still there.
  ~ArchiveTest() override { program.reset(); }

  // Only writes the file and runs no pass, so a test can also use it alone to leave a label
  // waiting.
  void PutLabel(const std::string& bytes) {
    WriteFile(labels / std::string(kLabelFileName), bytes);
  }
  // A label through a pass, with the printer's answer.
  void Print(const std::string& bytes, DispatchOutcome outcome = DispatchOutcome::Printed,
             const std::string& reason = "") {
    // Both values are set on each call, so a failure asked for in one Print does not carry over to
    // the next one, whose defaults mean printed with no reason.
    printers.outcome = outcome;
    printers.reason = reason;
    PutLabel(bytes);
    Tick();
  }
  void Start() {
    Prog().FormCreate();
    Prog().TornarJanelaPrincipal();
    Settle();
  }
  // Reads the file again on each call, so it shows what was really written by then. The newest
  // line comes first: index 0 is the last label filed.
  std::vector<LogEntry> Record() const {
    return LabelLog(settingsFolder / std::string(kLogFileName)).ReadLatest();
  }
  const LabelViewer& Viewer() { return Prog().Viewer(); }

  fs::path labels = temp.path() / "Etiquetas";
  fs::path settingsFolder = temp.path() / "programa";
  // It writes into the fixture's shared event log. As a member of this class it is destroyed
  // before the base's members, the program among them, which is why the destructor has to reset
  // the program itself.
  FakeLabelWindow labelView{log};
};

// The same label goes first and last with a failed one between, so the test covers a repeated name
// and a failed print in one record.
TEST_F(ArchiveTest, EveryFiledLabelIsKeptAndItsRecordLineNamesIt) {
  Start();
  EXPECT_EQ(archiveFolder, ArchiveFolderBeside(settingsFolder / std::string(kLogFileName)));
  Print(kPedido);
  Print(kOther, DispatchOutcome::Failed, "a impressora não respondeu");
  Print(kPedido);

  const std::vector<LogEntry> record = Record();
  // The count is asserted, not just expected, because the lines below index into the vector.
  ASSERT_EQ(record.size(), 3u);
  EXPECT_EQ(record[0].label, NameOf(kPedido));
  EXPECT_EQ(record[1].label, NameOf(kOther)) << "a failed label is kept as well";
  EXPECT_EQ(record[2].label, NameOf(kPedido));
  ASSERT_NE(archive, nullptr);
  // One index entry for each filing and not for each distinct label: three prints of two labels
  // give three.
  ASSERT_EQ(archive->added.size(), 3u);
  // The record runs newest first and the added entries run in filing order, but the middle one of
  // three has index 1 both ways.
  EXPECT_EQ(archive->added[1].record, record[1]) << "the index gets the record line as written";
  EXPECT_EQ(archive->LabelBytes(NameOf(kOther)), std::string(kOther));
  EXPECT_EQ(archive->LabelBytes(NameOf(kPedido)), std::string(kPedido));
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(ArchiveTest, ArchiveOffKeepsNothingAndTellsNothing) {
  // Set before Start, so that the program already starts with archiving off.
  settings.archiveLimits.enabled = false;
  Start();
  Print(kPedido);
  ASSERT_EQ(Record().size(), 1u);
  // The record line is still written. An empty name is how it says that no label was kept.
  EXPECT_EQ(Record()[0].label, "");
  EXPECT_FALSE(archive->LabelBytes(NameOf(kPedido)));
  EXPECT_TRUE(tray.notices.empty());
}

// Whatever part of the archive fails, the labels print, the failure is on the page once with a
// balloon, and its end once.
TEST_F(ArchiveTest, AFailureToArchiveIsToldOnceAndNeverStopsPrinting) {
  const std::string kIndexFailure = "não foi possível gravar o índice: não há espaço no disco";
  // One way to break the archive and, where there is one, the way to mend it. The functions
  // capture by reference and look at the archive only when called, so they reach the one made by
  // the latest Start.
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;  // null: stays broken
  };
  const Case cases[] = {
      {"the index refuses every entry", [&] { archive->failAdd = kIndexFailure; },
       [&] { archive->failAdd.clear(); }},
      {"the archive's folder is a file",
       [&] {
         fs::remove_all(archiveFolder);
         // With a plain file standing under the folder's name, nothing can be created inside it.
         WriteFile(archiveFolder, "não é uma pasta");
       },
       [&] { fs::remove(archiveFolder); }},
      {"the archive cannot be opened", [&] { archiveOpenFailure = kIndexFailure; }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The program of the previous case goes first, before the folder it works in is deleted under
    // it.
    program.reset();
    tray.notices.clear();
    // The record lies in this folder, so removing it lets the counts below start from zero in each
    // case.
    fs::remove_all(settingsFolder);
    fs::create_directories(settingsFolder);
    archiveOpenFailure.clear();
    // A failure to open has to be in place before Start. The other two are set after it, since
    // they need an archive that opened well: failAdd is a member of that archive.
    if (!c.mendIt) c.breakIt();
    Start();
    if (c.mendIt) c.breakIt();

    // Two labels meet the failure, so that one problem line and one balloon prove the second was
    // not told of again.
    Print(kPedido);
    Print(kOther);

    EXPECT_EQ(printers.sent.back(), kOther) << "printing goes on";
    const std::vector<LogEntry> record = Record();
    // The start and the end of a problem are lines of the same record as the labels, so they are
    // counted by their outcome and not by the record's size.
    const auto problems = std::count_if(record.begin(), record.end(), [](const LogEntry& e) {
      return e.outcome == LogOutcome::ProblemStarted;
    });
    EXPECT_EQ(problems, 1);
    ASSERT_EQ(tray.notices.size(), 1u);
    EXPECT_TRUE(tray.notices[0].starts_with(kNoticeArchiveTitle)) << tray.notices[0];

    if (c.mendIt) {
      // Again two labels follow, so a count of one shows that the end is not repeated.
      c.mendIt();
      Print(kPedido);
      Print(kOther);
      const std::vector<LogEntry> mended = Record();
      const auto ends = std::count_if(mended.begin(), mended.end(), [](const LogEntry& e) {
        return e.outcome == LogOutcome::ProblemEnded;
      });
      EXPECT_EQ(ends, 1);
      // The notices are not cleared after the failure, so the one counted here is still the
      // balloon of its start.
      EXPECT_EQ(tray.notices.size(), 1u) << "its end is on the page, not in a balloon";
    }
    EXPECT_TRUE(dialogs.errors.empty());
  }
}

TEST_F(ArchiveTest, AFailedLabelsBalloonNamesItAndOpensIt) {
  Start();
  Print(kPedido, DispatchOutcome::Failed, "a impressora não respondeu");
  ASSERT_EQ(tray.notices.size(), 1u);
  EXPECT_EQ(tray.notices[0], std::string(kNoticeLabelFailedTitle) + ": Etiqueta \"" + kPedidoText +
                                 "\" não impressa: a impressora não respondeu");

  // A click carries no label with it. The program has to remember which record entry the last
  // balloon was about.
  Prog().NoticeClicked();
  Settle();
  EXPECT_TRUE(labelView.visible);
  ASSERT_TRUE(Viewer().Shown());
  // The whole entry is compared, not just the label's name, which another print of the same label
  // would share.
  EXPECT_EQ(Viewer().Shown()->record, Record()[0]);
  ASSERT_TRUE(labelView.entry.picture);
  EXPECT_EQ(labelView.entry.contents,
            std::vector<std::string>{std::string("Texto: \"") + kPedidoText + "\""});

  // A label without a text is told of by its reason alone; another balloon is no label's.
  tray.notices.clear();
  // This label draws a box and has no ^FD field, so there is no text to name it by.
  Print("^XA^FO10,10^GB100,100,3^FS^XZ", DispatchOutcome::Failed, "sem resposta");
  EXPECT_EQ(tray.notices,
            std::vector<std::string>{std::string(kNoticeLabelFailedTitle) + ": sem resposta"});
}

TEST_F(ArchiveTest, WithoutALabelWindowTheBalloonShowsTheHistory) {
  labelWindow = nullptr;
  Start();
  Print(kPedido, DispatchOutcome::Failed, "a impressora não respondeu");
  // Only the events after this point are compared, which leaves out those of the start and of the
  // print.
  Mark();
  Prog().NoticeClicked();
  EXPECT_EQ(log, (testing::EventLog{"history page", "window shown"}));
}

// The window on the chosen history entry, its picture fitted, its texts, the arrows.
TEST_F(ArchiveTest, TheWindowShowsTheChosenEntryAndFollowsTheArrows) {
  Start();
  Print(kPedido);
  Print(kOther, DispatchOutcome::Failed, "a impressora não respondeu");
  // Newest first: 0 is the failed one.
  Prog().btnVerEtiquetaClick();
  // Nothing is chosen in the history yet, so the button warns and opens no window.
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{kVerEtiquetaNoneChosen});
  EXPECT_FALSE(labelView.visible);

  // Index 1 is the older line, the printed kPedido.
  Prog().lvHistoricoOpen(1);
  Settle();
  EXPECT_TRUE(labelView.visible);
  ASSERT_TRUE(Viewer().Shown());
  EXPECT_EQ(Viewer().Shown()->record.label, NameOf(kPedido));
  EXPECT_EQ(labelView.entry.title, "Etiqueta de 15/12/2026 10:31:02");
  // The size counts bytes, not characters. In UTF-8 the dash takes three bytes and the "ã" two, so
  // the 60 characters of kPedido are told as 63 bytes.
  EXPECT_EQ(labelView.entry.recordLine, "15/12/2026 10:31:02 — impressa — Impressora \"LPT1:\", " +
                                            std::to_string(std::string(kPedido).size()) +
                                            " bytes\nMotivo: enviada à impressora");
  EXPECT_TRUE(labelView.entry.canReprint);
  EXPECT_TRUE(labelView.entry.canSave);
  // The list shows the archive's entries with the chosen one selected.
  ASSERT_EQ(labelView.found.size(), 2u);
  // The list has the order of the history, newest first, so the printed label is at 1 here as
  // well.
  EXPECT_EQ(labelView.found[1].outcome, "impressa");
  EXPECT_EQ(labelView.foundChosen, 1u);

  // Fitted into the area the shell reports.
  const render::LabelPicture& picture = *labelView.entry.picture;
  Prog().LabelEvents().PictureAreaResized(400, 300);
  EXPECT_DOUBLE_EQ(labelView.scale, FitScale(picture.width, picture.height, 400, 300));
  EXPECT_TRUE(labelView.zoomText.starts_with("Ajustada: "));

  // The arrows on the page move the window.
  Prog().lvHistoricoChosen(0);
  Settle();
  EXPECT_EQ(Viewer().Shown()->record.label, NameOf(kOther));
  EXPECT_EQ(labelView.foundChosen, 0u);
  // The arrows in the window's list too.
  Prog().LabelEvents().FoundChosen(1);
  Settle();
  EXPECT_EQ(Viewer().Shown()->record.label, NameOf(kPedido));

  // Closed, it stays closed while the choice moves; "Ver etiqueta" opens it on the choice.
  Prog().LabelEvents().LabelWindowClosed();
  Mark();
  Prog().lvHistoricoChosen(0);
  Settle();
  EXPECT_EQ(Viewer().Shown()->record.label, NameOf(kPedido));
  Prog().btnVerEtiquetaClick();
  Settle();
  // The choice made while the window was closed was not lost: the button opens on entry 0, not on
  // the one shown last.
  EXPECT_EQ(Viewer().Shown()->record.label, NameOf(kOther));
}

// Bytes without label commands give no picture, so there is nothing to save as an image. They are
// kept all the same, which is enough to print them again.
TEST_F(ArchiveTest, AJobThatIsNoLabelShowsItsText) {
  Start();
  Print("apenas um texto\nem duas linhas\n");
  Prog().lvHistoricoOpen(0);
  Settle();
  EXPECT_FALSE(labelView.entry.picture);
  EXPECT_NE(labelView.entry.plainText.find("apenas um texto"), std::string::npos);
  EXPECT_FALSE(labelView.entry.canSave);
  EXPECT_TRUE(labelView.entry.canReprint);
}

// The record line exists but names no label. Without the kept bytes there is neither a picture nor
// anything to print again.
TEST_F(ArchiveTest, AnEntryWithoutAKeptLabelSaysSo) {
  settings.archiveLimits.enabled = false;
  Start();
  Print(kPedido);
  Prog().lvHistoricoOpen(0);
  Settle();
  EXPECT_EQ(labelView.entry.message, kEtiquetaNotKept);
  EXPECT_FALSE(labelView.entry.canReprint);
  EXPECT_FALSE(labelView.entry.picture);
}

TEST_F(ArchiveTest, TheZoomStepsFromWhereItIs) {
  Start();
  Print(kPedido);
  Prog().lvHistoricoOpen(0);
  Settle();
  LabelWindowEvents& events = Prog().LabelEvents();
  events.PictureAreaResized(300, 200);
  // Copied before the zoom, because the step is taken from the fitted scale and labelView.scale is
  // about to change.
  const double fitted = labelView.scale;
  events.Zoom(ZoomCommand::In);
  EXPECT_DOUBLE_EQ(labelView.scale, NextZoomStep(fitted, true));
  // Choosing a step ends the fitting, so later changes of the area leave the scale alone.
  EXPECT_FALSE(Viewer().Fitted());
  events.Zoom(ZoomCommand::Actual);
  EXPECT_EQ(labelView.zoomText, "100 %");
  // Each notch is one step: from 1.0 over 1.25 to 1.5.
  events.ZoomWheel(2);
  EXPECT_DOUBLE_EQ(labelView.scale, 1.5);
  // Three steps back: 1.5, 1.25, 1.0, 0.75.
  events.ZoomWheel(-3);
  EXPECT_DOUBLE_EQ(labelView.scale, 0.75);
  // A larger window does not change a chosen scale; fitted again, it follows the window.
  events.PictureAreaResized(600, 400);
  EXPECT_DOUBLE_EQ(labelView.scale, 0.75);
  // Fits into the area reported last, 600 by 400, although it arrived while a chosen scale was in
  // force.
  events.Zoom(ZoomCommand::Fit);
  EXPECT_TRUE(Viewer().Fitted());
  const render::LabelPicture& picture = *labelView.entry.picture;
  EXPECT_DOUBLE_EQ(labelView.scale, FitScale(picture.width, picture.height, 600, 400));
}

TEST_F(ArchiveTest, TheSavedPictureIsTheRenderersPicture) {
  Start();
  Print(kPedido);
  Prog().lvHistoricoOpen(0);
  Settle();
  // The fake's answer to the question where to save.
  labelView.imageFile = temp.path() / "salva.png";
  Prog().LabelEvents().btnSalvarImagemClick();
  Settle();
  // The name comes from the entry's time, 15/12/2026 10:31:02, with the year first.
  EXPECT_EQ(labelView.suggestedFile, "etiqueta-20261215-103102.png");
  const fs::path expected = temp.path() / "esperada.png";
  std::string error;
  // The expected file is drawn straight from the label's bytes, without the viewer, and then
  // compared byte for byte.
  ASSERT_TRUE(render::WritePng(render::PreviewLabelJob(kPedido).labels.at(0), expected, error));
  EXPECT_EQ(ReadFile(*labelView.imageFile), ReadFile(expected));

  // A file that cannot be written is a warning, not an error box.
  labelView.imageFile = temp.path() / "sem-pasta" / "salva.png";
  Prog().LabelEvents().btnSalvarImagemClick();
  Settle();
  ASSERT_EQ(dialogs.warnings.size(), 1u);
  EXPECT_TRUE(dialogs.warnings[0].starts_with(kSaveImageFailed));
  EXPECT_TRUE(dialogs.errors.empty());
}

// The search goes to the archive with its filters, and what it finds comes back to the list.
TEST_F(ArchiveTest, TheSearchAsksTheArchiveWithItsFilters) {
  Start();
  Print(kPedido);
  Print(kOther, DispatchOutcome::Failed, "sem resposta");
  // The first texts are filled in by hand. The fake's entries run newest first, so 0 is kOther and
  // 1 is kPedido.
  archive->entries[0].firstText = "OUTRA";
  archive->entries[1].firstText = kPedidoText;
  Prog().lvHistoricoOpen(0);
  Settle();

  LabelWindowEvents& events = Prog().LabelEvents();
  // The fields are the text, the position in the outcome list and the day. Position 0 sets no
  // outcome filter; position 2, further down, asks for the failed ones.
  events.SearchChanged({"PEDIDO", 0, ""});
  Settle();
  EXPECT_EQ(archive->queries.back().text, "PEDIDO");
  EXPECT_FALSE(archive->queries.back().outcome);
  ASSERT_EQ(labelView.found.size(), 1u);
  EXPECT_EQ(labelView.found[0].firstText, kPedidoText);
  EXPECT_EQ(labelView.searchMessage, kFoundOne);
  EXPECT_FALSE(labelView.foundChosen) << "the entry shown is not among those found";

  events.SearchChanged({"", 2, "15/12/2026"});
  Settle();
  // A reference into the list of queries, which the next search may reallocate, so it is not used
  // after that.
  const ArchiveQuery& query = archive->queries.back();
  EXPECT_EQ(query.outcome, LogOutcome::Failed);
  ASSERT_TRUE(query.from && query.to);
  EXPECT_EQ(*query.from, (LocalTime{2026, 12, 15, 0, 0, 0}));
  // A single day is asked for as a range whose two ends are the same midnight.
  EXPECT_EQ(*query.to, *query.from);
  ASSERT_EQ(labelView.found.size(), 1u);
  EXPECT_EQ(labelView.foundChosen, 0u);

  // Counted before the invalid day, to prove that 31 February never reaches the archive.
  const std::size_t asked = archive->queries.size();
  events.SearchChanged({"", 0, "31/02/2026"});
  Settle();
  EXPECT_EQ(archive->queries.size(), asked) << "a day that is none is not searched";
  EXPECT_EQ(labelView.searchMessage, kDayInvalid);
  EXPECT_TRUE(labelView.searchProblem);

  events.SearchChanged({"nada disso", 0, ""});
  Settle();
  EXPECT_TRUE(labelView.found.empty());
  EXPECT_EQ(labelView.searchMessage, kFoundNone);
}

// "Imprimir de novo" of an archived label: today's rule and question; the record names the entry.
TEST_F(ArchiveTest, AnArchivedLabelIsPrintedAgainUnderTodaysRule) {
  Start();
  Print(kPedido);
  Print(kOther);
  Prog().lvHistoricoOpen(1);
  Settle();
  ASSERT_EQ(Viewer().Shown()->record.label, NameOf(kPedido));
  // The archive's own number of the entry, by which the reprint is linked to it at the end.
  const std::int64_t entry = Viewer().Shown()->id;
  ASSERT_NE(entry, 0);
  LabelWindowEvents& events = Prog().LabelEvents();

  // A label waits: refused before the question, and the waiting label stays.
  PutLabel("nova");
  events.btnImprimirDeNovoEtiquetaClick();
  EXPECT_EQ(dialogs.warnings, std::vector<std::string>{kReprintLabelWaiting});
  EXPECT_TRUE(dialogs.questions.empty());
  EXPECT_EQ(ReadFile(labels / std::string(kLabelFileName)), "nova");
  fs::remove(labels / std::string(kLabelFileName));

  // A refused question leaves the monitored folder without a label.
  dialogs.confirm = false;
  events.btnImprimirDeNovoEtiquetaClick();
  ASSERT_EQ(dialogs.questions.size(), 1u);
  EXPECT_EQ(dialogs.questions[0],
            "Imprimir de novo a etiqueta de 15/12/2026 10:31:02?\n\nEla "
            "volta para a pasta monitorada e é impressa na próxima passagem.");
  EXPECT_FALSE(fs::exists(labels / std::string(kLabelFileName)));

  dialogs.confirm = true;
  events.btnImprimirDeNovoEtiquetaClick();
  EXPECT_EQ(ReadFile(labels / std::string(kLabelFileName)), kPedido);
  // The working name must not be left behind once the label stands under its real name.
  EXPECT_FALSE(fs::exists(labels / std::string(kReprintWorkingName)));
  // The clock moves on before the pass, so the 10:31:02 in the reason below can only be the time
  // of the original entry.
  now.minute = 40;
  Tick();
  EXPECT_EQ(printers.sent.back(), kPedido);
  const LogEntry again = Record().at(0);
  EXPECT_EQ(again.label, NameOf(kPedido));
  EXPECT_EQ(again.reason,
            "enviada à impressora (impressa de novo do registro de 15/12/2026 "
            "10:31:02)");
  // The record names the original by its time, the index by its number.
  EXPECT_EQ(archive->added.back().reprintOf, entry);

  // Only that pass: the next print of the same label is an ordinary one.
  Print(kPedido);
  EXPECT_EQ(Record().at(0).reason, "enviada à impressora");
  EXPECT_FALSE(archive->added.back().reprintOf);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST(LabelViewerMath, FitZoomAndDay) {
  // The smaller ratio wins: 400/800 is 0.5 and 400/400 is 1, so the label fits both ways.
  EXPECT_DOUBLE_EQ(FitScale(800, 400, 400, 400), 0.5) << "the width decides";
  EXPECT_DOUBLE_EQ(FitScale(400, 800, 400, 400), 0.5) << "the height decides";
  EXPECT_DOUBLE_EQ(FitScale(10, 10, 4000, 4000), kMaxScale) << "never blown up past the steps";
  EXPECT_DOUBLE_EQ(FitScale(100000, 10, 10, 10), kMinScale);
  EXPECT_DOUBLE_EQ(FitScale(800, 400, 0, 0), 1.0) << "no area yet";

  EXPECT_DOUBLE_EQ(NextZoomStep(1.0, true), 1.25);
  EXPECT_DOUBLE_EQ(NextZoomStep(1.0, false), 0.75);
  EXPECT_DOUBLE_EQ(NextZoomStep(0.8, true), 1.0) << "from between steps to the next";
  EXPECT_DOUBLE_EQ(NextZoomStep(0.8, false), 0.75);
  // At either end of the steps the scale stays where it is.
  EXPECT_DOUBLE_EQ(NextZoomStep(kMaxScale, true), kMaxScale);
  EXPECT_DOUBLE_EQ(NextZoomStep(kMinScale, false), kMinScale);

  // Rounded to a whole percent: 37.4 becomes 37.
  EXPECT_EQ(ZoomText(0.374, true), "Ajustada: 37 %");
  EXPECT_EQ(ZoomText(1.5, false), "150 %");

  struct Day {
    const char* text;
    std::optional<LocalTime> day;
  };
  // Day and month may have one digit, but the year needs four. The day must exist, so 29 February
  // passes in 2024 and not in 2026, and nothing may stand before or after the date.
  const Day days[] = {
      {"15/12/2026", LocalTime{2026, 12, 15}},
      {"1/2/2026", LocalTime{2026, 2, 1}},
      {"29/02/2024", LocalTime{2024, 2, 29}},
      {"29/02/2026", std::nullopt},
      {"32/01/2026", std::nullopt},
      {"15/13/2026", std::nullopt},
      {"15-12-2026", std::nullopt},
      {"15/12/26", std::nullopt},
      {" 15/12/2026", std::nullopt},
      {"15/12/2026x", std::nullopt},
  };
  for (const Day& d : days) EXPECT_EQ(ParseDay(d.text), d.day) << d.text;

  // On many keyboards "=" is the "+" key without Shift, so both zoom in.
  EXPECT_EQ(ZoomOfKey(U'+'), ZoomCommand::In);
  EXPECT_EQ(ZoomOfKey(U'='), ZoomCommand::In);
  // U+2212 is the typographic minus sign, a different character from the hyphen.
  EXPECT_EQ(ZoomOfKey(U'\u2212'), ZoomCommand::Out);
  EXPECT_EQ(ZoomOfKey(U'0'), ZoomCommand::Fit);
  EXPECT_EQ(ZoomOfKey(U'1'), ZoomCommand::Actual);
  EXPECT_FALSE(ZoomOfKey(U'a'));
}

}  // namespace
}  // namespace kalvero

// Shows the Linux program's window as the user sees it, with a sample folder, record and labels,
// and saves a picture of each page: controle.png, impressora.png and historico.png in the folder
// given as the first argument. A second argument is the desktop's font size in points, as a
// desktop's settings give it to Qt (GNOME's is 11, KDE's 10); without it, the platform's. The page
// "Impressora" lists a raw queue of a CUPS scheduler of the preview's own when the cups packages
// are there. For the pictures of the guide (scripts/screenshots.sh); not a test.
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "history/label_log.h"
#include "tests/doubles/private_cupsd.h"
#include "qt/program_qt.h"
#include "settings/settings.h"
#include "tests/shell/sample_labels.h"

namespace {

namespace fs = std::filesystem;
using kalvero::LogEntry;
using kalvero::LogOutcome;

// The sample folder (made afresh each time), the printer chosen on the page "Impressora" (a CUPS
// queue), and the pictures, one per page in the tabs' order.
constexpr char kSampleFolder[] = "/tmp/Etiquetas/";
constexpr char kSampleQueue[] = "Argox";
constexpr char kSamplePorta[] = "cups:Argox";
constexpr const char* kPictures[] = {"controle.png", "impressora.png", "historico.png"};
// How long each page is given to fill and paint (the printer list is looked up on a worker
// thread).
constexpr int kPageSettleMilliseconds = 1500;

// A morning at the label printer, oldest first.
// clang-format off
const LogEntry kSampleRecord[] = {
    {{2026, 12, 15, 8, 2, 11}, LogOutcome::Printed, kSamplePorta, 1834, "enviada à impressora"},
    {{2026, 12, 15, 8, 15, 40}, LogOutcome::Printed, kSamplePorta, 1790, "enviada à impressora"},
    {{2026, 12, 15, 9, 41, 7}, LogOutcome::Failed, kSamplePorta, 1812,
     "a fila Argox está pausada"},
    {{2026, 12, 15, 10, 12, 3}, LogOutcome::Deferred, kSamplePorta, 1826,
     "a etiqueta ainda está sendo gravada por outro programa"},
    {{2026, 12, 15, 10, 12, 14}, LogOutcome::Printed, kSamplePorta, 1826, "enviada à impressora"},
};
// clang-format on

// The sample folder afresh, with labels kept in it, written when the record says they were
// handled.
void PrepareFolder() {
  fs::remove_all(kSampleFolder);
  const fs::path folder = kSampleFolder;
  fs::create_directories(folder / "Impressos");
  fs::create_directories(folder / "Erro");
  kalvero::testing::WriteSampleLabels(folder, {
                                                  {"Impressos/Etiqueta_OS214Plus.txt", 10, 12, 14},
                                                  {"Erro/Etiqueta_OS214Plus.txt", 9, 41, 7},
                                              });
}

void Settle() {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kPageSettleMilliseconds) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kalvero;
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: " << argv[0] << " <folder for the pictures> [desktop font points]\n";
    return 2;
  }
  const fs::path pictures = argv[1];
  fs::create_directories(pictures);
  QApplication application(argc, argv);
  if (argc == 3) {
    bool number = false;
    const double points = QString::fromLocal8Bit(argv[2]).toDouble(&number);
    if (!number || points <= 0) {
      std::cerr << "not a font size: " << argv[2] << '\n';
      return 2;
    }
    QFont desktop = QApplication::font();
    desktop.setPointSizeF(points);
    QApplication::setFont(desktop);
  }

  const fs::path settings =
      fs::temp_directory_path() / "kalvero-preview" / "kalveroMonitorArgox.ini";
  fs::remove_all(settings.parent_path());
  fs::create_directories(settings.parent_path());
  PrepareFolder();
  GravarPastaMonitorada(kSampleFolder, settings);
  GravarPorta(kSamplePorta, settings);
  {
    LabelLog record(settings.parent_path() / std::string(kLogFileName));
    for (const LogEntry& entry : kSampleRecord) record.Append(entry);
  }

  QtProgramLoop loop;
  QtProgramOptions options;
  options.settingsFile = settings;
  // Its sample passes are no desk's: nothing goes into the machine's journal.
  options.systemLog = nullptr;
  std::optional<testing::PrivateCupsd> cups;
  if (testing::PrivateCupsd::Missing().empty()) {
    cups.emplace(settings.parent_path() / "cups");
    cups->AddQueue(kSampleQueue);
    options.catalog.cupsServer = cups->Socket();
  }
  // The preview is no copy of the program: no guard, and no icon in a notification area.
  options.jaEstaEmExecucao = [] { return false; };
  options.trayAvailable = [] { return true; };
  options.trayMessage = [](QSystemTrayIcon&, const std::string&, const std::string&) {};
  QtProgram program(loop, options);
  program.Programa().Start();
  TfrmPrincipalQt& window = program.Janela();
  window.show();

  QTabWidget* pages = window.Controls().pcPrincipal;
  for (int page = 0; page < pages->count() && page < static_cast<int>(std::size(kPictures));
       ++page) {
    pages->setCurrentIndex(page);
    if (page == window_design::kHistorico) {
      // The deferred label (newest first: the second entry), whose reason the column cuts, read
      // whole under the list.
      auto* record = static_cast<QTreeWidget*>(window.Controls().lvHistorico);
      record->setCurrentItem(record->topLevelItem(1));
    }
    Settle();
    const fs::path file = pictures / kPictures[page];
    if (!window.grab().save(QString::fromStdString(file.string()))) {
      std::cerr << "could not save " << file << '\n';
      return 1;
    }
    std::cout << file.string() << '\n';
  }
  return 0;
}

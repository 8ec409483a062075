// Shows the Linux program's window as the user sees it, with a sample folder, record and labels,
// and saves a picture of each page: controle.png, impressora.png and historico.png in the folder
// given as the first argument; then the window "Etiqueta" on an archived label (etiqueta.png) and
// on a search (etiqueta-busca.png). A second argument is the desktop's font size in points, as a
// desktop's settings give it to Qt (GNOME's is 11, KDE's 10); without it, the platform's. The
// page "Impressora" lists a raw queue of a CUPS scheduler of the preview's own when the cups
// packages are there. For the pictures of the guide (scripts/screenshots.sh); not a test.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "archive/label_archive.h"
#include "history/label_log.h"
#include "qt/program_qt.h"
#include "settings/settings.h"
#include "tests/doubles/private_cupsd.h"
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

// The labels of the sample morning, as the office's system writes them: an order, its customer,
// the address and the order's barcode.
std::string SampleLabel(const std::string& order, const std::string& customer,
                        const std::string& address) {
  return "^XA^CI28^PW812^LL406\n"
         "^FO30,30^A0N,44,44^FDPEDIDO " +
         order +
         "^FS\n"
         "^FO30,90^A0N,34,34^FD" +
         customer +
         "^FS\n"
         "^FO30,135^A0N,26,26^FD" +
         address +
         "^FS\n"
         "^FO30,190^BY3^BCN,120,Y,N,N^FD789" +
         order +
         "0001^FS\n"
         "^XZ\n";
}
struct SampleJob {
  const char* order;
  const char* customer;
  const char* address;
};
// One per entry of kSampleRecord (none for the deferred one, which was not filed).
const std::optional<SampleJob> kSampleJobs[] = {
    SampleJob{"12341", "Maria Oliveira", "Av. Brasil, 1500 – Campinas/SP"},
    SampleJob{"12342", "José Santos", "Rua XV de Novembro, 88 – Curitiba/PR"},
    SampleJob{"12343", "Ana Pereira", "Rua da Praia, 12 – Porto Alegre/RS"},
    std::nullopt,
    SampleJob{"12345", "João Silva", "Rua das Flores, 100 – São Paulo/SP"},
};
constexpr const char* kLabelPictures[] = {"etiqueta.png", "etiqueta-busca.png"};
// What the second picture of the window searches for: no accent, part of a word.
constexpr char kSampleSearch[] = "joao";

// A morning at the label printer, oldest first.
// clang-format off
const LogEntry kSampleRecord[] = {
    {{2026, 12, 15, 8, 2, 11}, LogOutcome::Printed, kSamplePorta, 1834, "enviada à impressora"},
    {{2026, 12, 15, 8, 15, 40}, LogOutcome::Printed, kSamplePorta, 1790, "enviada à impressora"},
    {{2026, 12, 15, 9, 41, 7}, LogOutcome::Failed, kSamplePorta, 1812,
     "a fila \"Argox\" não imprimiu a etiqueta em 300 s (a fila está pausada)"},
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
    // The record and the archive beside it, as the program leaves them after that morning.
    const fs::path logFile = settings.parent_path() / std::string(kLogFileName);
    LabelLog record(logFile);
    ArchiveFailure failure;
    const fs::path archiveFolder = ArchiveFolderBeside(logFile);
    const LabelStore store(archiveFolder);
    std::unique_ptr<LabelArchive> archive =
        OpenLabelArchive(archiveFolder, ArchiveLimits{}, failure);
    if (!archive) {
      std::cerr << "no archive: " << failure.text << '\n';
      return 1;
    }
    for (std::size_t n = 0; n < std::size(kSampleRecord); ++n) {
      LogEntry entry = kSampleRecord[n];
      if (const std::optional<SampleJob>& job = kSampleJobs[n]) {
        const std::string bytes = SampleLabel(job->order, job->customer, job->address);
        entry.size = bytes.size();
        entry.label = store.Keep(bytes, failure).value_or(LabelId());
      }
      record.Append(entry);
      archive->Add(entry, std::nullopt, failure);
    }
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

  // The window "Etiqueta" on the newest label, then on a search for its customer.
  TfrmEtiquetaQt& labelWindow = program.JanelaEtiqueta();
  program.Programa().lvHistoricoOpen(0);
  for (std::size_t n = 0; n < std::size(kLabelPictures); ++n) {
    if (n == 1) {
      labelWindow.findChild<QLineEdit*>(label_window::kEdtProcurar)
          ->setText(QString::fromUtf8(kSampleSearch));
    }
    Settle();
    const fs::path file = pictures / kLabelPictures[n];
    if (!labelWindow.grab().save(QString::fromStdString(file.string()))) {
      std::cerr << "could not save " << file << '\n';
      return 1;
    }
    std::cout << file.string() << '\n';
  }
  return 0;
}

// The Qt shell on Qt's offscreen platform: the window's controls as drawn, the status pause, the
// program layer's behaviour through the Qt ports, and labels sent through the printer "Porta"
// names. The tray itself is tested under Xvfb with a real notification area (tray_xvfb_test.sh).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "history/label_log.h"
#include "history/pass_journal.h"
#include "monitor/label_job.h"
#include "monitor/status.h"
#include "program/label_viewer.h"
#include "qt/application_qt.h"
#include "qt/label_window_qt.h"
#include "qt/program_qt.h"
#include "render/preview.h"
#include "settings/settings.h"
#include "tests/doubles/fakes.h"
#include "tests/doubles/loopback_listener.h"
#include "tests/doubles/posix_doubles.h"
#include "tests/temp_folder.h"

using namespace kalvero;
using kalvero::testing::FifoReader;
using kalvero::testing::LoopbackListener;
using kalvero::testing::ReadFile;
using kalvero::testing::TempFolder;
using kalvero::testing::WriteFile;

namespace {

// Short enough for quick tests, long enough that a pause is told apart from none.
constexpr std::chrono::milliseconds kPausaCurta{150};
constexpr int kEsperaMaxima = 10000;

// What Tab reaches from a widget, as QWidget::focusNextPrevChild walks the chain (a widget with a
// focus proxy, the tab widget itself, stands aside for it).
QWidget* ProximoNoTab(QWidget* widget) {
  do {
    widget = widget->nextInFocusChain();
  } while (!(widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
             !widget->focusProxy()));
  return widget;
}

QString TextOf(QWidget* control) {
  if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(control)) return group->title();
  if (auto* field = qobject_cast<QLineEdit*>(control)) return field->text();
  return {};
}

// Every byte value, so a dispatch that changes any (a newline, a null) is caught.
std::string TodosOsBytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// A printer device that takes a label slowly: a FIFO read a little at a time, so a label larger
// than the pipe holds is still being sent a second after its first bytes arrived.
class SlowPrinter {
 public:
  static constexpr std::size_t kChunk = 4096;
  static constexpr std::chrono::milliseconds kPace{25};

  explicit SlowPrinter(const std::filesystem::path& fifo) {
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    fd_.reset(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_) throw std::runtime_error("cannot open the FIFO for reading");
    thread_ = std::thread([this] { Read(); });
  }
  ~SlowPrinter() {
    if (thread_.joinable()) thread_.join();
  }
  SlowPrinter(const SlowPrinter&) = delete;
  SlowPrinter& operator=(const SlowPrinter&) = delete;

  std::size_t ReceivedSoFar() const { return receivedSoFar_; }
  // Everything read, once the writer has closed.
  const std::string& Received() {
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Read() {
    char buffer[kChunk];
    for (;;) {
      // Until a writer has come and gone, Linux reports no hang-up for a FIFO: this waits.
      pollfd entry{fd_.get(), POLLIN, 0};
      if (poll(&entry, 1, -1) < 0 && errno != EINTR) return;
      const ssize_t got = read(fd_.get(), buffer, sizeof(buffer));
      if (got == 0) return;
      if (got < 0) {
        if (errno == EAGAIN || errno == EINTR) continue;
        return;
      }
      received_.append(buffer, static_cast<std::size_t>(got));
      receivedSoFar_ = received_.size();
      std::this_thread::sleep_for(kPace);
    }
  }

  FileDescriptor fd_;
  std::thread thread_;
  std::string received_;
  std::atomic<std::size_t> receivedSoFar_{0};
};

// What the window reports, in order.
class RecordedEvents final : public MainWindowEvents {
 public:
  void TimerMonitorArgoxTimer() override { log.push_back("tick"); }
  void spPastaMonitorArgoxClick() override { log.push_back("spPastaMonitorArgoxClick"); }
  void btnAbrirPastaSelecionadaClick() override { log.push_back("btnAbrirPastaSelecionadaClick"); }
  void btnMinimizarClick() override { log.push_back("btnMinimizarClick"); }
  void tsImpressoraShow() override { log.push_back("tsImpressoraShow"); }
  void lstImpressorasClick(int index) override {
    log.push_back("lstImpressorasClick " + std::to_string(index));
  }
  void btnGravarPortaClick() override { log.push_back("btnGravarPortaClick"); }
  void btnImprimirDeNovoClick() override { log.push_back("btnImprimirDeNovoClick"); }
  void btnVerEtiquetaClick() override { log.push_back("btnVerEtiquetaClick"); }
  void lvHistoricoChosen(int index) override {
    log.push_back("lvHistoricoChosen " + std::to_string(index));
  }
  void lvHistoricoOpen(int index) override {
    log.push_back("lvHistoricoOpen " + std::to_string(index));
  }
  void FormClose() override { log.push_back("FormClose"); }
  bool FormQueryEndSession() override {
    log.push_back("FormQueryEndSession");
    return true;
  }
  void FormEndSession(bool) override { log.push_back("FormEndSession"); }
  void FormDestroy() override { log.push_back("FormDestroy"); }
  std::vector<std::string> log;
};

// A program with its settings file in a fresh folder, the dialogs and the file manager recorded.
struct ProgramFixture {
  TempFolder folder{u8"kalvero-qt"};
  std::filesystem::path ini = folder.path() / "kalveroMonitorArgox.ini";
  std::filesystem::path labels = folder.path() / "Etiquetas";
  std::vector<std::string> warnings;
  std::vector<std::string> errors;
  std::vector<FolderRequest> folderRequests;
  std::optional<std::string> chosenFolder;
  std::vector<std::string> opened;
  // What the desktop answers: false, as when no file manager is installed.
  bool opens = true;
  std::vector<std::string> questions;
  bool answer = false;
  std::vector<std::pair<std::string, std::string>> notices;
  QtProgramLoop loop;

  ProgramFixture() { std::filesystem::create_directories(labels); }

  QtProgramOptions Options(bool trayAvailable, bool anotherCopy = false) {
    QtProgramOptions options;
    options.statusPause = std::chrono::milliseconds(1);
    options.settingsFile = ini;
    options.executable = ini;
    options.jaEstaEmExecucao = [anotherCopy] { return anotherCopy; };
    options.trayAvailable = [trayAvailable] { return trayAvailable; };
    // The shell's tests write nothing into the machine's journal.
    options.systemLog = nullptr;
    options.dialogs.warning = [this](QWidget*, const std::string& text) {
      warnings.push_back(text);
    };
    options.dialogs.error = [this](QWidget*, const std::string& text) { errors.push_back(text); };
    options.dialogs.chooseFolder = [this](QWidget*, const FolderRequest& request) {
      folderRequests.push_back(request);
      return chosenFolder;
    };
    options.dialogs.confirm = [this](QWidget*, const std::string& question) {
      questions.push_back(question);
      return answer;
    };
    options.folderOpener = [this](const std::string& path) {
      opened.push_back(path);
      return opens;
    };
    options.trayMessage = [this](QSystemTrayIcon&, const std::string& title,
                                 const std::string& text) { notices.emplace_back(title, text); };
    return options;
  }
  // Only the folder watcher can pick a label up in time: the monitor timer ticks once an hour.
  QtProgramOptions WatchOnlyOptions() {
    QtProgramOptions options = Options(true);
    options.monitorInterval = std::chrono::hours(1);
    options.watchRetryInterval = std::chrono::milliseconds(50);
    return options;
  }
  // A plain file that stands in for the printer device (it keeps every label sent, in order, and
  // a test that fails never waits on a reader), named as "Porta"; the monitored folder stored.
  std::filesystem::path DevicePlainFile() {
    const std::filesystem::path device = folder.path() / "lp0.bin";
    WriteFile(device, "");
    GravarPastaMonitorada(labels.string() + "/", ini);
    GravarPorta(device.string(), ini);
    return device;
  }
  // A tray, a monitor tick every 50 ms: a dropped label is sent at once.
  QtProgramOptions FastOptions() {
    QtProgramOptions options = Options(true);
    options.monitorInterval = std::chrono::milliseconds(50);
    return options;
  }
};

}  // namespace

class ShellQtTest : public QObject {
  Q_OBJECT

 private slots:
  // Each control of the page "Controle": class, parent, text and place, at the design's own size.
  // Labels are sized to their text: only their left and top are given (width -1), and the text
  // must fit.
  void controle_data() {
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("classe");
    QTest::addColumn<QString>("pai");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QRect>("lugar");
    const QString pagina = "TabSheet1";
    const QString grupo = "GroupBox34";
    QTest::newRow("lblVersao") << "lblVersao"
                               << "QLabel" << pagina << "VERSÃO:" << QRect(144, 7, 225, 13);
    QTest::newRow("Bevel1") << "Bevel1"
                            << "QFrame" << pagina << "" << QRect(0, 29, 633, 2);
    QTest::newRow("GroupBox34") << "GroupBox34"
                                << "QGroupBox" << pagina
                                << "Monitoramento para Impressão de Etiquetas na Impressora Argox"
                                << QRect(5, 41, 563, 144);
    QTest::newRow("Label152") << "Label152"
                              << "QLabel" << grupo << "Pasta sendo monitorada"
                              << QRect(11, 17, -1, -1);
    QTest::newRow("mskPastaLeituraArquivo") << "mskPastaLeituraArquivo"
                                            << "QLineEdit" << grupo << "" << QRect(11, 36, 511, 21);
    QTest::newRow("spPastaMonitorArgox") << "spPastaMonitorArgox"
                                         << "QPushButton" << grupo << "" << QRect(528, 36, 25, 21);
    QTest::newRow("Label1") << "Label1"
                            << "QLabel" << grupo
                            << "A impressão será feita pela porta LPT1 em uma impressora Argox OS "
                               "214 Plus ou compatível."
                            << QRect(11, 73, -1, -1);
    QTest::newRow("btnAbrirPastaSelecionada")
        << "btnAbrirPastaSelecionada"
        << "QPushButton" << grupo << "Abrir Pasta Monitorada" << QRect(11, 111, 158, 25);
    QTest::newRow("Label12") << "Label12"
                             << "QLabel" << pagina << "Situação:" << QRect(5, 202, -1, -1);
    QTest::newRow("lblSituacao") << "lblSituacao"
                                 << "QLabel" << pagina << "DORMINDO" << QRect(93, 202, -1, -1);
    QTest::newRow("Bevel3") << "Bevel3"
                            << "QFrame" << pagina << "" << QRect(0, 235, 600, 2);
    QTest::newRow("btnMinimizar") << "btnMinimizar"
                                  << "QPushButton" << pagina << "Minimizar"
                                  << QRect(416, 242, 147, 25);
    // "Impressora" and "Histórico" share one grid: a 5-pixel margin, labels 19 above their
    // controls, 147 x 25 buttons at the right margin.
    const QString impressora = "tsImpressora";
    QTest::newRow("lblImpressoras")
        << "lblImpressoras"
        << "QLabel" << impressora
        << "Portas e impressoras deste computador (clique em uma para escolhê-la):"
        << QRect(5, 5, -1, -1);
    QTest::newRow("lstImpressoras") << "lstImpressoras"
                                    << "QListWidget" << impressora << "" << QRect(5, 24, 561, 140);
    QTest::newRow("lblPorta") << "lblPorta"
                              << "QLabel" << impressora
                              << "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):"
                              << QRect(5, 176, -1, -1);
    QTest::newRow("edtPorta") << "edtPorta"
                              << "QLineEdit" << impressora << "" << QRect(5, 197, 408, 21);
    QTest::newRow("btnGravarPorta")
        << "btnGravarPorta"
        << "QPushButton" << impressora << "Gravar" << QRect(419, 195, 147, 25);
    QTest::newRow("lblMensagemPorta") << "lblMensagemPorta"
                                      << "QLabel" << impressora << "" << QRect(5, 226, 561, 39);
    const QString historico = "TabSheetHistorico";
    QTest::newRow("lvHistorico") << "lvHistorico"
                                 << "QTreeWidget" << historico << "" << QRect(5, 5, 561, 104);
    QTest::newRow("lblRegistroEscolhido") << "lblRegistroEscolhido"
                                          << "QLabel" << historico << "" << QRect(5, 115, 408, 39);
    QTest::newRow("btnVerEtiqueta")
        << "btnVerEtiqueta"
        << "QPushButton" << historico << "Ver etiqueta" << QRect(419, 115, 147, 25);
    QTest::newRow("lblEtiquetasGuardadas")
        << "lblEtiquetasGuardadas"
        << "QLabel" << historico
        << "Etiquetas guardadas que podem ser impressas de novo:" << QRect(5, 166, -1, -1);
    QTest::newRow("lvReimpressao") << "lvReimpressao"
                                   << "QTreeWidget" << historico << "" << QRect(5, 185, 408, 80);
    QTest::newRow("btnImprimirDeNovo")
        << "btnImprimirDeNovo"
        << "QPushButton" << historico << "Imprimir de novo" << QRect(419, 185, 147, 25);
  }
  void controle() {
    QFETCH(QString, nome);
    QFETCH(QString, classe);
    QFETCH(QString, pai);
    QFETCH(QString, texto);
    QFETCH(QRect, lugar);
    TfrmPrincipalQt window{DesignScale()};
    window.show();
    auto* control = window.findChild<QWidget*>(nome);
    QVERIFY(control);
    QCOMPARE(control->metaObject()->className(), classe);
    QCOMPARE(control->parentWidget()->objectName(), pai);
    QCOMPARE(TextOf(control), texto);
    QCOMPARE(control->pos(), lugar.topLeft());
    if (lugar.width() >= 0) {
      QCOMPARE(control->size(), lugar.size());
    } else {
      QVERIFY(control->width() >= control->fontMetrics().horizontalAdvance(texto));
      QVERIFY(control->height() >= control->fontMetrics().height());
    }
    // The newer pages are drawn on a grid rather than measured: the page, in front and so laid
    // out at the window's size, must still hold them.
    if (pai == "tsImpressora" || pai == "TabSheetHistorico") {
      window.Controls().pcPrincipal->setCurrentWidget(control->parentWidget());
      QVERIFY(control->parentWidget()->rect().contains(control->geometry()));
    }
  }

  // Tab goes round a page's controls in the design's order and then the tab strip, as on
  // Windows; what only shows (the read-only folder field, labels) is passed by.
  void ordemDoTeclado_data() {
    QTest::addColumn<int>("pagina");
    QTest::addColumn<QStringList>("ordem");
    QTest::newRow("Controle") << 0
                              << QStringList{"btnMinimizar", "btnAbrirPastaSelecionada", "abas"};
    QTest::newRow("Impressora") << 1
                                << QStringList{"lstImpressoras", "edtPorta", "btnGravarPorta",
                                               "abas"};
    QTest::newRow("Histórico") << 2
                               << QStringList{"lvHistorico", "btnVerEtiqueta", "lvReimpressao",
                                              "btnImprimirDeNovo", "abas"};
  }
  void ordemDoTeclado() {
    QFETCH(int, pagina);
    QFETCH(QStringList, ordem);
    TfrmPrincipalQt window;
    window.show();
    QTabWidget* abas = window.Controls().pcPrincipal;
    abas->setCurrentIndex(pagina);
    const auto seguinte = ProximoNoTab;
    const auto nome = [&](QWidget* widget) {
      return widget == abas->tabBar() ? QString("abas") : widget->objectName();
    };
    QWidget* widget = abas->tabBar();
    QStringList percorrida;
    for (int passo = 0; passo < ordem.size(); ++passo) {
      widget = seguinte(widget);
      percorrida << nome(widget);
    }
    QCOMPARE(percorrida, ordem);
  }

  void janela() {
    TfrmPrincipalQt window{DesignScale()};
    QCOMPARE(window.windowTitle(), QString("kalvero Monitor Argox"));
    // The design's client area within the margins of the style's windows.
    const QStyle* style = window.style();
    const QMargins margens(style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window),
                           style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &window),
                           style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &window),
                           style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &window));
    QVERIFY(margens.left() > 0 && margens.top() > 0);
    QCOMPARE(window.size(), QSize(579, 298).grownBy(margens));
    QVERIFY(!window.isVisible());
    const auto& c = window.Controls();
    QCOMPARE(c.pcPrincipal->geometry(),
             QRect(QPoint(margens.left(), margens.top()), QSize(579, 298)));
    QCOMPARE(c.pcPrincipal->count(), 3);
    QCOMPARE(c.pcPrincipal->tabText(0), QString("Controle"));
    QCOMPARE(c.pcPrincipal->widget(0), c.TabSheet1);
    QCOMPARE(c.pcPrincipal->tabText(1), QString("Impressora"));
    QCOMPARE(c.pcPrincipal->widget(1), c.tsImpressora);
    QCOMPARE(c.pcPrincipal->tabText(2), QString("Histórico"));
    QCOMPARE(c.pcPrincipal->widget(2), c.TabSheetHistorico);
    QCOMPARE(c.pcPrincipal->currentIndex(), 0);
    QVERIFY(!static_cast<QLineEdit*>(c.edtPorta)->isReadOnly());
    QVERIFY(static_cast<QLineEdit*>(c.mskPastaLeituraArquivo)->isReadOnly());
    QCOMPARE(c.spPastaMonitorArgox->focusPolicy(), Qt::NoFocus);
    QCOMPARE(c.spPastaMonitorArgox->toolTip(), QString("Selecionar a pasta monitorada"));
    QVERIFY(!static_cast<QPushButton*>(c.spPastaMonitorArgox)->icon().isNull());
    QVERIFY(!static_cast<QPushButton*>(c.btnMinimizar)->icon().isNull());
    QVERIFY(!window.AppIcon().isNull());
  }

  // Each button and the close box reach the program; nothing else does.
  void cliques_data() {
    QTest::addColumn<QString>("botao");
    QTest::addColumn<QString>("evento");
    QTest::newRow("pasta") << "spPastaMonitorArgox"
                           << "spPastaMonitorArgoxClick";
    QTest::newRow("abrir") << "btnAbrirPastaSelecionada"
                           << "btnAbrirPastaSelecionadaClick";
    QTest::newRow("minimizar") << "btnMinimizar"
                               << "btnMinimizarClick";
    QTest::newRow("imprimir de novo") << "btnImprimirDeNovo"
                                      << "btnImprimirDeNovoClick";
  }
  void cliques() {
    QFETCH(QString, botao);
    QFETCH(QString, evento);
    TfrmPrincipalQt window;
    RecordedEvents events;
    window.SetEvents(&events);
    window.show();
    auto* button = window.findChild<QWidget*>(botao);
    // A button on another page is clicked where the user can reach it.
    QTabWidget* pages = window.Controls().pcPrincipal;
    for (int page = 0; page < pages->count(); ++page) {
      if (pages->widget(page)->isAncestorOf(button)) pages->setCurrentIndex(page);
    }
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(events.log, std::vector<std::string>{evento.toStdString()});
  }

  // The page "Impressora": showing it, a pick in the list (filling it is no pick), Enter in the
  // field.
  void paginaImpressora() {
    TfrmPrincipalQt window;
    RecordedEvents events;
    window.SetEvents(&events);
    window.show();
    const auto& c = window.Controls();
    window.ShowPrinterChoices({"Impressora USB 1 (/dev/usb/lp0)", "Fila Argox do CUPS"});
    c.pcPrincipal->setCurrentIndex(1);
    static_cast<QListWidget*>(c.lstImpressoras)->setCurrentRow(1);
    QTest::keyClick(c.edtPorta, Qt::Key_Return);
    QCOMPARE(events.log, (std::vector<std::string>{"tsImpressoraShow", "lstImpressorasClick 1",
                                                   "btnGravarPortaClick"}));
    window.ShowPorta("cups:Argox");
    QCOMPARE(window.PortaTyped(), std::string("cups:Argox"));
    window.ShowPortaMessage("Escolha não gravada: x", true);
    QCOMPARE(TextOf(c.lblMensagemPorta), QString("Escolha não gravada: x"));
  }

  // The page "Histórico": the lists' columns, their rows as given with their tips, and a selection
  // that follows its label's name when the list is drawn again.
  void paginaHistorico() {
    TfrmPrincipalQt window{DesignScale()};
    window.show();
    const auto& c = window.Controls();
    auto* historico = static_cast<QTreeWidget*>(c.lvHistorico);
    auto* guardadas = static_cast<QTreeWidget*>(c.lvReimpressao);
    auto cabecalho = [](QTreeWidget* list) {
      QStringList texts;
      for (int column = 0; column < list->columnCount(); ++column) {
        texts << list->headerItem()->text(column);
      }
      return texts;
    };
    QCOMPARE(cabecalho(historico),
             QStringList({"Data e hora", "Resultado", "Impressora", "Bytes", "Motivo"}));
    QCOMPARE(cabecalho(guardadas), QStringList({"Etiqueta", "Gravada em"}));
    QVERIFY(historico->headerItem()->textAlignment(3) & Qt::AlignRight);

    window.ShowHistory(
        {{"15/12/2026 10:31:02", "impressa", "cups:Argox", "6", ""},
         {"15/12/2026 10:30:00", "erro", "/dev/lp0", "", "A impressora não respondeu."}});
    QCOMPARE(historico->topLevelItemCount(), 2);
    const QStringList esperadas[] = {
        {"15/12/2026 10:31:02", "impressa", "cups:Argox", "6", ""},
        {"15/12/2026 10:30:00", "erro", "/dev/lp0", "", "A impressora não respondeu."},
    };
    for (int row = 0; row < 2; ++row) {
      QStringList texts;
      for (int column = 0; column < historico->columnCount(); ++column) {
        texts << historico->topLevelItem(row)->text(column);
      }
      QCOMPARE(texts, esperadas[row]);
    }
    QVERIFY(historico->topLevelItem(0)->textAlignment(3) & Qt::AlignRight);
    // Wherever the mouse rests on a row, its tip reads the entry whole.
    const QString dicas[] = {
        "15/12/2026 10:31:02 — impressa\nImpressora \"cups:Argox\", 6 bytes",
        "15/12/2026 10:30:00 — erro\nImpressora \"/dev/lp0\"\nMotivo: A impressora não respondeu.",
    };
    for (int row = 0; row < 2; ++row) {
      for (int column = 0; column < historico->columnCount(); ++column) {
        QCOMPARE(historico->topLevelItem(row)->toolTip(column), dicas[row]);
      }
    }

    QCOMPARE(window.SelectedReprintable(), std::nullopt);
    window.ShowReprintable({{"/a", "Impressos/Etiqueta_OS214Plus.txt", "15/12/2026 10:31:02"},
                            {"/b", "Erro/Etiqueta_OS214Plus.txt", "15/12/2026 10:30:00"}});
    guardadas->setCurrentItem(guardadas->topLevelItem(1));
    QCOMPARE(window.SelectedReprintable(), std::optional<std::size_t>(1));
    window.ShowReprintable({{"/c", "Erro/Etiqueta_OS214Plus (2).txt", "15/12/2026 10:32:00"},
                            {"/d", "Impressos/Etiqueta_OS214Plus.txt", "15/12/2026 10:32:00"},
                            {"/b", "Erro/Etiqueta_OS214Plus.txt", "15/12/2026 10:30:00"}});
    QCOMPARE(window.SelectedReprintable(), std::optional<std::size_t>(2));
    QCOMPARE(guardadas->topLevelItem(0)->text(0), QString("Erro/Etiqueta_OS214Plus (2).txt"));
    // The chosen label is gone: nothing is selected, so nothing wrong is printed.
    window.ShowReprintable({{"/d", "Impressos/Etiqueta_OS214Plus.txt", "15/12/2026 10:32:00"}});
    QCOMPARE(window.SelectedReprintable(), std::nullopt);
  }

  // The lists' columns in their font, at the design's size and at a desktop's larger font: each
  // holds its header and its widest text with the room the header leaves around a text, none is
  // narrower than the design's (the last takes the rest), and together they fill the list beside
  // its scroll bar, so no row scrolls sideways.
  void colunas_data() {
    QTest::addColumn<double>("pontos");
    QTest::newRow("o desenho") << window_design::kFontPoints;
    QTest::newRow("KDE, 10 pontos") << 10.0;
    QTest::newRow("GNOME, 11 pontos") << 11.0;
  }
  void colunas() {
    QFETCH(double, pontos);
    const DesignScale scale = DesignScale::ForDesktopFont(pontos, {});
    TfrmPrincipalQt window{scale};
    window.show();
    const auto& c = window.Controls();
    struct Lista {
      QWidget* control;
      std::span<const window_design::ColumnDesign> colunas;
    };
    for (const Lista& lista : {Lista{c.lvHistorico, window_design::kHistoryColumns},
                               Lista{c.lvReimpressao, window_design::kReprintColumns}}) {
      auto* list = static_cast<QTreeWidget*>(lista.control);
      const QFontMetrics metrics(list->header()->font());
      const int recuo = 2 * scale(window_design::kColumnTextInset);
      int total = 0;
      for (int column = 0; column < list->columnCount(); ++column) {
        const window_design::ColumnDesign& desenho = lista.colunas[column];
        const int width = list->columnWidth(column);
        const QString nome = list->objectName() + " " + desenho.text;
        QVERIFY2(metrics.horizontalAdvance(QString::fromUtf8(desenho.text)) + recuo <= width,
                 qPrintable(nome));
        if (desenho.widest) {
          QVERIFY2(metrics.horizontalAdvance(desenho.widest) + recuo <= width, qPrintable(nome));
        }
        if (column + 1 < list->columnCount())
          QVERIFY2(width >= scale(desenho.width), qPrintable(nome));
        total += width;
      }
      QCOMPARE(total, list->width() - 2 * list->frameWidth() -
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                     list->verticalScrollBar()));
    }
    // A time and the largest size shown whole in the rows' font too.
    auto* historico = static_cast<QTreeWidget*>(c.lvHistorico);
    const QFontMetrics rows(historico->font());
    const int recuo = 2 * scale(window_design::kColumnTextInset);
    QVERIFY(rows.horizontalAdvance("15/12/2026 10:31:02") + recuo <= historico->columnWidth(0));
    QVERIFY(rows.horizontalAdvance("9999999") + recuo <= historico->columnWidth(3));
  }

  // At a desktop's 11-point font the whole window is larger by 11/8: its size, its places (their
  // edges scaled), its fonts, Label1's widest line; every control still lies inside its page or
  // its group box.
  void janelaNaFonteDoDesktop() {
    const DesignScale gnome = DesignScale::ForDesktopFont(11, {});
    TfrmPrincipalQt window{gnome};
    window.show();
    const auto& c = window.Controls();
    const QPoint canto = c.pcPrincipal->pos();
    QCOMPARE(c.pcPrincipal->size(), QSize(796, 410));
    QCOMPARE(window.size(), QSize(796 + 2 * canto.x(), 410 + 2 * canto.y()));
    QCOMPARE(c.GroupBox34->geometry(), QRect(7, 56, 774, 198));
    QCOMPARE(c.btnMinimizar->geometry(), QRect(572, 333, 202, 34));
    QCOMPARE(c.Label1->pos(), QPoint(15, 100));
    QCOMPARE(c.Label152->font().pixelSize(), 15);
    QCOMPARE(c.Label12->font().pixelSize(), 22);
    QVERIFY(c.Label12->font().bold());
    QCOMPARE(c.pcPrincipal->font().pixelSize(), 15);
    for (const auto& row : window_design::WindowDesign<QWidget*>::kControls) {
      QWidget* control = c.*row.member;
      c.pcPrincipal->setCurrentIndex(row.page);
      if (row.kind == window_design::Kind::Bevel) continue;  // drawn past the page, which cuts it
      QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), row.name);
    }
    // The sentence of the design still on one line; one that needs two keeps the model whole.
    window.ShowPrintTarget(
        "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou "
        "compatível.");
    QVERIFY(!TextOf(c.Label1).contains('\n'));
    window.ShowPrintTarget(
        "A impressão será feita pelo dispositivo /dev/usb/lp0-argox-da-expedicao em uma impressora "
        "Argox OS 214 Plus ou compatível.");
    QVERIFY(TextOf(c.Label1).contains('\n'));
    QVERIFY(TextOf(c.Label1).contains(window_design::kLabel1Model));
    QVERIFY(c.Label1->x() + c.Label1->width() <= c.GroupBox34->width() - c.Label1->x());
  }

  // The scale is the desktop's font (Qt's application font, in points or in pixels) over the
  // design's 8 points, no larger than lets the window fit the screen.
  void escalaDoDesktop_data() {
    QTest::addColumn<double>("pontos");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<double>("fator");
    QTest::newRow("10 pontos") << 10.0 << 0 << 1.25;
    QTest::newRow("12 pixels, 9 pontos") << 0.0 << 12 << 1.125;
    QTest::newRow("8 pontos") << 8.0 << 0 << 1.0;
    QTest::newRow("maior que a tela") << 40.0 << 0 << 0.0;
  }
  void escalaDoDesktop() {
    QFETCH(double, pontos);
    QFETCH(int, pixels);
    QFETCH(double, fator);
    const QFont antes = QApplication::font();
    QFont desktop = antes;
    if (pixels > 0) {
      desktop.setPixelSize(pixels);
    } else {
      desktop.setPointSizeF(pontos);
    }
    QApplication::setFont(desktop);
    TfrmPrincipalQt window;
    QApplication::setFont(antes);
    if (fator > 0) {
      QCOMPARE(window.Scale().Factor(), fator);
    } else {
      // The frame the window manager adds is the title bar's alone.
      const QSize tela = window.screen()->availableSize();
      QVERIFY(window.Scale().Factor() > 1);
      QVERIFY(window.width() <= tela.width());
      QVERIFY(window.height() + window.style()->pixelMetric(QStyle::PM_TitleBarHeight) <=
              tela.height());
    }
  }

  // Label1 within the group box and above its button: a sentence too long for a line takes two,
  // and one longer still loses the middle of the name, which the label's tip reads whole. The
  // short one is as it always was.
  void frasePorLonga_data() {
    QTest::addColumn<QString>("frase");
    QTest::addColumn<int>("linhas");
    QTest::addColumn<bool>("encurtada");
    const QString lpt1 =
        "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.";
    QTest::newRow("LPT1") << lpt1 << 1 << false;
    QTest::newRow("a long device path")
        << "A impressão será feita pelo dispositivo /dev/usb/lp0-argox-da-expedicao-segundo-andar "
           "em uma impressora Argox OS 214 Plus ou compatível."
        << 2 << false;
    QTest::newRow("a name no two lines hold")
        << "A impressão será feita pela fila \"" + QString(200, 'x') +
               "\" em uma impressora Argox OS 214 Plus ou compatível."
        << 2 << true;
    QTest::newRow("a path no two lines hold")
        << "A impressão será feita pelo dispositivo /dev/" + QString(200, 'y') +
               " em uma impressora Argox OS 214 Plus ou compatível."
        << 2 << true;
  }
  void frasePorLonga() {
    QFETCH(QString, frase);
    QFETCH(int, linhas);
    QFETCH(bool, encurtada);
    TfrmPrincipalQt window{DesignScale()};
    const auto& c = window.Controls();
    const QRect umaLinha = c.Label1->geometry();
    window.ShowPrintTarget(frase.toStdString());
    const QString texto = TextOf(c.Label1);
    QCOMPARE(texto.count('\n') + 1, linhas);
    QVERIFY(c.Label1->x() + c.Label1->width() <= c.GroupBox34->width() - c.Label1->x());
    QVERIFY(c.Label1->y() + c.Label1->height() <= c.btnAbrirPastaSelecionada->y());
    QCOMPARE(c.Label1->pos(), QPoint(11, 73));
    if (linhas == 1) QCOMPARE(c.Label1->geometry(), umaLinha);
    // Read across its lines, as one sentence.
    const QString junta = QString(texto).replace('\n', ' ');
    if (encurtada) {
      QVERIFY(texto.contains(QChar(0x2026)));
      // The start and the end of the sentence are there; what is left out is the whole tip.
      QVERIFY(junta.startsWith(frase.left(45)));
      QVERIFY(junta.endsWith(frase.right(55)));
      QCOMPARE(c.Label1->toolTip(), frase);
    } else {
      QCOMPARE(junta, frase);
      QVERIFY(c.Label1->toolTip().isEmpty());
    }
  }
  // The whole entry under the history list follows the row chosen, with the arrow keys too, and
  // stays on its entry when the record grows.
  void registroInteiro() {
    TfrmPrincipalQt window;
    window.show();
    window.ShowHistoryPage();
    const auto& c = window.Controls();
    auto* historico = static_cast<QTreeWidget*>(c.lvHistorico);
    const HistoryRow erro{"15/12/2026 10:30:00", "erro", "Lenta", "1834",
                          "a fila \"Lenta\" não imprimiu a etiqueta e ela foi guardada em Erro"};
    const HistoryRow impressa{"15/12/2026 10:31:02", "impressa", "cups:Argox", "6", ""};
    const HistoryRow nova{"15/12/2026 10:32:00", "impressa", "cups:Argox", "7", ""};
    QVERIFY(TextOf(c.lblRegistroEscolhido).isEmpty());
    window.ShowHistory({impressa, erro});
    QCOMPARE(TextOf(c.lblRegistroEscolhido), QString::fromUtf8(kHistoryNoneChosen));
    QVERIFY(static_cast<QLabel*>(c.lblRegistroEscolhido)->wordWrap());

    historico->setFocus();
    QTest::keyClick(historico, Qt::Key_Down);
    QTest::keyClick(historico, Qt::Key_Down);
    const QString inteiro = QString::fromStdString(HistoryEntryText({erro}, 0));
    QCOMPARE(TextOf(c.lblRegistroEscolhido), inteiro);

    window.ShowHistory({nova, impressa, erro});
    QCOMPARE(historico->indexOfTopLevelItem(historico->currentItem()), 2);
    QCOMPARE(TextOf(c.lblRegistroEscolhido), inteiro);
    // Gone from the record: nothing chosen, nothing read.
    window.ShowHistory({nova});
    QCOMPARE(TextOf(c.lblRegistroEscolhido), QString::fromUtf8(kHistoryNoneChosen));

    QTest::mouseClick(historico->viewport(), Qt::LeftButton, {},
                      historico->visualItemRect(historico->topLevelItem(0)).center());
    QCOMPARE(TextOf(c.lblRegistroEscolhido), QString::fromStdString(HistoryEntryText({nova}, 0)));
  }
  void fecharSoPedeOFim() {
    TfrmPrincipalQt window;
    RecordedEvents events;
    window.SetEvents(&events);
    window.show();
    window.close();
    QCOMPARE(events.log, std::vector<std::string>{"FormClose"});
    // The window goes with its owner, not with the close box.
    QVERIFY(window.isVisible());
  }

  // A status asked for on the pass's worker is shown by the window's own loop; the worker holds
  // the pause, the window's thread never does.
  void pausaDaSituacao() {
    TfrmPrincipalQt window;
    window.show();
    QtProgramLoop loop;
    LoopPassSide passSide(loop, {});
    StatusIndicator status(window, passSide, kPausaCurta);
    std::atomic<bool> paused{false};
    std::jthread worker([&] {
      status.AtualizarSituacao(sitMonitorando);
      paused = true;
    });
    QTRY_COMPARE_WITH_TIMEOUT(TextOf(window.Controls().lblSituacao), QString("Monitorando"),
                              kEsperaMaxima);
    QTRY_VERIFY_WITH_TIMEOUT(paused.load(), kEsperaMaxima);
  }

  void comecaEscondidoComIcone() {
    ProgramFixture f;
    GravarPastaMonitorada(f.labels.string() + "/", f.ini);
    QtProgram program(f.loop, f.Options(/*trayAvailable=*/true));
    program.Programa().Start();
    QVERIFY(!program.Janela().isVisible());
    QVERIFY(program.TrayIcon1().Icon().isVisible());
    QCOMPARE(program.TrayIcon1().Icon().contextMenu(), &program.TrayIcon1().PopupMenu1());
    QCOMPARE(program.TrayIcon1().Icon().toolTip(), QString("kalvero Monitor Argox"));
    const auto& c = program.Janela().Controls();
    QCOMPARE(TextOf(c.mskPastaLeituraArquivo), QString::fromStdString(f.labels.string() + "/"));
    QVERIFY(TextOf(c.lblVersao).startsWith("Versão: "));
    // No "Porta": the first parallel port, said in the sentence under the folder.
    QCOMPARE(TextOf(c.Label1), QString("A impressão será feita pelo dispositivo /dev/lp0 em uma "
                                       "impressora Argox OS 214 Plus ou compatível."));
    QTRY_COMPARE_WITH_TIMEOUT(TextOf(c.lblSituacao), QString("Dormindo"), kEsperaMaxima);
    QVERIFY(program.TimerMonitorArgox().Enabled());
    QCOMPARE(program.TimerMonitorArgox().Interval(), std::chrono::milliseconds(10000));
    QVERIFY(f.errors.empty());
    QVERIFY(!f.loop.Terminated());
  }

  void menuDaBandeja() {
    ProgramFixture f;
    QtProgram program(f.loop, f.Options(true));
    program.Programa().Start();
    QMenu& menu = program.TrayIcon1().PopupMenu1();
    QCOMPARE(menu.actions().size(), 3);
    QCOMPARE(menu.actions()[0]->text(), QString("&Abrir kalvero Monitor Argox"));
    QVERIFY(menu.actions()[1]->isSeparator());
    QCOMPARE(menu.actions()[2]->text(), QString("&Sair"));

    program.TrayIcon1().SobreokalveroAssistente1().trigger();
    QVERIFY(program.Janela().isVisible());
    QTest::mouseClick(program.Janela().Controls().btnMinimizar, Qt::LeftButton);
    QVERIFY(!program.Janela().isVisible());
    QVERIFY(!f.loop.Terminated());
    program.TrayIcon1().Sair1().trigger();
    QVERIFY(f.loop.Terminated());
  }

  // No notification area: the window is shown instead, and "Minimizar" keeps it on the screen,
  // so the user always sees the running program.
  void semBandejaAJanelaAparece() {
    ProgramFixture f;
    QtProgram program(f.loop, f.Options(/*trayAvailable=*/false));
    program.Programa().Start();
    QVERIFY(program.Janela().isVisible());
    QTest::mouseClick(program.Janela().Controls().btnMinimizar, Qt::LeftButton);
    QVERIFY(program.Janela().isVisible());
  }

  // The notification area goes away while the program sits in it: the window comes back.
  void bandejaQueSomeTrazAJanela() {
    ProgramFixture f;
    bool tray = true;
    QtProgramOptions options = f.Options(true);
    options.trayAvailable = [&tray] { return tray; };
    options.trayCheckInterval = std::chrono::milliseconds(20);
    QtProgram program(f.loop, options);
    program.Programa().Start();
    QTest::qWait(100);
    QVERIFY(!program.Janela().isVisible());
    tray = false;
    QTRY_VERIFY_WITH_TIMEOUT(program.Janela().isVisible(), kEsperaMaxima);
  }

  // The page "Impressora" through the program: a choice typed and stored becomes "Porta" and
  // Label1; one that names no printer here is refused and nothing is written.
  void escolhaDaImpressora() {
    ProgramFixture f;
    QtProgramOptions options = f.Options(true);
    options.catalog.deviceFolder = f.folder.path();  // no printers there
    options.catalog.cupsServer = (f.folder.path() / "sem-cups.sock").string();
    QtProgram program(f.loop, options);
    program.Programa().Start();
    program.Janela().ShowInFront();
    const auto& c = program.Janela().Controls();
    c.pcPrincipal->setCurrentIndex(1);
    static_cast<QLineEdit*>(c.edtPorta)->setText("LPT1");
    QTest::mouseClick(c.btnGravarPorta, Qt::LeftButton);
    QVERIFY(TextOf(c.lblMensagemPorta).startsWith("Escolha não gravada: "));
    QCOMPARE(LerPorta(f.ini), std::string());

    static_cast<QLineEdit*>(c.edtPorta)->setText("/dev/usb/lp0");
    QTest::keyClick(c.edtPorta, Qt::Key_Return);
    QVERIFY(TextOf(c.lblMensagemPorta).startsWith("Escolha gravada. "));
    QCOMPARE(LerPorta(f.ini), std::string("/dev/usb/lp0"));
    QCOMPARE(TextOf(c.Label1), QString("A impressão será feita pelo dispositivo /dev/usb/lp0 em "
                                       "uma impressora Argox OS 214 Plus ou compatível."));
    QVERIFY(f.errors.empty());
  }

  // The system asks the program to end (a logout, systemctl or kill; a closed terminal; Ctrl+C)
  // while a label is being printed: the loop ends normally, as after "Sair", and the label is
  // printed whole and filed in "Impressos/" before the program goes.
  void sinalDeFimDuranteAImpressao_data() {
    QTest::addColumn<int>("sinal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
  }
  void sinalDeFimDuranteAImpressao() {
    QFETCH(int, sinal);
    // Four times what the pipe holds: about a second and a half at the printer's pace.
    constexpr std::size_t kTamanhoEtiqueta = 256 * 1024;
    // The code the loop returns when the test's own watchdog ends it.
    constexpr int kCodigoDoVigia = 99;
    ProgramFixture f;
    const std::filesystem::path porta = f.folder.path() / "lp0";
    SlowPrinter printer(porta);
    GravarPastaMonitorada(f.labels.string() + "/", f.ini);
    GravarPorta(porta.string(), f.ini);
    QtProgram program(f.loop, f.FastOptions());
    // As the entry wires it.
    const QtEndSignals sinais([&] { program.Programa().Sair1Click(); });
    program.Programa().Start();
    std::string etiqueta(kTamanhoEtiqueta, '\0');
    for (std::size_t i = 0; i < etiqueta.size(); ++i) etiqueta[i] = static_cast<char>(i * 7);
    WriteFile(f.labels / kLabelFileName, etiqueta);

    std::atomic<std::size_t> recebidoNoSinal{0};
    std::jthread remetente([&](std::stop_token stop) {
      while (!stop.stop_requested() && printer.ReceivedSoFar() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (stop.stop_requested()) return;
      recebidoNoSinal = printer.ReceivedSoFar();
      kill(getpid(), sinal);
    });
    QTimer::singleShot(kEsperaMaxima * 3, [] { QCoreApplication::exit(kCodigoDoVigia); });
    const int codigo = f.loop.Run();
    remetente.request_stop();
    remetente.join();
    // As the entry does once the loop has ended: the pass under way ends with the program.
    program.Programa().Stop();

    QCOMPARE(codigo, 0);
    QVERIFY(f.loop.Terminated());
    QVERIFY2(recebidoNoSinal > 0 && recebidoNoSinal < kTamanhoEtiqueta,
             "the signal came outside the print");
    QVERIFY(std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName));
    QVERIFY(printer.Received() == etiqueta);
    QVERIFY(!std::filesystem::exists(f.labels / kFailedFolderName / kLabelFileName));
    QVERIFY(f.errors.empty());
  }

  // A new account has no configuration folder yet: the first pass's problem (no folder chosen)
  // is the first record, and a printer saved before any folder is stored.
  void contaNovaSemPastaDeConfiguracao() {
    ProgramFixture f;
    const std::filesystem::path config = f.folder.path() / "home" / ".config";
    const std::filesystem::path registro = config / kLogFileName;
    QtProgramOptions options = f.FastOptions();
    options.settingsFile = config / "kalveroMonitorArgox.ini";
    options.catalog.deviceFolder = f.folder.path();
    options.catalog.cupsServer = (f.folder.path() / "sem-cups.sock").string();
    QtProgram program(f.loop, options);
    program.Programa().Start();
    QTRY_VERIFY_WITH_TIMEOUT(!f.notices.empty(), kEsperaMaxima);
    const std::vector<LogEntry> registrados = LabelLog(registro).ReadLatest(kHistoryEntries);
    QCOMPARE(registrados.size(), std::size_t{1});
    QCOMPARE(registrados.front().outcome, LogOutcome::ProblemStarted);

    std::filesystem::remove_all(config);
    program.Janela().ShowInFront();
    const auto& c = program.Janela().Controls();
    c.pcPrincipal->setCurrentIndex(1);
    static_cast<QLineEdit*>(c.edtPorta)->setText("/dev/usb/lp0");
    QTest::mouseClick(c.btnGravarPorta, Qt::LeftButton);
    QVERIFY(TextOf(c.lblMensagemPorta).startsWith("Escolha gravada. "));
    QCOMPARE(LerPorta(options.settingsFile), std::string("/dev/usb/lp0"));
    QVERIFY(f.errors.empty());
  }

  // A second copy warns and ends without showing its window or its icon, tray or not.
  void segundaCopia_data() {
    QTest::addColumn<bool>("bandeja");
    QTest::newRow("com bandeja") << true;
    QTest::newRow("sem bandeja") << false;
  }
  void segundaCopia() {
    QFETCH(bool, bandeja);
    ProgramFixture f;
    QtProgram program(f.loop, f.Options(bandeja, /*anotherCopy=*/true));
    program.Programa().Start();
    QCOMPARE(f.warnings, std::vector<std::string>{"O módulo Argox já está em execução."});
    QVERIFY(f.loop.Terminated());
    QVERIFY(!program.Janela().isVisible());
    QVERIFY(!program.TrayIcon1().Icon().isVisible());
    QCOMPARE(f.loop.Run(), 0);
  }

  void escolhaDaPasta() {
    ProgramFixture f;
    QtProgram program(f.loop, f.Options(true));
    program.Programa().Start();
    f.chosenFolder = f.labels.string();
    QTest::mouseClick(program.Janela().Controls().spPastaMonitorArgox, Qt::LeftButton);
    QCOMPARE(f.folderRequests.size(), std::size_t{1});
    QCOMPARE(f.folderRequests[0].title, std::string("Selecione a pasta de monitoramento"));
    const std::string stored = f.labels.string() + "/";
    QCOMPARE(TextOf(program.Janela().Controls().mskPastaLeituraArquivo),
             QString::fromStdString(stored));
    QCOMPARE(LerPastaMonitorada(f.ini), stored);

    // Cancelled: nothing changes; the folder that exists is preselected.
    f.chosenFolder.reset();
    QTest::mouseClick(program.Janela().Controls().spPastaMonitorArgox, Qt::LeftButton);
    QCOMPARE(f.folderRequests.back().initialSelection, stored);
    QCOMPARE(LerPastaMonitorada(f.ini), stored);

    QTest::mouseClick(program.Janela().Controls().btnAbrirPastaSelecionada, Qt::LeftButton);
    QCOMPARE(f.opened, std::vector<std::string>{stored});
    QVERIFY(f.warnings.empty());

    // No program opens folders: the user is told so, with the folder, in a warning box.
    f.opens = false;
    QTest::mouseClick(program.Janela().Controls().btnAbrirPastaSelecionada, Qt::LeftButton);
    QCOMPARE(f.warnings, std::vector<std::string>{std::string(kSemGerenciadorDeArquivos) + stored});
  }

  // The settings file cannot be written: the standard error box says where, the choice holds.
  void pastaNaoGravada() {
    ProgramFixture f;
    QtProgramOptions options = f.Options(true);
    // A missing folder is made; one that cannot be (a file has its name) fails the write.
    WriteFile(f.folder.path() / "arquivo", "");
    options.settingsFile = f.folder.path() / "arquivo" / "kalveroMonitorArgox.ini";
    QtProgram program(f.loop, options);
    program.Programa().Start();
    f.chosenFolder = f.labels.string();
    QTest::mouseClick(program.Janela().Controls().spPastaMonitorArgox, Qt::LeftButton);
    QCOMPARE(f.errors,
             std::vector<std::string>{"Não foi possível gravar as configurações em " +
                                      options.settingsFile.string() +
                                      ": verifique se a pasta existe e se você tem permissão "
                                      "para gravar nela."});
    QCOMPARE(program.Programa().PastaLeituraArquivo(), f.labels.string() + "/");
  }

  // "Porta" decides where a dropped label goes; whatever cannot be reached files it in "Erro".
  void portaNaoAlcancada_data() {
    QTest::addColumn<QString>("porta");
    QTest::newRow("dispositivo ausente") << "/dev/kalvero-nenhum";
    QTest::newRow("rede sem impressora") << "rede fechada";
    QTest::newRow("porta do Windows") << "LPT1";
  }
  void portaNaoAlcancada() {
    QFETCH(QString, porta);
    if (porta == "rede fechada") {
      // A loopback port that was just closed: nobody listens there.
      LoopbackListener closed(false, LoopbackListener::Mode::NeverRead);
      QVERIFY(closed.ok());
      porta = QString("127.0.0.1:%1").arg(closed.CloseAndKeepPort());
    }
    ProgramFixture f;
    GravarPastaMonitorada(f.labels.string() + "/", f.ini);
    GravarPorta(porta.toStdString(), f.ini);
    QtProgram program(f.loop, f.FastOptions());
    program.Programa().Start();
    WriteFile(f.labels / kLabelFileName, "^XA^XZ");
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(f.labels / kFailedFolderName / kLabelFileName),
                             kEsperaMaxima);
    QCOMPARE(ReadFile(f.labels / kFailedFolderName / kLabelFileName), std::string("^XA^XZ"));
    QVERIFY(!std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName));
  }

  // Every byte arrives unchanged and the label is filed in "Impressos/": a FIFO stands in for the
  // printer device, a listener on 127.0.0.1 for a network printer.
  void etiquetaImpressa_data() {
    QTest::addColumn<bool>("rede");
    QTest::newRow("dispositivo") << false;
    QTest::newRow("rede") << true;
  }
  void etiquetaImpressa() {
    QFETCH(bool, rede);
    ProgramFixture f;
    std::optional<FifoReader> device;
    std::optional<LoopbackListener> network;
    std::string porta;
    if (rede) {
      network.emplace(false, LoopbackListener::Mode::ReadAll);
      QVERIFY(network->ok());
      porta = "127.0.0.1:" + std::to_string(network->port());
    } else {
      porta = (f.folder.path() / "lp0").string();
      device.emplace(porta, FifoReader::Mode::ReadAll);
    }
    GravarPastaMonitorada(f.labels.string() + "/", f.ini);
    GravarPorta(porta, f.ini);
    QtProgram program(f.loop, f.FastOptions());
    program.Programa().Start();
    WriteFile(f.labels / kLabelFileName, TodosOsBytes());
    QTRY_VERIFY_WITH_TIMEOUT(
        std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName), kEsperaMaxima);
    QCOMPARE(rede ? network->Received() : device->Received(), TodosOsBytes());
    QVERIFY(f.errors.empty());
  }

  // A label dropped into the watched folder is printed long before the monitor timer's tick.
  void etiquetaPegaNaHora() {
    ProgramFixture f;
    const std::filesystem::path device = f.DevicePlainFile();
    QtProgram program(f.loop, f.WatchOnlyOptions());
    program.Programa().Start();
    QVERIFY(program.Watcher() && program.Watcher()->Armed());
    WriteFile(f.labels / kLabelFileName, TodosOsBytes());
    QTRY_VERIFY_WITH_TIMEOUT(
        std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName), kEsperaMaxima);
    QCOMPARE(ReadFile(device), TodosOsBytes());
    QVERIFY(f.errors.empty());
  }

  // The folder deleted and made again under its name is watched again, and so is one that did
  // not exist when the program started.
  void pastaRefeitaVigiadaDeNovo_data() {
    QTest::addColumn<bool>("ausenteNoInicio");
    QTest::newRow("apagada e refeita") << false;
    QTest::newRow("criada depois") << true;
  }
  void pastaRefeitaVigiadaDeNovo() {
    QFETCH(bool, ausenteNoInicio);
    ProgramFixture f;
    const std::filesystem::path device = f.DevicePlainFile();
    if (ausenteNoInicio) std::filesystem::remove_all(f.labels);
    QtProgram program(f.loop, f.WatchOnlyOptions());
    program.Programa().Start();
    if (!ausenteNoInicio) {
      QVERIFY(program.Watcher()->Armed());
      std::filesystem::remove_all(f.labels);
      QTRY_VERIFY_WITH_TIMEOUT(!program.Watcher()->Armed(), kEsperaMaxima);
    }
    QVERIFY(!program.Watcher()->Armed());
    std::filesystem::create_directories(f.labels);
    QTRY_VERIFY_WITH_TIMEOUT(program.Watcher()->Armed(), kEsperaMaxima);
    WriteFile(f.labels / kLabelFileName, "^XA^XZ");
    QTRY_VERIFY_WITH_TIMEOUT(
        std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName), kEsperaMaxima);
    QCOMPARE(ReadFile(device), std::string("^XA^XZ"));
  }

  // What happened in an earlier run is on the page "Histórico" after a restart, with the printed
  // label among those that can be printed again.
  void historicoDepoisDeReiniciar() {
    ProgramFixture f;
    const std::filesystem::path device = f.DevicePlainFile();
    {
      QtProgram program(f.loop, f.WatchOnlyOptions());
      program.Programa().Start();
      WriteFile(f.labels / kLabelFileName, "^XA^XZ");
      QTRY_VERIFY_WITH_TIMEOUT(
          std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName), kEsperaMaxima);
    }
    QtProgram program(f.loop, f.WatchOnlyOptions());
    program.Programa().Start();
    const auto& c = program.Janela().Controls();
    auto* historico = static_cast<QTreeWidget*>(c.lvHistorico);
    auto* guardadas = static_cast<QTreeWidget*>(c.lvReimpressao);
    QVERIFY(historico->topLevelItemCount() >= 1);
    QCOMPARE(historico->topLevelItem(0)->text(1), QString("impressa"));
    QCOMPARE(historico->topLevelItem(0)->text(2), QString::fromStdString(device.string()));
    QCOMPARE(historico->topLevelItem(0)->text(3), QString("6"));
    QCOMPARE(guardadas->topLevelItemCount(), 1);
    QVERIFY(guardadas->topLevelItem(0)->text(0).startsWith("Impressos"));
  }

  // "Imprimir de novo": refused while a label waits in the folder, without a question; asked
  // and answered "Não", nothing moves; answered "Sim", the label is printed again at once.
  void imprimirDeNovo() {
    ProgramFixture f;
    const std::filesystem::path device = f.DevicePlainFile();
    QtProgram program(f.loop, f.WatchOnlyOptions());
    program.Programa().Start();
    WriteFile(f.labels / kLabelFileName, "^XA1^XZ");
    QTRY_VERIFY_WITH_TIMEOUT(
        std::filesystem::exists(f.labels / kPrintedFolderName / kLabelFileName), kEsperaMaxima);
    program.Janela().ShowInFront();
    const auto& c = program.Janela().Controls();
    c.pcPrincipal->setCurrentWidget(c.TabSheetHistorico);
    auto* guardadas = static_cast<QTreeWidget*>(c.lvReimpressao);
    QTRY_COMPARE_WITH_TIMEOUT(guardadas->topLevelItemCount(), 1, kEsperaMaxima);
    guardadas->setCurrentItem(guardadas->topLevelItem(0));

    // A new label waits: the watch is off for a moment, so it stays there.
    program.Watcher()->Watch({});
    WriteFile(f.labels / kLabelFileName, "^XA2^XZ");
    QTest::mouseClick(c.btnImprimirDeNovo, Qt::LeftButton);
    QCOMPARE(f.warnings, std::vector<std::string>{kReprintLabelWaiting});
    QVERIFY(f.questions.empty());
    QCOMPARE(ReadFile(f.labels / kLabelFileName), std::string("^XA2^XZ"));
    std::filesystem::remove(f.labels / kLabelFileName);
    program.Watcher()->Watch(f.labels);

    f.answer = false;
    QTest::mouseClick(c.btnImprimirDeNovo, Qt::LeftButton);
    QCOMPARE(f.questions.size(), std::size_t{1});
    QVERIFY(!std::filesystem::exists(f.labels / kLabelFileName));

    f.answer = true;
    QTest::mouseClick(c.btnImprimirDeNovo, Qt::LeftButton);
    QCOMPARE(f.questions.size(), std::size_t{2});
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(device), std::string("^XA1^XZ^XA1^XZ"), kEsperaMaxima);
    QCOMPARE(f.warnings.size(), std::size_t{1});
    QVERIFY(f.errors.empty());
  }

  // A label that fails puts up the balloon with its title and text; a click on the balloon opens
  // that label in the window "Etiqueta".
  void avisoDaBandeja() {
    ProgramFixture f;
    GravarPastaMonitorada(f.labels.string() + "/", f.ini);
    GravarPorta("/dev/kalvero-nenhum", f.ini);
    QtProgram program(f.loop, f.WatchOnlyOptions());
    program.Programa().Start();
    WriteFile(f.labels / kLabelFileName, "^XA^XZ");
    QTRY_COMPARE_WITH_TIMEOUT(f.notices.size(), std::size_t{1}, kEsperaMaxima);
    QCOMPARE(f.notices[0].first, std::string(kNoticeLabelFailedTitle));
    QVERIFY(!f.notices[0].second.empty());
    QVERIFY(!program.JanelaEtiqueta().isVisible());
    emit program.TrayIcon1().Icon().messageClicked();
    QVERIFY(program.JanelaEtiqueta().isVisible());
    QVERIFY(program.JanelaEtiqueta().windowTitle().startsWith(QString::fromUtf8(kEtiquetaTitle)));
    // The picture comes from the archive and the renderer, away from the window's thread.
    QTRY_VERIFY_WITH_TIMEOUT(!program.JanelaEtiqueta().ShownImage().isNull(), kEsperaMaxima);
  }

  // The window "Etiqueta" over the real archive: opened on the history's chosen entry by a
  // double-click, it follows the arrows, fits the picture, zooms with the keys, the buttons and
  // the wheel, and saves the renderer's picture.
  void janelaDaEtiqueta() {
    ProgramFixture f;
    const std::filesystem::path device = f.DevicePlainFile();
    QtProgramOptions options = f.WatchOnlyOptions();
    const std::filesystem::path saved = f.folder.path() / "salva.png";
    options.chooseImageFile = [&](QWidget*, const std::string&, const std::string&) {
      return std::optional<std::filesystem::path>(saved);
    };
    QtProgram program(f.loop, options);
    program.Programa().Start();
    const std::string primeira = "^XA^FO20,20^A0N,30,30^FDPRIMEIRA^FS^XZ";
    const std::string segunda = "^XA^FO20,20^A0N,60,60^FDSEGUNDA ETIQUETA^FS^XZ";
    for (const std::string& label : {primeira, segunda}) {
      WriteFile(f.labels / kLabelFileName, label);
      QTRY_VERIFY_WITH_TIMEOUT(ReadFile(device).ends_with(label), kEsperaMaxima);
    }
    auto* historico = static_cast<QTreeWidget*>(program.Janela().Controls().lvHistorico);
    QTRY_COMPARE_WITH_TIMEOUT(historico->topLevelItemCount(), 2, kEsperaMaxima);
    program.Janela().ShowInFront();
    program.Janela().ShowHistoryPage();

    // Newest first: row 1 is the first label.
    QTreeWidgetItem* linha = historico->topLevelItem(1);
    historico->setCurrentItem(linha);
    // A double-click as the system delivers it: a press, then the double-click event.
    const QPointF ponto = historico->visualItemRect(linha).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
      QMouseEvent clique(type, ponto, historico->viewport()->mapToGlobal(ponto), Qt::LeftButton,
                         type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                         Qt::NoModifier);
      QApplication::sendEvent(historico->viewport(), &clique);
    }
    TfrmEtiquetaQt& janela = program.JanelaEtiqueta();
    QVERIFY(janela.isVisible());
    auto* conteudo = janela.findChild<QListWidget*>(label_window::kLvConteudo);
    QVERIFY(conteudo);
    QTRY_COMPARE_WITH_TIMEOUT(conteudo->count(), 1, kEsperaMaxima);
    QCOMPARE(conteudo->item(0)->text(), QString("Texto: \"PRIMEIRA\""));
    QTRY_VERIFY_WITH_TIMEOUT(!janela.ShownImage().isNull(), kEsperaMaxima);

    // Fitted: the whole label in the picture's area.
    auto* area = janela.findChild<QScrollArea*>(label_window::kPbEtiqueta);
    const render::LabelPicture picture = render::PreviewLabelJob(primeira).labels.at(0);
    const QSize room = area->maximumViewportSize();
    const double fitted = FitScale(picture.width, picture.height, room.width(), room.height());
    const auto tamanho = [&](double scale) {
      return QSize(static_cast<int>(std::lround(picture.width * scale)),
                   static_cast<int>(std::lround(picture.height * scale)));
    };
    QTRY_COMPARE_WITH_TIMEOUT(janela.ShownImage().size(), tamanho(fitted), kEsperaMaxima);
    QVERIFY(janela.ShownImage().width() <= room.width());
    QVERIFY(janela.ShownImage().height() <= room.height());

    // Zoom: "+" on the picture, "1" for 100 %, the wheel, "0" fitted again; typed into the search
    // field "+" is only text.
    QTest::keyClick(area, '+');
    QCOMPARE(janela.ShownImage().size(), tamanho(NextZoomStep(fitted, true)));
    QTest::keyClick(area, '1');
    QCOMPARE(janela.ShownImage().size(), tamanho(1.0));
    QWheelEvent roda(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &roda);
    QCOMPARE(janela.ShownImage().size(), tamanho(1.25));
    QTest::keyClick(area, '0');
    QCOMPARE(janela.ShownImage().size(), tamanho(fitted));
    auto* procurar = janela.findChild<QLineEdit*>(label_window::kEdtProcurar);
    QTest::keyClick(procurar, '+');
    QCOMPARE(procurar->text(), QString("+"));
    QCOMPARE(janela.ShownImage().size(), tamanho(fitted));
    procurar->clear();

    // "Salvar imagem…": the renderer's picture, byte for byte.
    QTest::mouseClick(janela.findChild<QPushButton*>(label_window::kBtnSalvarImagem),
                      Qt::LeftButton);
    const std::filesystem::path expected = f.folder.path() / "esperada.png";
    std::string error;
    QVERIFY(render::WritePng(picture, expected, error));
    QTRY_VERIFY_WITH_TIMEOUT(
        std::filesystem::exists(saved) && ReadFile(saved) == ReadFile(expected), kEsperaMaxima);

    // The arrows in the history move the window.
    historico->setFocus();
    QTest::keyClick(historico, Qt::Key_Up);
    QTRY_COMPARE_WITH_TIMEOUT(conteudo->count() ? conteudo->item(0)->text() : QString(),
                              QString("Texto: \"SEGUNDA ETIQUETA\""), kEsperaMaxima);
    // And so do those in the window's own list.
    auto* encontradas = janela.findChild<QTreeWidget*>(label_window::kLvEncontradas);
    QTRY_COMPARE_WITH_TIMEOUT(encontradas->topLevelItemCount(), 2, kEsperaMaxima);
    encontradas->setFocus();
    QTest::keyClick(encontradas, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(conteudo->count() ? conteudo->item(0)->text() : QString(),
                              QString("Texto: \"PRIMEIRA\""), kEsperaMaxima);
    QVERIFY(f.errors.empty());
  }

  // Tab goes round the window "Etiqueta" in the design's order.
  void ordemDoTecladoDaEtiqueta() {
    TfrmEtiquetaQt janela;
    janela.show();
    const auto seguinte = ProximoNoTab;
    // The buttons that act on a label are disabled until one is shown.
    QStringList esperada;
    for (const char* name : label_window::kKeyboardOrder) {
      auto* widget = janela.findChild<QWidget*>(QString::fromUtf8(name));
      QVERIFY2(widget, name);
      if (widget->isEnabled()) esperada << name;
    }
    QWidget* widget = janela.findChild<QWidget*>(label_window::kEdtProcurar);
    QStringList percorrida{widget->objectName()};
    for (int passo = 1; passo < esperada.size(); ++passo) {
      widget = seguinte(widget);
      percorrida << widget->objectName();
    }
    QCOMPARE(percorrida, esperada);
    // And round again.
    QCOMPARE(seguinte(widget)->objectName(), esperada.front());
  }

  void plataformaSemTela_data() {
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("escolhida");
    QTest::addColumn<QString>("plataforma");
    QTest::newRow("nenhuma tela") << QByteArray() << QByteArray() << QByteArray() << "offscreen";
    QTest::newRow("variáveis vazias")
        << QByteArray("") << QByteArray("") << QByteArray("") << "offscreen";
    QTest::newRow("X") << QByteArray(":0") << QByteArray() << QByteArray() << "";
    QTest::newRow("Wayland") << QByteArray() << QByteArray("wayland-0") << QByteArray() << "";
    QTest::newRow("escolha do usuário") << QByteArray() << QByteArray() << QByteArray("vnc") << "";
  }
  void plataformaSemTela() {
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, escolhida);
    QFETCH(QString, plataforma);
    auto ou = [](const QByteArray& value) { return value.isNull() ? nullptr : value.constData(); };
    QCOMPARE(QString::fromUtf8(HeadlessPlatform(ou(display), ou(wayland), ou(escolhida)).data()),
             plataforma);
  }
};

int main(int argc, char** argv) {
  // Qt's offscreen platform, and a private runtime folder as Qt wants it (0700).
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TempFolder runtime(u8"kalvero-qt-runtime");
  chmod(runtime.path().c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ShellQtTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "shell_qt_test.moc"

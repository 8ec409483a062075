// Qt's standard dialogs and the program's boxes as the user sees them, offscreen: Qt's words in
// Brazilian Portuguese, the boxes' titles, and where the folder browser opens. Apart from the
// program's tests: a program that ends its loop leaves Qt refusing every later modal loop.
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "program/app_info.h"
#include "qt/application_qt.h"
#include "qt/dialogs_qt.h"
#include "tests/temp_folder.h"

using namespace kalvero;
using kalvero::testing::TempFolder;

namespace {

// The program's boxes, one row each.
constexpr int kAviso = 0;
constexpr int kErro = 1;
constexpr int kPergunta = 2;

// Whether the program's own loading of Qt's Portuguese catalogue worked in main().
bool qtPortugueseInstalled = false;

// How long a dialog may take to be ready to be read (its folder's rows come from Qt's own thread).
constexpr int kReadyMilliseconds = 10000;

// Calls `inspect` with the first modal dialog that opens, once `ready` says it is (or its time is
// up), then closes it as Escape would: a test reads what the user would see without a box waiting
// forever.
void WhenModalOpens(std::function<void(QDialog&)> inspect,
                    std::function<bool(QDialog&)> ready = {}) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  auto clock = std::make_shared<QElapsedTimer>();
  QObject::connect(timer, &QTimer::timeout,
                   [timer, clock, inspect = std::move(inspect), ready = std::move(ready)] {
                     auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                     if (!dialog) return;
                     if (!clock->isValid()) clock->start();
                     if (ready && !ready(*dialog) && clock->elapsed() < kReadyMilliseconds) return;
                     timer->stop();
                     timer->deleteLater();
                     inspect(*dialog);
                     dialog->reject();
                   });
  timer->start();
}

QStringList ButtonTexts(const QDialog& dialog) {
  QStringList texts;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
    // Icon-only buttons (the browser's "back", "new folder") have no words.
    if (button->isVisible() && !button->text().isEmpty()) texts << button->text().remove('&');
  }
  texts.sort();
  return texts;
}

}  // namespace

class DialogsQtTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt's standard dialogs speak Portuguese: the folder browser's labels and buttons, and the
  // standard buttons of a message box.
  void dialogosDoQtEmPortugues() {
    QVERIFY(qtPortugueseInstalled);
    QMessageBox box(QMessageBox::Warning, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QString("Cancelar"));

    TempFolder start(u8"kalvero-qt-inicio");
    QString lookIn;
    QString fileType;
    QString accept;
    QStringList buttons;
    WhenModalOpens([&](QDialog& dialog) {
      auto* browser = qobject_cast<QFileDialog*>(&dialog);
      if (!browser) return;
      lookIn = browser->labelText(QFileDialog::LookIn);
      fileType = browser->labelText(QFileDialog::FileType);
      accept = browser->labelText(QFileDialog::Accept);
      buttons = ButtonTexts(dialog);
    });
    ChooseFolderWithQt(nullptr, {"Selecione a pasta de monitoramento", start.path().string()});
    QCOMPARE(lookIn, QString("Procurar em:"));
    QCOMPARE(fileType, QString("Arquivos do tipo:"));
    QCOMPARE(accept, QString("Es&colher"));
    QCOMPARE(buttons, QStringList({"Cancelar", "Escolher"}));
  }

  // Qt's own folder browser (the desktop has no chooser of its own here) in Portuguese to the
  // last word, its "Tipo" column's "Pasta" among them, and every column of its list as wide as its
  // header and its texts: "Data de modificação" and the dates are read whole.
  void navegadorDoQtInteiro() {
    TempFolder start(u8"kalvero-qt-navegador");
    std::filesystem::create_directories(start.path() / "Etiquetas");
    QStringList headers;
    QString type;
    QStringList cut;
    bool scrolls = true;
    const auto list = [](QDialog& dialog) { return dialog.findChild<QTreeView*>("treeView"); };
    WhenModalOpens(
        [&](QDialog& dialog) {
          QTreeView* view = list(dialog);
          if (!view) return;
          QHeaderView* header = view->header();
          for (int column = 0; column < header->count(); ++column) {
            const QString text = view->model()->headerData(column, Qt::Horizontal).toString();
            headers << text;
            if (header->sectionSize(column) < header->sectionSizeHint(column)) cut << text;
          }
          const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
          type = row.siblingAtColumn(2).data().toString();
          for (int column = 1; column < header->count(); ++column) {
            const QString text = row.siblingAtColumn(column).data().toString();
            if (view->fontMetrics().horizontalAdvance(text) > header->sectionSize(column)) {
              cut << text;
            }
          }
          scrolls = header->length() > view->viewport()->width();
        },
        [&](QDialog& dialog) {
          QTreeView* view = list(dialog);
          return view && view->model()->rowCount(view->rootIndex()) > 0;
        });
    ChooseFolderWithQt(nullptr, {"Selecione a pasta de monitoramento", start.path().string()});
    QCOMPARE(headers, QStringList({"Nome", "Tamanho", "Tipo", "Data de modificação"}));
    QCOMPARE(type, QString("Pasta"));
    QCOMPARE(cut, QStringList());
    QVERIFY(!scrolls);
  }

  // Our boxes: warnings titled "Aviso"; errors and questions carry the program's name, as on
  // Windows. Their buttons speak Portuguese too.
  void titulosDasCaixas_data() {
    QTest::addColumn<int>("caixa");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("botoes");
    QTest::newRow("aviso") << kAviso << "Aviso" << QStringList{"OK"};
    QTest::newRow("erro") << kErro << QString::fromUtf8(kApplicationTitle) << QStringList{"OK"};
    QTest::newRow("pergunta") << kPergunta << QString::fromUtf8(kApplicationTitle)
                              << QStringList{"Não", "Sim"};
  }
  void titulosDasCaixas() {
    QFETCH(int, caixa);
    QFETCH(QString, titulo);
    QFETCH(QStringList, botoes);
    QString seen;
    QStringList buttons;
    WhenModalOpens([&](QDialog& dialog) {
      seen = dialog.windowTitle();
      buttons = ButtonTexts(dialog);
    });
    if (caixa == kAviso) ShowWarningBox(nullptr, "O módulo Argox já está em execução.");
    if (caixa == kErro) ShowErrorBox(nullptr, "Falhou.");
    if (caixa == kPergunta) QVERIFY(!AskYesNo(nullptr, "Continuar?"));
    QCOMPARE(seen, titulo);
    QCOMPARE(buttons, botoes);
  }

  // The folder browser opens at the preselected folder when it exists, else at the user's home,
  // never at the process's current folder.
  void inicioDaEscolhaDaPasta_data() {
    QTest::addColumn<int>("pedido");
    QTest::newRow("pasta que existe") << 0;
    QTest::newRow("nenhuma") << 1;
    QTest::newRow("pasta que sumiu") << 2;
  }
  void inicioDaEscolhaDaPasta() {
    QFETCH(int, pedido);
    TempFolder current(u8"kalvero-qt-atual");
    TempFolder monitored(u8"kalvero-qt-monitorada");
    const std::string existing = monitored.path().string();
    const std::string missing = (monitored.path() / "sumiu").string();
    const std::string selection = pedido == 0 ? existing : pedido == 1 ? "" : missing;
    const QString expected =
        pedido == 0 ? QDir(QString::fromStdString(existing)).absolutePath() : QDir::homePath();
    const QString previous = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(current.path().string()));
    QString opened;
    WhenModalOpens([&](QDialog& dialog) {
      if (auto* browser = qobject_cast<QFileDialog*>(&dialog)) {
        opened = browser->directory().absolutePath();
      }
    });
    const std::optional<std::string> chosen =
        ChooseFolderWithQt(nullptr, {"Selecione a pasta de monitoramento", selection});
    QDir::setCurrent(previous);
    QVERIFY(!chosen);
    QCOMPARE(opened, expected);
  }
};

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TempFolder runtime(u8"kalvero-qt-dialogos");
  chmod(runtime.path().c_str(), 0700);
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path().string()));
  // Qt's folder browser keeps its columns' widths and the folders it saw in the user's settings:
  // each run starts from none, and leaves the user's alone.
  TempFolder settings(u8"kalvero-qt-dialogos-config");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(settings.path().string()));
  QApplication application(argc, argv);
  // As the program does at its start.
  QtPortuguese qtPortuguese;
  qtPortugueseInstalled = InstallQtPortuguese(qtPortuguese);
  DialogsQtTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "dialogs_qt_test.moc"

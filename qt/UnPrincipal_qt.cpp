#include "qt/UnPrincipal_qt.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <iterator>
#include <span>

#include "program/app_info.h"
#include "program/page_layout.h"
#include "qt/dialogs_qt.h"

namespace kalvero {

namespace {

// Client area, in the 96-DPI logical pixels Qt places widgets in.
constexpr int kLarguraCliente = 579;
constexpr int kAlturaCliente = 298;

// The folder field's background: silver.
constexpr QRgb kCorCampo = qRgb(192, 192, 192);
// A refused choice on "Impressora": dark red.
constexpr QRgb kCorProblema = qRgb(192, 0, 0);

// The pictures (resources/make-images.sh), embedded as Qt resources. Their background is the key
// colour magenta, masked out.
constexpr char kImagemIcone[] = ":/kalvero/app.ico";
constexpr char kImagemPasta[] = ":/kalvero/folder.bmp";
constexpr char kImagemMinimizar[] = ":/kalvero/minimizar.bmp";
constexpr QRgb kCorChave = qRgb(255, 0, 255);
// minimizar.bmp is a strip of two squares of this side: normal, then disabled.
constexpr int kLadoMinimizar = 16;
constexpr int kLadoPasta = 20;

// Which font a control is drawn in: an index into kFontes.
enum Fonte : int {
  fonteJanela,
  fonteClassica,
  fonteClassicaNegrito,
  fonteSituacao,
  fonteSituacaoNegrito,
  semFonte,
};
// The Windows design's faces, then the nearest sans faces of a Linux desktop: DejaVu Sans
// Condensed has Tahoma's narrow build, Liberation Sans and Nimbus Sans the metrics of the classic
// dialog font's Arial-like shapes. Sizes are character heights in pixels.
const QStringList kFacesJanela = {"Tahoma", "DejaVu Sans Condensed", "Liberation Sans",
                                  "Nimbus Sans", "DejaVu Sans"};
const QStringList kFacesClassicas = {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                     "Arial",         "Nimbus Sans",          "DejaVu Sans"};
struct DesenhoDeFonte {
  const QStringList* faces;
  int pixels;
  bool negrito;
};
const DesenhoDeFonte kFontes[] = {
    {&kFacesJanela, 11, false},     // fonteJanela
    {&kFacesClassicas, 11, false},  // fonteClassica
    {&kFacesClassicas, 11, true},   // fonteClassicaNegrito
    {&kFacesClassicas, 16, false},  // fonteSituacao
    {&kFacesClassicas, 16, true},   // fonteSituacaoNegrito
};
static_assert(std::size(kFontes) == semFonte);

enum Imagem : int { imagemPasta, imagemMinimizar, semImagem };

// What a control is made of.
enum class Tipo {
  Rotulo,          // a label sized to its text: only the left and top of its place count
  RotuloCentrado,  // a label of fixed size, text centred
  Bevel,           // an etched line along its top edge
  Grupo,           // a group box; the rows marked `noGrupo` are its children
  Campo,           // the read-only folder field
  CampoEditavel,   // a field the user types into
  Lista,           // a list of texts, one picked at a time
  Relatorio,       // a list of rows in columns under a header, one row picked at a time
  Mensagem,        // a label of fixed size whose text wraps
  Botao,           // a push button
  BotaoSemFoco,    // a picture button that never takes the focus
};

// One page of the page control. More pages are more rows; their controls name the page.
struct Pagina {
  QWidget* TfrmPrincipalQtControls::*campo;
  const char* nome;
  const char* texto;
  // What the program is told when the user brings the page to the front; null: nothing.
  void (MainWindowEvents::*aoMostrar)() = nullptr;
};
// Indexes into kPaginas, for the controls' `pagina`.
enum IndicePagina : int { paginaControle, paginaImpressora, paginaHistorico };
const Pagina kPaginas[] = {
    {&TfrmPrincipalQtControls::TabSheet1, "TabSheet1", "Controle"},
    {&TfrmPrincipalQtControls::tsImpressora, "tsImpressora", "Impressora",
     &MainWindowEvents::tsImpressoraShow},
    {&TfrmPrincipalQtControls::TabSheetHistorico, "TabSheetHistorico", "Histórico"},
};

// One column of a report list; width in logical pixels.
struct Coluna {
  const char* texto;
  int largura;
  Qt::Alignment alinhamento = Qt::AlignLeft;
};
// In the order of HistoryRow's texts; as wide as on Windows.
// One column per line reads better.
// clang-format off
const Coluna kColunasHistorico[] = {
    {"Data e hora", 118},
    {"Resultado", 66},
    {"Impressora", 100},
    {"Bytes", 44, Qt::AlignRight},
    {"Motivo", 212},
};
// clang-format on
const Coluna kColunasReimpressao[] = {
    {"Etiqueta", 269},
    {"Gravada em", 118},
};

// One control of the window, in creation order. Fields left out take the defaults below.
struct Controle {
  QWidget* TfrmPrincipalQtControls::*campo = nullptr;
  const char* nome = "";        // the design name, given as the object name
  int pagina = paginaControle;  // index into kPaginas
  Tipo tipo = Tipo::Rotulo;
  const char* texto = "";
  DesignBounds lugar;    // relative to the page, or to GroupBox34 when `noGrupo`
  bool noGrupo = false;  // a child of the group box
  Fonte fonte = semFonte;
  Imagem imagem = semImagem;
  const char* dica = nullptr;            // tooltip
  std::span<const Coluna> colunas = {};  // a report list's columns
};

// The height of the etched line a bevel draws along its top edge.
constexpr int kAlturaBevel = 2;

using C = TfrmPrincipalQtControls;
// One control per entry reads better than one field per line.
// clang-format off
const Controle kControles[] = {
    {.campo = &C::lblVersao, .nome = "lblVersao", .tipo = Tipo::RotuloCentrado,
     .texto = "VERSÃO:", .lugar = {144, 7, 225, 13}, .fonte = fonteJanela},
    {.campo = &C::Bevel1, .nome = "Bevel1", .tipo = Tipo::Bevel, .lugar = {0, 29, 633, 6}},
    {.campo = &C::GroupBox34, .nome = "GroupBox34", .tipo = Tipo::Grupo,
     .texto = "Monitoramento para Impressão de Etiquetas na Impressora Argox",
     .lugar = {5, 41, 563, 144}, .fonte = fonteClassicaNegrito},
    {.campo = &C::Label152, .nome = "Label152", .texto = "Pasta sendo monitorada",
     .lugar = {11, 17}, .noGrupo = true, .fonte = fonteClassica},
    {.campo = &C::mskPastaLeituraArquivo, .nome = "mskPastaLeituraArquivo", .tipo = Tipo::Campo,
     .lugar = {11, 36, 511, 21}, .noGrupo = true, .fonte = fonteClassica},
    {.campo = &C::spPastaMonitorArgox, .nome = "spPastaMonitorArgox", .tipo = Tipo::BotaoSemFoco,
     .lugar = {528, 36, 25, 21}, .noGrupo = true, .fonte = fonteClassica, .imagem = imagemPasta,
     .dica = "Selecionar a pasta monitorada"},
    {.campo = &C::Label1, .nome = "Label1",
     .texto = "A impressão será feita pela porta LPT1 em uma impressora Argox OS 214 Plus ou compatível.",
     .lugar = {11, 73}, .noGrupo = true, .fonte = fonteClassica},
    {.campo = &C::btnAbrirPastaSelecionada, .nome = "btnAbrirPastaSelecionada", .tipo = Tipo::Botao,
     .texto = "Abrir Pasta Monitorada", .lugar = {11, 111, 158, 25}, .noGrupo = true,
     .fonte = fonteClassica, .imagem = imagemPasta},
    {.campo = &C::Label12, .nome = "Label12", .texto = "Situação:", .lugar = {5, 202},
     .fonte = fonteSituacaoNegrito},
    {.campo = &C::lblSituacao, .nome = "lblSituacao", .texto = "DORMINDO", .lugar = {93, 202},
     .fonte = fonteSituacao},
    {.campo = &C::Bevel3, .nome = "Bevel3", .tipo = Tipo::Bevel, .lugar = {0, 235, 600, 4}},
    {.campo = &C::btnMinimizar, .nome = "btnMinimizar", .tipo = Tipo::Botao, .texto = "Minimizar",
     .lugar = {416, 242, 147, 25}, .fonte = fonteJanela, .imagem = imagemMinimizar},

    // The page "Impressora": the printers present, the "Porta" field and its button, the message
    // line (wrapped: a reason may take more than one line). Drawn in the font of "Controle"'s
    // texts.
    {.campo = &C::lblImpressoras, .nome = "lblImpressoras", .pagina = paginaImpressora,
     .texto = "Portas e impressoras deste computador (clique em uma para escolhê-la):",
     .lugar = kPrinterPageLayout.lblImpressoras, .fonte = fonteClassica},
    {.campo = &C::lstImpressoras, .nome = "lstImpressoras", .pagina = paginaImpressora,
     .tipo = Tipo::Lista, .lugar = kPrinterPageLayout.lstImpressoras, .fonte = fonteClassica},
    {.campo = &C::lblPorta, .nome = "lblPorta", .pagina = paginaImpressora,
     .texto = "Porta, impressora ou endereço de rede (como 192.168.0.50:9100):",
     .lugar = kPrinterPageLayout.lblPorta, .fonte = fonteClassica},
    {.campo = &C::edtPorta, .nome = "edtPorta", .pagina = paginaImpressora,
     .tipo = Tipo::CampoEditavel, .lugar = kPrinterPageLayout.edtPorta, .fonte = fonteClassica},
    {.campo = &C::btnGravarPorta, .nome = "btnGravarPorta", .pagina = paginaImpressora,
     .tipo = Tipo::Botao, .texto = "Gravar", .lugar = kPrinterPageLayout.btnGravarPorta,
     .fonte = fonteClassica},
    {.campo = &C::lblMensagemPorta, .nome = "lblMensagemPorta", .pagina = paginaImpressora,
     .tipo = Tipo::Mensagem, .lugar = kPrinterPageLayout.lblMensagemPorta, .fonte = fonteClassica},

    // The page "Histórico": what became of the labels, newest first; the labels kept that can be
    // printed again, and the button that puts the chosen one back into the folder. On the same
    // grid and in the same font as "Impressora".
    {.campo = &C::lvHistorico, .nome = "lvHistorico", .pagina = paginaHistorico,
     .tipo = Tipo::Relatorio, .lugar = kHistoryPageLayout.lvHistorico, .fonte = fonteClassica,
     .colunas = kColunasHistorico},
    {.campo = &C::lblEtiquetasGuardadas, .nome = "lblEtiquetasGuardadas", .pagina = paginaHistorico,
     .texto = "Etiquetas guardadas que podem ser impressas de novo:",
     .lugar = kHistoryPageLayout.lblEtiquetasGuardadas, .fonte = fonteClassica},
    {.campo = &C::lvReimpressao, .nome = "lvReimpressao", .pagina = paginaHistorico,
     .tipo = Tipo::Relatorio, .lugar = kHistoryPageLayout.lvReimpressao, .fonte = fonteClassica,
     .colunas = kColunasReimpressao},
    {.campo = &C::btnImprimirDeNovo, .nome = "btnImprimirDeNovo", .pagina = paginaHistorico,
     .tipo = Tipo::Botao, .texto = "Imprimir de novo", .lugar = kHistoryPageLayout.btnImprimirDeNovo,
     .fonte = fonteClassica},
};
// clang-format on

// What each button click asks of the program.
struct Clique {
  QWidget* TfrmPrincipalQtControls::*campo;
  void (MainWindowEvents::*evento)();
};
const Clique kCliques[] = {
    {&C::spPastaMonitorArgox, &MainWindowEvents::spPastaMonitorArgoxClick},
    {&C::btnAbrirPastaSelecionada, &MainWindowEvents::btnAbrirPastaSelecionadaClick},
    {&C::btnMinimizar, &MainWindowEvents::btnMinimizarClick},
    {&C::btnGravarPorta, &MainWindowEvents::btnGravarPortaClick},
    {&C::btnImprimirDeNovo, &MainWindowEvents::btnImprimirDeNovoClick},
};

// Label1's widest: the group box's width less its left margin on both sides.
constexpr int kLarguraLabel1 = 563 - 2 * 11;

QFont CriarFonte(const DesenhoDeFonte& desenho) {
  QFont font;
  font.setFamilies(*desenho.faces);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(desenho.pixels);
  font.setBold(desenho.negrito);
  return font;
}

QPixmap SemFundo(const QPixmap& picture) {
  QPixmap masked = picture;
  masked.setMask(picture.createMaskFromColor(QColor(kCorChave), Qt::MaskInColor));
  return masked;
}

QIcon Icone(Imagem imagem) {
  switch (imagem) {
    case imagemPasta:
      return QIcon(SemFundo(QPixmap(kImagemPasta)));
    case imagemMinimizar: {
      const QPixmap strip(kImagemMinimizar);
      QIcon icon(SemFundo(strip.copy(0, 0, kLadoMinimizar, kLadoMinimizar)));
      icon.addPixmap(SemFundo(strip.copy(kLadoMinimizar, 0, kLadoMinimizar, kLadoMinimizar)),
                     QIcon::Disabled);
      return icon;
    }
    case semImagem:
      break;
  }
  return {};
}

QSize LadoDoIcone(Imagem imagem) {
  const int lado = imagem == imagemPasta ? kLadoPasta : kLadoMinimizar;
  return {lado, lado};
}

QTreeWidget* CriarRelatorio(std::span<const Coluna> colunas, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  // Flat rows, as a report-style list view draws them.
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setColumnCount(static_cast<int>(colunas.size()));
  auto* header = new QTreeWidgetItem;
  for (int index = 0; index < static_cast<int>(colunas.size()); ++index) {
    header->setText(index, QString::fromUtf8(colunas[index].texto));
    header->setTextAlignment(index, colunas[index].alinhamento | Qt::AlignVCenter);
  }
  list->setHeaderItem(header);
  list->header()->setStretchLastSection(false);
  for (int index = 0; index < static_cast<int>(colunas.size()); ++index) {
    list->setColumnWidth(index, colunas[index].largura);
  }
  return list;
}

// Fills a report list with one row per entry, the texts `celulas` gives, aligned as the columns.
template <typename Entry, typename Cells>
void PreencherRelatorio(QWidget* control, std::span<const Coluna> colunas,
                        const std::vector<Entry>& entries, Cells celulas) {
  auto* list = static_cast<QTreeWidget*>(control);
  list->clear();
  QList<QTreeWidgetItem*> items;
  for (const Entry& entry : entries) {
    auto* item = new QTreeWidgetItem;
    const std::vector<std::string> texts = celulas(entry);
    for (int index = 0; index < static_cast<int>(texts.size()); ++index) {
      item->setText(index, QString::fromStdString(texts[index]));
      if (index < static_cast<int>(colunas.size())) {
        item->setTextAlignment(index, colunas[index].alinhamento | Qt::AlignVCenter);
      }
    }
    items.push_back(item);
  }
  list->addTopLevelItems(items);
}

QWidget* Criar(const Controle& row, QWidget* parent) {
  switch (row.tipo) {
    case Tipo::Rotulo:
    case Tipo::RotuloCentrado: {
      auto* label = new QLabel(QString::fromUtf8(row.texto), parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(row.tipo == Tipo::RotuloCentrado ? Qt::AlignHCenter | Qt::AlignTop
                                                           : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case Tipo::Bevel: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
    case Tipo::Grupo:
      return new QGroupBox(QString::fromUtf8(row.texto), parent);
    case Tipo::Campo: {
      // Read-only: the program owns the folder, the field only shows it.
      auto* field = new QLineEdit(parent);
      field->setReadOnly(true);
      QPalette palette = field->palette();
      palette.setColor(QPalette::Base, QColor(kCorCampo));
      field->setPalette(palette);
      return field;
    }
    case Tipo::CampoEditavel:
      return new QLineEdit(parent);
    case Tipo::Lista:
      return new QListWidget(parent);
    case Tipo::Relatorio:
      return CriarRelatorio(row.colunas, parent);
    case Tipo::Mensagem: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case Tipo::Botao:
      return new QPushButton(QString::fromUtf8(row.texto), parent);
    case Tipo::BotaoSemFoco: {
      auto* button = new QPushButton(QString::fromUtf8(row.texto), parent);
      button->setFocusPolicy(Qt::NoFocus);
      return button;
    }
  }
  return nullptr;
}

}  // namespace

TfrmPrincipalQt::TfrmPrincipalQt() : appIcon_(kImagemIcone) {
  setObjectName(kNomeFrmPrincipal);
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowIcon(appIcon_);
  // A fixed single border with only the close box, as on Windows.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(kLarguraCliente, kAlturaCliente);
  CriarComponentes();
}

void TfrmPrincipalQt::CriarComponentes() {
  auto& c = controls_;
  c.pcPrincipal = new QTabWidget(this);
  c.pcPrincipal->setObjectName("pcPrincipal");
  c.pcPrincipal->setGeometry(0, 0, kLarguraCliente, kAlturaCliente);
  c.pcPrincipal->setFont(CriarFonte(kFontes[fonteJanela]));
  for (const Pagina& pagina : kPaginas) {
    auto* page = new QWidget;
    page->setObjectName(pagina.nome);
    c.pcPrincipal->addTab(page, QString::fromUtf8(pagina.texto));
    c.*pagina.campo = page;
  }

  QWidget* grupo = nullptr;
  for (const Controle& row : kControles) {
    QWidget* parent = row.noGrupo ? grupo : c.*kPaginas[row.pagina].campo;
    QWidget* control = Criar(row, parent);
    control->setObjectName(row.nome);
    if (row.fonte != semFonte) control->setFont(CriarFonte(kFontes[row.fonte]));
    if (row.imagem != semImagem) {
      auto* button = static_cast<QPushButton*>(control);
      button->setIcon(Icone(row.imagem));
      button->setIconSize(LadoDoIcone(row.imagem));
    }
    if (row.dica) control->setToolTip(QString::fromUtf8(row.dica));
    switch (row.tipo) {
      case Tipo::Rotulo:
        control->move(row.lugar.left, row.lugar.top);
        control->adjustSize();
        break;
      case Tipo::Bevel:
        control->setGeometry(row.lugar.left, row.lugar.top, row.lugar.width, kAlturaBevel);
        break;
      default:
        control->setGeometry(row.lugar.left, row.lugar.top, row.lugar.width, row.lugar.height);
        break;
    }
    if (row.tipo == Tipo::Grupo) grupo = control;
    c.*row.campo = control;
  }

  for (const Clique& clique : kCliques) {
    auto* button = static_cast<QPushButton*>(c.*clique.campo);
    QObject::connect(button, &QPushButton::clicked, this, [this, clique] {
      Forward([&](MainWindowEvents& events) { (events.*clique.evento)(); });
    });
  }
  QObject::connect(c.pcPrincipal, &QTabWidget::currentChanged, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kPaginas))) return;
    if (const auto evento = kPaginas[index].aoMostrar) {
      Forward([&](MainWindowEvents& events) { (events.*evento)(); });
    }
  });
  QObject::connect(static_cast<QListWidget*>(c.lstImpressoras), &QListWidget::currentRowChanged,
                   this, [this](int row) {
                     if (row < 0) return;
                     Forward([&](MainWindowEvents& events) { events.lstImpressorasClick(row); });
                   });
  // Enter in the field stores the choice, as "Gravar" does.
  QObject::connect(static_cast<QLineEdit*>(c.edtPorta), &QLineEdit::returnPressed, this, [this] {
    Forward([](MainWindowEvents& events) { events.btnGravarPortaClick(); });
  });
  // Keyboard order as on Windows: "Minimizar", "Abrir Pasta Monitorada", then the tab strip.
  setTabOrder(c.btnMinimizar, c.btnAbrirPastaSelecionada);
  setTabOrder(c.btnAbrirPastaSelecionada, c.pcPrincipal->tabBar());
}

void TfrmPrincipalQt::ShowStatusText(const std::string& text) {
  auto* label = static_cast<QLabel*>(controls_.lblSituacao);
  label->setText(QString::fromStdString(text));
  label->adjustSize();
  RepaintNow();
}

void TfrmPrincipalQt::RepaintNow() {
  // Painted now, not at the next idle paint: the pause that follows runs no events.
  if (isVisible()) controls_.TabSheet1->repaint();
}

void TfrmPrincipalQt::ShowVersionLine(const std::string& line) {
  auto* label = static_cast<QLabel*>(controls_.lblVersao);
  label->setText(QString::fromStdString(line));
  if (isVisible()) label->repaint();
}

void TfrmPrincipalQt::ShowMonitoredFolder(const std::string& folder) {
  static_cast<QLineEdit*>(controls_.mskPastaLeituraArquivo)
      ->setText(QString::fromStdString(folder));
}

void TfrmPrincipalQt::ShowPrintTarget(const std::string& sentence) {
  auto* label = static_cast<QLabel*>(controls_.Label1);
  const QString text = QString::fromStdString(sentence);
  label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, kLarguraLabel1));
  label->adjustSize();
}

void TfrmPrincipalQt::ShowPrinterChoices(const std::vector<std::string>& descriptions) {
  auto* list = static_cast<QListWidget*>(controls_.lstImpressoras);
  // Filling the list is not the user's pick.
  const QSignalBlocker quiet(list);
  list->clear();
  for (const std::string& description : descriptions) {
    list->addItem(QString::fromStdString(description));
  }
}

void TfrmPrincipalQt::ShowPorta(const std::string& porta) {
  static_cast<QLineEdit*>(controls_.edtPorta)->setText(QString::fromStdString(porta));
}

std::string TfrmPrincipalQt::PortaTyped() {
  return static_cast<QLineEdit*>(controls_.edtPorta)->text().toStdString();
}

void TfrmPrincipalQt::ShowPortaMessage(const std::string& text, bool problem) {
  auto* label = static_cast<QLabel*>(controls_.lblMensagemPorta);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   problem ? QColor(kCorProblema) : this->palette().color(QPalette::WindowText));
  label->setPalette(palette);
  label->setText(QString::fromStdString(text));
}

void TfrmPrincipalQt::ShowHistory(const std::vector<HistoryRow>& rows) {
  PreencherRelatorio(controls_.lvHistorico, kColunasHistorico, rows, [](const HistoryRow& row) {
    return std::vector<std::string>{row.time, row.outcome, row.printer, row.size, row.reason};
  });
  // The columns cut a long printer name or reason with "…": the row's tip reads it whole, wherever
  // on the row the mouse rests. Its first line is the time and the outcome, so Qt never takes it
  // for rich text, whatever a printer's name or a reason holds.
  auto* list = static_cast<QTreeWidget*>(controls_.lvHistorico);
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const QString tip = QString::fromStdString(HistoryTip(rows[static_cast<std::size_t>(index)]));
    QTreeWidgetItem* item = list->topLevelItem(index);
    for (int column = 0; column < list->columnCount(); ++column) item->setToolTip(column, tip);
  }
}

void TfrmPrincipalQt::ShowReprintable(const std::vector<ReprintableLabel>& labels) {
  std::string escolhida;
  if (const std::optional<std::size_t> selected = SelectedReprintable()) {
    escolhida = nomesReimpressao_[*selected];
  }
  PreencherRelatorio(controls_.lvReimpressao, kColunasReimpressao, labels,
                     [](const ReprintableLabel& label) {
                       return std::vector<std::string>{label.name, label.time};
                     });
  nomesReimpressao_.clear();
  for (const ReprintableLabel& label : labels) nomesReimpressao_.push_back(label.name);
  if (escolhida.empty()) return;
  auto* list = static_cast<QTreeWidget*>(controls_.lvReimpressao);
  for (int index = 0; index < static_cast<int>(labels.size()); ++index) {
    if (labels[index].name != escolhida) continue;
    list->setCurrentItem(list->topLevelItem(index));
    break;
  }
}

std::optional<std::size_t> TfrmPrincipalQt::SelectedReprintable() {
  auto* list = static_cast<QTreeWidget*>(controls_.lvReimpressao);
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int index = list->indexOfTopLevelItem(selected.front());
  if (index < 0 || static_cast<std::size_t>(index) >= nomesReimpressao_.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void TfrmPrincipalQt::ShowHistoryPage() {
  controls_.pcPrincipal->setCurrentIndex(paginaHistorico);
}

void TfrmPrincipalQt::ShowInFront() {
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
}

void TfrmPrincipalQt::HideWindow() {
  if (isVisible()) hide();
}

void TfrmPrincipalQt::closeEvent(QCloseEvent* event) {
  event->ignore();
  Forward([](MainWindowEvents& events) { events.FormClose(); });
}

template <typename Event>
void TfrmPrincipalQt::Forward(Event&& event) noexcept {
  if (events_) Guarded(this, [&] { event(*events_); });
}

}  // namespace kalvero

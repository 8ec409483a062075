#include "qt/UnPrincipal_qt.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "program/app_info.h"
#include "program/text_fit.h"
#include "qt/design_qt.h"
#include "qt/dialogs_qt.h"

namespace kalvero {

namespace {

using window_design::Kind;
using Design = window_design::WindowDesign<QWidget*>;
using ControlDesign = window_design::ControlDesign<QWidget*>;

// The folder field's background: silver.
constexpr QRgb kCorCampo = qRgb(192, 192, 192);

// The pictures (resources/make-images.sh), embedded as Qt resources. Their background is the key
// colour magenta, masked out.
constexpr char kImagemIcone[] = ":/kalvero/app.ico";
constexpr char kImagemPasta[] = ":/kalvero/folder.bmp";
constexpr char kImagemMinimizar[] = ":/kalvero/minimizar.bmp";
constexpr QRgb kCorChave = qRgb(255, 0, 255);
// minimizar.bmp is a strip of two squares of this side: normal, then disabled.
constexpr int kLadoMinimizar = 16;
constexpr int kLadoPasta = 20;

// The height of the etched line a bevel draws along its top edge.
constexpr int kAlturaBevel = 2;

// A point is 1/72 inch.
constexpr double kPontosPorPolegada = 72.0;

QPixmap SemFundo(const QPixmap& picture) {
  QPixmap masked = picture;
  masked.setMask(picture.createMaskFromColor(QColor(kCorChave), Qt::MaskInColor));
  return masked;
}

QIcon Icone(window_design::Picture picture) {
  switch (picture) {
    case window_design::Picture::Folder:
      return QIcon(SemFundo(QPixmap(kImagemPasta)));
    case window_design::Picture::Minimizar: {
      const QPixmap strip(kImagemMinimizar);
      QIcon icon(SemFundo(strip.copy(0, 0, kLadoMinimizar, kLadoMinimizar)));
      icon.addPixmap(SemFundo(strip.copy(kLadoMinimizar, 0, kLadoMinimizar, kLadoMinimizar)),
                     QIcon::Disabled);
      return icon;
    }
    case window_design::Picture::None:
      break;
  }
  return {};
}

QSize LadoDoIcone(window_design::Picture picture) {
  const int lado = picture == window_design::Picture::Folder ? kLadoPasta : kLadoMinimizar;
  return {lado, lado};
}

// Fills a report list with one row per entry, the texts `celulas` gives, aligned as the columns.
template <typename Entry, typename Cells>
void PreencherRelatorio(QWidget* control, std::span<const window_design::ColumnDesign> colunas,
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
        item->setTextAlignment(index, Alinhamento(colunas[index]));
      }
    }
    items.push_back(item);
  }
  list->addTopLevelItems(items);
}

QWidget* Criar(const ControlDesign& row, const DesignScale& scale, QWidget* parent) {
  switch (row.kind) {
    case Kind::Label:
    case Kind::CentredLabel: {
      auto* label = new QLabel(QString::fromUtf8(row.text), parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(row.kind == Kind::CentredLabel ? Qt::AlignHCenter | Qt::AlignTop
                                                         : Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case Kind::Bevel: {
      auto* line = new QFrame(parent);
      line->setFrameShape(QFrame::HLine);
      line->setFrameShadow(QFrame::Sunken);
      return line;
    }
    case Kind::GroupBox:
      return new QGroupBox(QString::fromUtf8(row.text), parent);
    case Kind::ReadOnlyField: {
      // Read-only: the program owns the folder, the field only shows it.
      auto* field = new QLineEdit(parent);
      field->setReadOnly(true);
      QPalette palette = field->palette();
      palette.setColor(QPalette::Base, QColor(kCorCampo));
      field->setPalette(palette);
      return field;
    }
    case Kind::Field:
      return new QLineEdit(parent);
    case Kind::List:
      return new QListWidget(parent);
    case Kind::Report:
      return CriarRelatorio(row.columns, scale, parent);
    case Kind::Message: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case Kind::Button:
      return new QPushButton(QString::fromUtf8(row.text), parent);
    case Kind::FocuslessButton: {
      auto* button = new QPushButton(QString::fromUtf8(row.text), parent);
      button->setFocusPolicy(Qt::NoFocus);
      return button;
    }
  }
  return nullptr;
}

// The margins the desktop's style gives a window's contents.
QMargins MargensDaJanela(const QWidget& window) {
  const QStyle* style = window.style();
  return {style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &window),
          style->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, &window),
          style->pixelMetric(QStyle::PM_LayoutRightMargin, nullptr, &window),
          style->pixelMetric(QStyle::PM_LayoutBottomMargin, nullptr, &window)};
}

}  // namespace

DesignScale DesktopDesignScale(const QWidget& window) {
  // The font Qt's own dialogs, menus and boxes take from the desktop.
  const QFont desktop = QApplication::font();
  double points = desktop.pointSizeF();
  const QScreen* screen = window.screen();
  if (points <= 0 && desktop.pixelSize() > 0 && screen) {
    points = desktop.pixelSize() * kPontosPorPolegada / screen->logicalDotsPerInchY();
  }
  ScreenRoom room;
  if (screen) {
    // What the margins and the title bar leave of the screen.
    const QSize available = screen->availableSize();
    const QMargins margens = MargensDaJanela(window);
    room = {available.width() - margens.left() - margens.right(),
            available.height() - margens.top() - margens.bottom() -
                window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window)};
  }
  return DesignScale::ForDesktopFont(points, room);
}

TfrmPrincipalQt::TfrmPrincipalQt(std::optional<DesignScale> scale)
    : scale_(scale ? *scale : DesktopDesignScale(*this)), appIcon_(kImagemIcone) {
  setObjectName(kNomeFrmPrincipal);
  setWindowTitle(QString::fromUtf8(kApplicationTitle));
  setWindowIcon(appIcon_);
  // A fixed single border with only the close box, as on Windows.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  CriarComponentes();
}

void TfrmPrincipalQt::CriarComponentes() {
  auto& c = controls_;
  c.pcPrincipal = new QTabWidget(this);
  c.pcPrincipal->setObjectName(window_design::kTabStripName);
  // The design's client area inside the margins the desktop's style gives a window's contents:
  // the tab strip never touches the window's edge.
  const QMargins margens = MargensDaJanela(*this);
  const QRect area(margens.left(), margens.top(), scale_(window_design::kClientWidth),
                   scale_(window_design::kClientHeight));
  c.pcPrincipal->setGeometry(area);
  setFixedSize(area.marginsAdded(margens).size());
  c.pcPrincipal->setFont(CriarFonte(window_design::kTabStripFont, scale_));
  for (const window_design::PageDesign<QWidget*>& pagina : Design::kPages) {
    auto* page = new QWidget;
    page->setObjectName(pagina.name);
    c.pcPrincipal->addTab(page, QString::fromUtf8(pagina.text));
    c.*pagina.member = page;
  }

  QWidget* grupo = nullptr;
  for (const ControlDesign& row : Design::kControls) {
    QWidget* parent = row.inGroup ? grupo : c.*Design::kPages[row.page].member;
    QWidget* control = Criar(row, scale_, parent);
    control->setObjectName(row.name);
    if (row.font != window_design::FontRole::None) control->setFont(CriarFonte(row.font, scale_));
    if (row.picture != window_design::Picture::None) {
      auto* button = static_cast<QPushButton*>(control);
      button->setIcon(Icone(row.picture));
      button->setIconSize(LadoDoIcone(row.picture));
    }
    if (row.tip) control->setToolTip(QString::fromUtf8(row.tip));
    // The mouse still reaches what Tab passes by.
    if (!InKeyboardOrder(row.kind) && (control->focusPolicy() & Qt::TabFocus)) {
      control->setFocusPolicy(Qt::ClickFocus);
    }
    const DesignBounds lugar = scale_(row.place);
    switch (row.kind) {
      case Kind::Label:
        control->move(lugar.left, lugar.top);
        control->adjustSize();
        break;
      case Kind::Bevel:
        control->setGeometry(lugar.left, lugar.top, lugar.width, kAlturaBevel);
        break;
      default:
        control->setGeometry(lugar.left, lugar.top, lugar.width, lugar.height);
        break;
    }
    if (row.kind == Kind::Report) {
      AjustarColunas(static_cast<QTreeWidget*>(control), row.columns, scale_);
    }
    if (row.kind == Kind::GroupBox) grupo = control;
    c.*row.member = control;

    if (const auto evento = row.click) {
      QObject::connect(
          static_cast<QPushButton*>(control), &QPushButton::clicked, this,
          [this, evento] { Forward([&](MainWindowEvents& events) { (events.*evento)(); }); });
    }
    if (const auto evento = row.pick) {
      QObject::connect(static_cast<QListWidget*>(control), &QListWidget::currentRowChanged, this,
                       [this, evento](int index) {
                         if (index < 0) return;
                         Forward([&](MainWindowEvents& events) { (events.*evento)(index); });
                       });
    }
    if (const auto evento = row.enter) {
      QObject::connect(
          static_cast<QLineEdit*>(control), &QLineEdit::returnPressed, this,
          [this, evento] { Forward([&](MainWindowEvents& events) { (events.*evento)(); }); });
    }
  }

  // A report's choice and its opened row (a double-click, Enter) are told as the design says.
  for (const ControlDesign& row : Design::kControls) {
    if (!row.chosen && !row.open) continue;
    auto* list = static_cast<QTreeWidget*>(c.*row.member);
    if (const auto evento = row.chosen) {
      QObject::connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list, evento] {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        const int index = selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
        Forward([&](MainWindowEvents& events) { (events.*evento)(index); });
      });
    }
    if (const auto evento = row.open) {
      QObject::connect(list, &QTreeWidget::itemActivated, this,
                       [this, list, evento](QTreeWidgetItem* item) {
                         const int index = list->indexOfTopLevelItem(item);
                         if (index < 0) return;
                         Forward([&](MainWindowEvents& events) { (events.*evento)(index); });
                       });
    }
  }

  // A report's chosen row is read whole in the control the design names, chosen with the mouse
  // or the arrow keys.
  for (const ControlDesign& row : Design::kControls) {
    if (!row.wholeRowIn) continue;
    QObject::connect(static_cast<QTreeWidget*>(c.*row.member), &QTreeWidget::itemSelectionChanged,
                     this, [this] {
                       try {
                         MostrarRegistroEscolhido();
                       } catch (...) {
                         // Nothing may cross Qt's event dispatch; the text stays as it was.
                       }
                     });
  }

  QObject::connect(c.pcPrincipal, &QTabWidget::currentChanged, this, [this](int index) {
    if (index < 0 || index >= static_cast<int>(std::size(Design::kPages))) return;
    if (const auto evento = Design::kPages[index].shown) {
      Forward([&](MainWindowEvents& events) { (events.*evento)(); });
    }
  });
  // The keyboard order of the design (InKeyboardOrder), as on Windows: page by page, one chain
  // for the window, closed by the tab strip. Tab skips the hidden pages' controls, so each page
  // cycles through its own and the strip.
  QWidget* anterior = nullptr;
  const auto encadear = [&](QWidget* proximo) {
    if (anterior) setTabOrder(anterior, proximo);
    anterior = proximo;
  };
  for (int pagina = 0; pagina < static_cast<int>(std::size(Design::kPages)); ++pagina) {
    for (const bool primeiro : {true, false}) {
      for (const ControlDesign& row : Design::kControls) {
        if (row.page == pagina && row.firstInKeyboard == primeiro && InKeyboardOrder(row.kind)) {
          encadear(c.*row.member);
        }
      }
    }
  }
  encadear(c.pcPrincipal->tabBar());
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
  const QFontMetrics metrics = label->fontMetrics();
  const Label1Text fitted = FitLabel1(sentence, LarguraLabel1(), [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  });
  label->setText(QString::fromStdString(fitted.text));
  // What a line cannot show stays under the mouse; "Porta" on "Impressora" names it too.
  label->setToolTip(QString::fromStdString(fitted.tip));
  label->adjustSize();
  // A word no line holds is cut at the box's edge.
  if (label->width() > LarguraLabel1()) label->resize(LarguraLabel1(), label->height());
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

std::optional<std::size_t> TfrmPrincipalQt::RegistroEscolhido() const {
  auto* list = static_cast<QTreeWidget*>(controls_.lvHistorico);
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int index = list->indexOfTopLevelItem(selected.front());
  if (index < 0) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void TfrmPrincipalQt::MostrarRegistroEscolhido() {
  static_cast<QLabel*>(controls_.lblRegistroEscolhido)
      ->setText(QString::fromStdString(HistoryEntryText(linhasHistorico_, RegistroEscolhido())));
}

void TfrmPrincipalQt::ShowHistory(const std::vector<HistoryRow>& rows) {
  auto* list = static_cast<QTreeWidget*>(controls_.lvHistorico);
  const std::optional<std::size_t> escolhido =
      KeptHistoryChoice(linhasHistorico_, RegistroEscolhido(), rows);
  linhasHistorico_ = rows;
  // Refilled quietly: the choice is told once, below.
  const QSignalBlocker quiet(list);
  PreencherRelatorio(controls_.lvHistorico, window_design::kHistoryColumns, rows, HistoryColumns);
  // The columns cut a long printer name or reason with "…": the row's tip reads it whole, wherever
  // on the row the mouse rests. Its first line is the time and the outcome, so Qt never takes it
  // for rich text, whatever a printer's name or a reason holds.
  for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
    const QString tip = QString::fromStdString(HistoryTip(rows[static_cast<std::size_t>(index)]));
    QTreeWidgetItem* item = list->topLevelItem(index);
    for (int column = 0; column < list->columnCount(); ++column) item->setToolTip(column, tip);
  }
  if (escolhido) list->setCurrentItem(list->topLevelItem(static_cast<int>(*escolhido)));
  MostrarRegistroEscolhido();
}

void TfrmPrincipalQt::ShowReprintable(const std::vector<ReprintableLabel>& labels) {
  const std::optional<std::size_t> escolhida =
      KeptReprintChoice(reimpressao_, SelectedReprintable(), labels);
  PreencherRelatorio(controls_.lvReimpressao, window_design::kReprintColumns, labels,
                     ReprintColumns);
  reimpressao_ = labels;
  if (!escolhida) return;
  auto* list = static_cast<QTreeWidget*>(controls_.lvReimpressao);
  list->setCurrentItem(list->topLevelItem(static_cast<int>(*escolhida)));
}

std::optional<std::size_t> TfrmPrincipalQt::SelectedReprintable() {
  auto* list = static_cast<QTreeWidget*>(controls_.lvReimpressao);
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  const int index = list->indexOfTopLevelItem(selected.front());
  if (index < 0 || static_cast<std::size_t>(index) >= reimpressao_.size()) return std::nullopt;
  return static_cast<std::size_t>(index);
}

void TfrmPrincipalQt::ShowHistoryPage() {
  controls_.pcPrincipal->setCurrentIndex(window_design::kHistorico);
}

void TfrmPrincipalQt::ShowInFront() {
  MostrarNaFrente(*this);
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

#include "qt/label_window_qt.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <iterator>

#include "qt/design_qt.h"
#include "qt/dialogs_qt.h"
#include "support/path_text.h"

namespace kalvero {

namespace {

namespace lw = label_window;

// One notch of a mouse wheel, in Qt's eighths of a degree.
constexpr int kNotch = 120;
// The lists under the picture: a few rows each, the picture keeps the rest.
constexpr int kListHeight = 96;
// The day field holds "dd/mm/aaaa" and a little more.
constexpr int kDayFieldWidth = 96;
// The zoom buttons that show only a sign.
constexpr int kSignButtonWidth = 32;
// Behind the picture: the grey a label lies on, so its white edge shows.
constexpr QRgb kCorFundo = qRgb(160, 160, 160);

QString Texto(const std::string& text) {
  return QString::fromStdString(text);
}

QPushButton* Botao(const char* name, const char* text, const char* tip, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(name);
  if (tip) button->setToolTip(QString::fromUtf8(tip));
  return button;
}

QLabel* Rotulo(const char* name, const char* text, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  return label;
}

void Preencher(QListWidget* list, const std::vector<std::string>& lines) {
  list->clear();
  for (const std::string& line : lines) list->addItem(Texto(line));
}

}  // namespace

std::optional<std::filesystem::path> ChooseImageFileWithQt(QWidget* owner, const std::string& title,
                                                           const std::string& suggested) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const QString file =
      QFileDialog::getSaveFileName(owner, Texto(title), QDir(folder).filePath(Texto(suggested)),
                                   QString::fromUtf8(lw::kTipoImagem) + QStringLiteral(" (") +
                                       QString::fromUtf8(lw::kPadraoImagem) + QStringLiteral(")"));
  if (file.isEmpty()) return std::nullopt;
  return PathFromText(file.toStdString());
}

TfrmEtiquetaQt::TfrmEtiquetaQt(const DesignScale& scale, ImageFileChooser chooser)
    : scale_(scale), chooser_(std::move(chooser)) {
  setObjectName(lw::kWindowName);
  setWindowFlag(Qt::Window);
  setFont(CriarFonte(window_design::FontRole::Classic, scale_));
  resize(scale_(lw::kClientWidth), scale_(lw::kClientHeight));
  setMinimumSize(scale_(lw::kMinClientWidth), scale_(lw::kMinClientHeight));
  CriarComponentes();
}

void TfrmEtiquetaQt::CriarComponentes() {
  // The search across the top.
  auto* lblProcurar = Rotulo(lw::kLblProcurar, lw::kTextoProcurar, this);
  edtProcurar_ = new QLineEdit(this);
  edtProcurar_->setObjectName(lw::kEdtProcurar);
  edtProcurar_->setPlaceholderText(QString::fromUtf8(lw::kDicaProcurar));
  edtProcurar_->setClearButtonEnabled(true);
  lblProcurar->setBuddy(edtProcurar_);
  auto* lblResultado = Rotulo(lw::kLblResultado, lw::kTextoResultado, this);
  cbResultado_ = new QComboBox(this);
  cbResultado_->setObjectName(lw::kCbResultado);
  for (const lw::OutcomeChoice& choice : lw::kOutcomeChoices) {
    cbResultado_->addItem(QString::fromUtf8(choice.text));
  }
  lblResultado->setBuddy(cbResultado_);
  auto* lblDia = Rotulo(lw::kLblDia, lw::kTextoDia, this);
  edtDia_ = new QLineEdit(this);
  edtDia_->setObjectName(lw::kEdtDia);
  edtDia_->setPlaceholderText(QString::fromUtf8(lw::kDicaDia));
  edtDia_->setFixedWidth(scale_(kDayFieldWidth));
  lblDia->setBuddy(edtDia_);
  auto* busca = new QHBoxLayout;
  busca->addWidget(lblProcurar);
  busca->addWidget(edtProcurar_, 1);
  busca->addWidget(lblResultado);
  busca->addWidget(cbResultado_);
  busca->addWidget(lblDia);
  busca->addWidget(edtDia_);

  // The entries found, at the left.
  lvEncontradas_ = CriarRelatorio(lw::kFoundColumns, scale_, this);
  lvEncontradas_->setObjectName(lw::kLvEncontradas);
  lvEncontradas_->setFixedWidth(scale_(lw::kFoundListWidth));
  lvEncontradas_->setFont(font());
  AjustarColunas(lvEncontradas_, lw::kFoundColumns, scale_);
  lblEncontradas_ = Rotulo(lw::kLblEncontradas, "", this);
  lblEncontradas_->setWordWrap(true);
  lblEncontradas_->setFixedWidth(scale_(lw::kFoundListWidth));
  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(lvEncontradas_, 1);
  esquerda->addWidget(lblEncontradas_);

  // The picture and its zoom.
  pbEtiqueta_ = new QScrollArea(this);
  pbEtiqueta_->setObjectName(lw::kPbEtiqueta);
  pbEtiqueta_->setAlignment(Qt::AlignCenter);
  pbEtiqueta_->setFocusPolicy(Qt::StrongFocus);
  pbEtiqueta_->setBackgroundRole(QPalette::Dark);
  QPalette fundo = pbEtiqueta_->palette();
  fundo.setColor(QPalette::Dark, QColor(kCorFundo));
  pbEtiqueta_->setPalette(fundo);
  imagem_ = new QLabel;
  imagem_->setTextFormat(Qt::PlainText);
  imagem_->setAlignment(Qt::AlignCenter);
  imagem_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  pbEtiqueta_->setWidget(imagem_);
  auto* zoom = new QHBoxLayout;
  auto* btnAjustar = Botao(lw::kBtnAjustar, lw::kTextoAjustar, lw::kDicaAjustar, this);
  auto* btnTamanhoReal =
      Botao(lw::kBtnTamanhoReal, lw::kTextoTamanhoReal, lw::kDicaTamanhoReal, this);
  auto* btnMenos = Botao(lw::kBtnMenos, lw::kTextoMenos, lw::kDicaMenos, this);
  auto* btnMais = Botao(lw::kBtnMais, lw::kTextoMais, lw::kDicaMais, this);
  btnMenos->setFixedWidth(scale_(kSignButtonWidth));
  btnMais->setFixedWidth(scale_(kSignButtonWidth));
  lblZoom_ = Rotulo(lw::kLblZoom, "", this);
  for (QWidget* widget : {static_cast<QWidget*>(btnAjustar), static_cast<QWidget*>(btnTamanhoReal),
                          static_cast<QWidget*>(btnMenos), static_cast<QWidget*>(btnMais),
                          static_cast<QWidget*>(lblZoom_)}) {
    zoom->addWidget(widget);
  }
  zoom->addStretch(1);

  // What the record and the label say.
  lblRegistro_ = Rotulo(lw::kLblRegistro, "", this);
  lblRegistro_->setTextFormat(Qt::PlainText);
  lblRegistro_->setWordWrap(true);
  lblRegistro_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  lblDetalhes_ = Rotulo(lw::kLblDetalhes, "", this);
  lblDetalhes_->setTextFormat(Qt::PlainText);
  lblDetalhes_->setWordWrap(true);
  lvConteudo_ = new QListWidget(this);
  lvConteudo_->setObjectName(lw::kLvConteudo);
  lvConteudo_->setFixedHeight(scale_(kListHeight));
  lvIgnorados_ = new QListWidget(this);
  lvIgnorados_->setObjectName(lw::kLvIgnorados);
  lvIgnorados_->setFixedHeight(scale_(kListHeight));
  auto* lblConteudo = Rotulo(lw::kLblConteudo, lw::kTextoConteudo, this);
  auto* lblIgnorados = Rotulo(lw::kLblIgnorados, lw::kTextoIgnorados, this);
  auto* listas = new QHBoxLayout;
  auto* conteudo = new QVBoxLayout;
  conteudo->addWidget(lblConteudo);
  conteudo->addWidget(lvConteudo_);
  auto* ignorados = new QVBoxLayout;
  ignorados->addWidget(lblIgnorados);
  ignorados->addWidget(lvIgnorados_);
  listas->addLayout(conteudo, 3);
  listas->addLayout(ignorados, 2);
  btnImprimirDeNovo_ = Botao(lw::kBtnImprimirDeNovo, lw::kTextoImprimirDeNovo, nullptr, this);
  btnSalvarImagem_ = Botao(lw::kBtnSalvarImagem, lw::kTextoSalvarImagem, nullptr, this);
  for (QPushButton* button : {btnImprimirDeNovo_, btnSalvarImagem_}) {
    button->setMinimumWidth(scale_(page_grid::kButtonWidth));
    button->setEnabled(false);
  }
  auto* botoes = new QHBoxLayout;
  botoes->addStretch(1);
  botoes->addWidget(btnImprimirDeNovo_);
  botoes->addWidget(btnSalvarImagem_);

  auto* direita = new QVBoxLayout;
  direita->addWidget(pbEtiqueta_, 1);
  direita->addLayout(zoom);
  direita->addWidget(lblRegistro_);
  direita->addWidget(lblDetalhes_);
  direita->addLayout(listas);
  direita->addLayout(botoes);
  auto* corpo = new QHBoxLayout;
  corpo->addLayout(esquerda);
  corpo->addLayout(direita, 1);
  auto* janela = new QVBoxLayout(this);
  const int margem = scale_(page_grid::kMargin);
  janela->setContentsMargins(margem, margem, margem, margem);
  janela->addLayout(busca);
  janela->addLayout(corpo, 1);

  // Events.
  QObject::connect(edtProcurar_, &QLineEdit::textChanged, this, [this] { ReportarBusca(); });
  QObject::connect(edtDia_, &QLineEdit::textChanged, this, [this] { ReportarBusca(); });
  QObject::connect(cbResultado_, &QComboBox::currentIndexChanged, this,
                   [this] { ReportarBusca(); });
  QObject::connect(lvEncontradas_, &QTreeWidget::currentItemChanged, this,
                   [this](QTreeWidgetItem* item) {
                     const int index = item ? lvEncontradas_->indexOfTopLevelItem(item) : -1;
                     if (index < 0) return;
                     Forward([&](LabelWindowEvents& events) {
                       events.FoundChosen(static_cast<std::size_t>(index));
                     });
                   });
  const auto zoomAo = [this](QPushButton* button, ZoomCommand command) {
    QObject::connect(button, &QPushButton::clicked, this, [this, command] {
      Forward([&](LabelWindowEvents& events) { events.Zoom(command); });
    });
  };
  zoomAo(btnAjustar, ZoomCommand::Fit);
  zoomAo(btnTamanhoReal, ZoomCommand::Actual);
  zoomAo(btnMenos, ZoomCommand::Out);
  zoomAo(btnMais, ZoomCommand::In);
  QObject::connect(btnImprimirDeNovo_, &QPushButton::clicked, this, [this] {
    Forward([](LabelWindowEvents& events) { events.btnImprimirDeNovoEtiquetaClick(); });
  });
  QObject::connect(btnSalvarImagem_, &QPushButton::clicked, this, [this] {
    Forward([](LabelWindowEvents& events) { events.btnSalvarImagemClick(); });
  });

  // The zoom keys wherever they type nothing; the wheel over the picture; its area's size.
  for (QWidget* widget :
       {static_cast<QWidget*>(lvEncontradas_), static_cast<QWidget*>(pbEtiqueta_),
        static_cast<QWidget*>(lvConteudo_), static_cast<QWidget*>(lvIgnorados_),
        static_cast<QWidget*>(btnAjustar), static_cast<QWidget*>(btnTamanhoReal),
        static_cast<QWidget*>(btnMenos), static_cast<QWidget*>(btnMais),
        static_cast<QWidget*>(btnImprimirDeNovo_), static_cast<QWidget*>(btnSalvarImagem_)}) {
    widget->installEventFilter(this);
  }
  pbEtiqueta_->viewport()->installEventFilter(this);

  // Tab in the design's order.
  QWidget* anterior = nullptr;
  for (const char* name : lw::kKeyboardOrder) {
    auto* widget = findChild<QWidget*>(QString::fromUtf8(name));
    if (!widget) continue;
    widget->setFocusPolicy(widget == lblZoom_ ? Qt::NoFocus : Qt::StrongFocus);
    if (anterior) setTabOrder(anterior, widget);
    anterior = widget;
  }
}

bool TfrmEtiquetaQt::eventFilter(QObject* watched, QEvent* event) {
  bool handled = false;
  Guarded(this, [&] {
    switch (event->type()) {
      case QEvent::KeyPress: {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1) return;
        const std::optional<ZoomCommand> command = ZoomOfKey(text.front().unicode());
        if (!command) return;
        Forward([&](LabelWindowEvents& events) { events.Zoom(*command); });
        handled = true;
        return;
      }
      case QEvent::Wheel: {
        if (watched != pbEtiqueta_->viewport()) return;
        restoDaRoda_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int notches = restoDaRoda_ / kNotch;
        restoDaRoda_ -= notches * kNotch;
        if (notches != 0) Forward([&](LabelWindowEvents& events) { events.ZoomWheel(notches); });
        handled = true;
        return;
      }
      case QEvent::Resize:
        if (watched == pbEtiqueta_ || watched == pbEtiqueta_->viewport()) ReportarArea();
        return;
      default:
        return;
    }
  });
  return handled || QWidget::eventFilter(watched, event);
}

void TfrmEtiquetaQt::ReportarArea() {
  // The room without scroll bars: a fitted picture never needs them.
  const QSize area = pbEtiqueta_->maximumViewportSize();
  if (area == areaReported_ || !isVisible()) return;
  areaReported_ = area;
  Forward(
      [&](LabelWindowEvents& events) { events.PictureAreaResized(area.width(), area.height()); });
}

void TfrmEtiquetaQt::ReportarBusca() {
  const LabelSearch search{edtProcurar_->text().toStdString(),
                           static_cast<std::size_t>(std::max(0, cbResultado_->currentIndex())),
                           edtDia_->text().trimmed().toStdString()};
  Forward([&](LabelWindowEvents& events) { events.SearchChanged(search); });
}

void TfrmEtiquetaQt::ShowLabelWindow() {
  MostrarNaFrente(*this);
  if (!shownOnce_) {
    shownOnce_ = true;
    edtProcurar_->setFocus();
  }
  ReportarArea();
}

void TfrmEtiquetaQt::ShowSearch(const std::string& text, std::size_t outcomeChoice,
                                const std::string& day) {
  const QSignalBlocker quietText(edtProcurar_);
  const QSignalBlocker quietOutcome(cbResultado_);
  const QSignalBlocker quietDay(edtDia_);
  edtProcurar_->setText(Texto(text));
  cbResultado_->setCurrentIndex(static_cast<int>(outcomeChoice));
  edtDia_->setText(Texto(day));
}

void TfrmEtiquetaQt::ShowFound(const std::vector<FoundRow>& rows,
                               std::optional<std::size_t> chosen) {
  const QSignalBlocker quiet(lvEncontradas_);
  lvEncontradas_->clear();
  QList<QTreeWidgetItem*> items;
  for (const FoundRow& row : rows) {
    auto* item = new QTreeWidgetItem;
    const std::vector<std::string> texts = FoundColumns(row);
    for (int column = 0; column < static_cast<int>(texts.size()); ++column) {
      item->setText(column, Texto(texts[static_cast<std::size_t>(column)]));
      item->setTextAlignment(column, Alinhamento(lw::kFoundColumns[column]));
    }
    // The first text may be longer than its column.
    item->setToolTip(std::size(lw::kFoundColumns) - 1, Texto(row.firstText));
    items.push_back(item);
  }
  lvEncontradas_->addTopLevelItems(items);
  if (chosen && *chosen < rows.size()) {
    QTreeWidgetItem* item = lvEncontradas_->topLevelItem(static_cast<int>(*chosen));
    lvEncontradas_->setCurrentItem(item);
    lvEncontradas_->scrollToItem(item);
  }
}

void TfrmEtiquetaQt::ShowSearchMessage(const std::string& text, bool problem) {
  QPalette palette = lblEncontradas_->palette();
  palette.setColor(QPalette::WindowText,
                   problem ? QColor(kCorProblema) : this->palette().color(QPalette::WindowText));
  lblEncontradas_->setPalette(palette);
  lblEncontradas_->setText(Texto(text));
}

void TfrmEtiquetaQt::ShowEntry(const LabelWindowEntry& entry) {
  setWindowTitle(Texto(entry.title));
  lblRegistro_->setText(Texto(entry.recordLine));
  lblDetalhes_->setText(Texto(entry.details));
  Preencher(lvConteudo_, entry.contents);
  Preencher(lvIgnorados_, entry.skipped);
  btnImprimirDeNovo_->setEnabled(entry.canReprint);
  btnSalvarImagem_->setEnabled(entry.canSave);
  picture_ = entry.picture;
  if (picture_) {
    DesenharImagem();
    return;
  }
  scaled_ = QImage();
  imagem_->setPixmap(QPixmap());
  if (!entry.plainText.empty()) {
    // The job's own text, as it is: monospaced, left-aligned, selectable.
    imagem_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    imagem_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imagem_->setText(Texto(entry.plainText));
  } else {
    imagem_->setFont(font());
    imagem_->setAlignment(Qt::AlignCenter);
    imagem_->setText(Texto(entry.message));
  }
  imagem_->adjustSize();
}

void TfrmEtiquetaQt::ShowZoom(double scale, const std::string& text) {
  lblZoom_->setText(Texto(text));
  if (scale == zoom_ && !scaled_.isNull()) return;
  zoom_ = scale;
  if (picture_) DesenharImagem();
}

void TfrmEtiquetaQt::DesenharImagem() {
  const render::LabelPicture& picture = *picture_;
  const QImage dots(picture.pixels.data(), picture.width, picture.height, picture.width,
                    QImage::Format_Grayscale8);
  const QSize size(std::max(1, static_cast<int>(std::lround(picture.width * zoom_))),
                   std::max(1, static_cast<int>(std::lround(picture.height * zoom_))));
  // Smaller: smoothed, so thin lines stay visible; larger: each dot a sharp square, as printed.
  scaled_ = dots.scaled(size, Qt::IgnoreAspectRatio,
                        zoom_ < 1.0 ? Qt::SmoothTransformation : Qt::FastTransformation);
  imagem_->setText(QString());
  imagem_->setPixmap(QPixmap::fromImage(scaled_));
  imagem_->resize(scaled_.size());
}

std::optional<std::filesystem::path> TfrmEtiquetaQt::ChooseImageFile(const std::string& title,
                                                                     const std::string& suggested) {
  return chooser_(this, title, suggested);
}

void TfrmEtiquetaQt::HideLabelWindow() {
  if (isVisible()) hide();
}

void TfrmEtiquetaQt::closeEvent(QCloseEvent* event) {
  event->accept();
  Forward([](LabelWindowEvents& events) { events.LabelWindowClosed(); });
}

template <typename Event>
void TfrmEtiquetaQt::Forward(Event&& event) noexcept {
  if (events_) Guarded(this, [&] { event(*events_); });
}

}  // namespace kalvero

#include "qt/design_qt.h"

#include <QHeaderView>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionHeader>

#include <algorithm>
#include <string_view>
#include <vector>

namespace kalvero {

namespace {

// The design's faces, then the nearest sans faces of a Linux desktop: DejaVu Sans Condensed has
// Tahoma's narrow build, Liberation Sans and Nimbus Sans the metrics of the classic dialog font's
// Arial-like shapes.
struct Substitutas {
  const char* face;
  QStringList faces;
};
const Substitutas kSubstitutas[] = {
    {"Tahoma",
     {"Tahoma", "DejaVu Sans Condensed", "Liberation Sans", "Nimbus Sans", "DejaVu Sans"}},
    {"MS Sans Serif",
     {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "Nimbus Sans",
      "DejaVu Sans"}},
};

// A report's texts `inset` from its columns' edges, in the header as in the rows, wherever the
// desktop's style would draw them closer; everything else as the style draws it.
class RecuoDasColunas final : public QProxyStyle {
 public:
  explicit RecuoDasColunas(int inset) : inset_(inset) {}

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
    if (element != CE_HeaderLabel || !header) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    QStyleOptionHeader inset = *header;
    const int extra = Extra(pixelMetric(PM_HeaderMargin, option, widget));
    inset.rect.adjust(extra, 0, -extra, 0);
    QProxyStyle::drawControl(element, &inset, painter, widget);
  }

  QRect subElementRect(SubElement element, const QStyleOption* option,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (element == SE_ItemViewItemText) {
      // The item's text is drawn this far inside its rectangle already.
      const int extra = Extra(pixelMetric(PM_FocusFrameHMargin, option, widget) + 1);
      rect.adjust(extra, 0, -extra, 0);
    }
    return rect;
  }

 private:
  int Extra(int styleMargin) const { return std::max(0, inset_ - styleMargin); }

  int inset_;
};

}  // namespace

QFont CriarFonte(window_design::FontRole role, const DesignScale& scale) {
  const window_design::FontDesign& desenho = window_design::kFonts[static_cast<int>(role)];
  QFont font;
  QStringList faces{desenho.face};
  for (const Substitutas& substitutas : kSubstitutas) {
    if (std::string_view(substitutas.face) == desenho.face) faces = substitutas.faces;
  }
  font.setFamilies(faces);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(scale(desenho.pixels));
  font.setBold(desenho.bold);
  return font;
}

Qt::Alignment Alinhamento(const window_design::ColumnDesign& coluna) {
  return (coluna.align == window_design::Align::Right ? Qt::AlignRight : Qt::AlignLeft) |
         Qt::AlignVCenter;
}

QTreeWidget* CriarRelatorio(std::span<const window_design::ColumnDesign> colunas,
                            const DesignScale& scale, QWidget* parent) {
  auto* list = new QTreeWidget(parent);
  // A style is not handed down to a widget's children: the header takes it too. It goes with the
  // window, whose children are deleted in the order they were made: after the lists that use it.
  auto* recuo = new RecuoDasColunas(scale(window_design::kColumnTextInset));
  recuo->setParent(parent->window());
  list->setStyle(recuo);
  list->header()->setStyle(recuo);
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
    header->setText(index, QString::fromUtf8(colunas[index].text));
    header->setTextAlignment(index, Alinhamento(colunas[index]));
  }
  list->setHeaderItem(header);
  list->header()->setStretchLastSection(false);
  return list;
}

// A report's columns fitted to their texts in its font, once it has its font and its size: the
// list's width inside its frame and beside its scroll bar is theirs.
void AjustarColunas(QTreeWidget* list, std::span<const window_design::ColumnDesign> colunas,
                    const DesignScale& scale) {
  QStyle* style = list->style();
  const int room =
      list->width() - 2 * list->frameWidth() -
      style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
  const int padding = 2 * scale(window_design::kColumnTextInset);
  const QFontMetrics metrics(list->header()->font());
  const std::vector<int> widths =
      FitColumns(colunas, scale, room, padding, [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
      });
  for (int index = 0; index < static_cast<int>(widths.size()); ++index) {
    list->setColumnWidth(index, widths[static_cast<std::size_t>(index)]);
  }
}

void MostrarNaFrente(QWidget& window) {
  if (window.isMinimized()) {
    window.showNormal();
  } else {
    window.show();
  }
  window.raise();
  window.activateWindow();
}

}  // namespace kalvero

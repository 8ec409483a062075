#include "qt/design_qt.h"

#include <QHeaderView>
#include <QStringList>

#include <string_view>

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

}  // namespace

QFont CriarFonte(window_design::FontRole role) {
  const window_design::FontDesign& desenho = window_design::kFonts[static_cast<int>(role)];
  QFont font;
  QStringList faces{desenho.face};
  for (const Substitutas& substitutas : kSubstitutas) {
    if (std::string_view(substitutas.face) == desenho.face) faces = substitutas.faces;
  }
  font.setFamilies(faces);
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(desenho.pixels);
  font.setBold(desenho.bold);
  return font;
}

Qt::Alignment Alinhamento(const window_design::ColumnDesign& coluna) {
  return (coluna.align == window_design::Align::Right ? Qt::AlignRight : Qt::AlignLeft) |
         Qt::AlignVCenter;
}

QTreeWidget* CriarRelatorio(std::span<const window_design::ColumnDesign> colunas, QWidget* parent) {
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
    header->setText(index, QString::fromUtf8(colunas[index].text));
    header->setTextAlignment(index, Alinhamento(colunas[index]));
  }
  list->setHeaderItem(header);
  list->header()->setStretchLastSection(false);
  for (int index = 0; index < static_cast<int>(colunas.size()); ++index) {
    list->setColumnWidth(index, colunas[index].width);
  }
  return list;
}

}  // namespace kalvero

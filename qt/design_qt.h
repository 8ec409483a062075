// What the Qt shell's windows share of the design (program/window_design.h): its fonts on a Linux
// desktop and its report lists, so the window "Etiqueta" looks like the main window.
#pragma once

#include <QFont>
#include <QTreeWidget>

#include <span>

#include "program/window_design.h"

namespace kalvero {

// A refusal's colour ("Impressora"'s refused choice, a search that cannot run): dark red.
inline constexpr QRgb kCorProblema = qRgb(192, 0, 0);

// The design's font of `role`, or the nearest face a Linux desktop has.
QFont CriarFonte(window_design::FontRole role);
// A column's alignment as Qt draws it.
Qt::Alignment Alinhamento(const window_design::ColumnDesign& coluna);
// A report-style list: flat rows under a header with these columns, one row chosen at a time.
QTreeWidget* CriarRelatorio(std::span<const window_design::ColumnDesign> colunas, QWidget* parent);

}  // namespace kalvero

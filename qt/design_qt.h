// What the Qt shell's windows share of the design (program/window_design.h): its fonts on a Linux
// desktop and its report lists, at the desktop's scale (program/design_scale.h), so the window
// "Etiqueta" looks like the main window.
#pragma once

#include <QFont>
#include <QTreeWidget>

#include <span>

#include "program/design_scale.h"
#include "program/window_design.h"

namespace kalvero {

// A refusal's colour ("Impressora"'s refused choice, a search that cannot run): dark red.
inline constexpr QRgb kCorProblema = qRgb(192, 0, 0);

// The design's font of `role` at `scale`, or the nearest face a Linux desktop has.
QFont CriarFonte(window_design::FontRole role, const DesignScale& scale);
// A column's alignment as Qt draws it.
Qt::Alignment Alinhamento(const window_design::ColumnDesign& coluna);
// A report-style list: flat rows under a header with these columns, one row chosen at a time,
// its texts inset from the columns' edges as the design says.
QTreeWidget* CriarRelatorio(std::span<const window_design::ColumnDesign> colunas,
                            const DesignScale& scale, QWidget* parent);
// A report's columns fitted to their texts in its font, once it has its font and its size.
void AjustarColunas(QTreeWidget* list, std::span<const window_design::ColumnDesign> colunas,
                    const DesignScale& scale);
// Shows a window (restored when minimised) and brings it to the front.
void MostrarNaFrente(QWidget& window);

}  // namespace kalvero

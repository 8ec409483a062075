// Barcodes encoded with libzint and drawn at the printer's dots: zint gives the modules, the
// renderer scales them by the item's module, gives ratio codes their wide bars and draws the
// human-readable line with its own font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/label_model.h"

namespace kalvero::render {

struct EncodedBarcode {
  std::int64_t width = 0;  // the item's box, the human-readable line included
  std::int64_t height = 0;
  // The bars' bottom row: the row the bottom anchors name, so that a line below the bars hangs
  // beneath the point (ZPL's typeset origin is "the base of the bar code").
  std::int64_t barsBottom = 0;
  std::vector<Rect> bars;  // in the item's own dots
  // A symbol zint draws itself (MaxiCode's hexagons): a mask at the item's own (0, 0).
  std::vector<std::uint8_t> mask;
  std::int64_t maskWidth = 0;
  // The human-readable line: a text item whose box starts at textX, textY of the barcode's own.
  bool readable = false;
  TextItem text;
  std::int64_t textX = 0;
  std::int64_t textY = 0;
};

// False, with a short reason in Portuguese, when the symbology refuses the data or the options.
bool EncodeBarcode(const BarcodeItem& item, EncodedBarcode& encoded, std::string& problem);
void DrawBarcode(const EncodedBarcode& encoded, const ItemTransform& transform, Ink ink,
                 Canvas& canvas);

}  // namespace kalvero::render

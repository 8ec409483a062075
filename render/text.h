// Text items laid out and drawn: a cell font's characters each fitted into its cell, a scalable
// font's proportionally, ZPL's field blocks wrapped and justified.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/canvas.h"
#include "render/fonts.h"
#include "render/label_model.h"

namespace kalvero::render {

struct PlacedGlyph {
  int glyph = 0;
  std::int64_t x = 0;         // the pen on the baseline, in the text's own dots
  std::int64_t baseline = 0;  // the line's baseline row
};

struct TextLayout {
  Face face = Face::Mono;
  float scaleX = 0;  // dots per font unit
  float scaleY = 0;
  std::int64_t width = 0;  // the text's box (a block: the block's)
  std::int64_t height = 0;
  std::int64_t baseline = 0;  // the row Anchor::BaselineLeft names
  std::int64_t lineHeight = 0;
  std::vector<PlacedGlyph> glyphs;
  bool cut = false;  // more characters than a field holds; the rest is not drawn
};

// False (with the reason in Portuguese) when the item's font has no size.
bool LayOutText(const TextItem& item, TextLayout& layout, std::string& problem);
// `ink` is the item's ink after the label's own reverse; a reverse item draws its box in it and
// its characters in the opposite one.
void DrawText(const TextItem& item, const TextLayout& layout, const ItemTransform& transform,
              Ink ink, Canvas& canvas);

}  // namespace kalvero::render

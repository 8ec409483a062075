#include "render/text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/interpreters.h"

namespace kalvero::render {
namespace {

// ZPL's field block holds up to 9 999 lines; more asks for nothing a label can show.
constexpr int kMaxBlockLines = 9'999;
// The printers' multipliers stop well below this; more would only make every cell larger than
// the picture.
constexpr int kMaxMultiplier = 100;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kFontWithoutSize = "texto com fonte sem tamanho não desenhado";

// UTF-8 into characters; a broken sequence reads as U+FFFD, one for each byte it spoils.
std::u32string Characters(const std::string& utf8, std::size_t limit, bool& cut) {
  std::u32string out;
  const std::size_t n = utf8.size();
  std::size_t i = 0;
  while (i < n) {
    if (out.size() == limit) {
      cut = true;
      break;
    }
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b >= 0xC2 && b < 0xE0) {
      extra = 1, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
      extra = 2, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
      extra = 3, c = b & 0x07, least = 0x10000;
    }
    bool good = extra > 0 && i + extra < n;
    for (std::size_t k = 1; good && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      good = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (good) good = c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    out.push_back(good ? c : kReplacement);
    i += good ? extra + 1 : 1;
  }
  return out;
}

// The fonts that print capitals only (PPLB font 5, ZPL fonts B and H) print a small letter as
// its capital; Latin-1's accented letters too.
char32_t UpperCase(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  if (c == 0xFF) return 0x178;
  return c;
}

struct FontSize {
  Face face = Face::Mono;
  float scaleX = 0;
  float scaleY = 0;
  std::int64_t lineHeight = 0;
  std::int64_t baseline = 0;  // within a line
  float cellAdvance = 0;      // a cell font's fixed advance in dots; 0: the glyphs' own
};

bool SizeOf(const TextItem& item, FontSize& size, std::string& problem) {
  if (const auto* cell = std::get_if<CellFont>(&item.font)) {
    if (cell->cellWidth <= 0 || cell->cellHeight <= 0) {
      problem = kFontWithoutSize;
      return false;
    }
    const std::int64_t wm = std::clamp<std::int64_t>(item.widthMultiplier, 1, kMaxMultiplier);
    const std::int64_t hm = std::clamp<std::int64_t>(item.heightMultiplier, 1, kMaxMultiplier);
    const std::int64_t width = std::min<std::int64_t>(cell->cellWidth * wm, kMaxWidthDots);
    const std::int64_t height = std::min<std::int64_t>(cell->cellHeight * hm, kMaxLengthDots);
    const std::int64_t baseline =
        cell->baseline > 0 ? std::min<std::int64_t>(cell->baseline * hm, height) : height * 3 / 4;
    const FaceMetrics& m = MetricsOf(Face::Mono);
    size.face = Face::Mono;
    // The ascent fills the cell above the baseline, unless the descent would then leave the
    // cell: a cell's characters stay in their cell.
    size.scaleY = std::min(static_cast<float>(baseline) / m.ascent,
                           static_cast<float>(height) / (m.ascent + m.descent));
    size.scaleX = static_cast<float>(width) / AdvanceOf(Face::Mono, GlyphOf(Face::Mono, U'0'));
    size.lineHeight = height;
    size.baseline = baseline;
    size.cellAdvance = static_cast<float>(width);
    return true;
  }
  const auto& scalable = std::get<ScalableFont>(item.font);
  if (scalable.height <= 0) {
    problem = kFontWithoutSize;
    return false;
  }
  const std::int64_t height = std::min<std::int64_t>(scalable.height, kMaxLengthDots);
  const std::int64_t width = std::clamp<std::int64_t>(scalable.width, 0, kMaxWidthDots);
  size.face = Face::CondensedBold;
  size.scaleY = static_cast<float>(height) / MetricsOf(Face::CondensedBold).unitsPerEm;
  size.scaleX = width > 0 ? size.scaleY * static_cast<float>(width) / static_cast<float>(height)
                          : size.scaleY;
  size.lineHeight = height;
  // The scalable fonts' baseline sits three quarters of the character height down.
  size.baseline = (height * 3 + 2) / 4;
  return true;
}

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  float width = 0;
  std::int64_t indent = 0;
  bool lastOfParagraph = false;
};

// Greedy wrapping at spaces; a word wider than the block breaks between characters.
std::vector<Line> Wrap(const std::u32string& chars, const std::vector<float>& advances, float width,
                       std::int64_t hangingIndent) {
  std::vector<Line> lines;
  std::size_t p = 0;
  while (p <= chars.size()) {
    std::size_t paragraphEnd = chars.find(U'\n', p);
    if (paragraphEnd == std::u32string::npos) paragraphEnd = chars.size();
    std::size_t i = p;
    bool first = true;
    do {
      Line line;
      line.indent = first ? 0 : hangingIndent;
      const float available = width - static_cast<float>(line.indent);
      if (!first) {
        while (i < paragraphEnd && chars[i] == U' ') ++i;
      }
      std::size_t j = i;
      std::size_t lastSpace = std::u32string::npos;
      float used = 0;
      while (j < paragraphEnd) {
        if (chars[j] == U' ') lastSpace = j;
        if (used + advances[j] > available && j > i) break;
        used += advances[j];
        ++j;
      }
      std::size_t next = j;
      if (j < paragraphEnd && lastSpace != std::u32string::npos && lastSpace > i) {
        j = lastSpace;
        next = lastSpace + 1;
      }
      while (j > i && chars[j - 1] == U' ') --j;
      line.begin = i;
      line.end = j;
      for (std::size_t k = i; k < j; ++k) line.width += advances[k];
      lines.push_back(line);
      i = next;
      first = false;
    } while (i < paragraphEnd);
    lines.back().lastOfParagraph = true;
    p = paragraphEnd + 1;
  }
  return lines;
}

Ink Opposite(Ink ink) {
  switch (ink) {
    case Ink::Black:
      return Ink::White;
    case Ink::White:
      return Ink::Black;
    case Ink::Xor:
      return Ink::Xor;  // inverted twice: the characters show what lay under the box
  }
  return ink;
}

}  // namespace

bool LayOutText(const TextItem& item, TextLayout& layout, std::string& problem) {
  FontSize size;
  if (!SizeOf(item, size, problem)) return false;
  layout = {};
  layout.face = size.face;
  layout.scaleX = size.scaleX;
  layout.scaleY = size.scaleY;
  layout.lineHeight = size.lineHeight;

  std::u32string chars = Characters(item.text, kMaxTextBytes, layout.cut);
  const bool upper =
      std::holds_alternative<CellFont>(item.font) && std::get<CellFont>(item.font).upperCaseOnly;
  std::vector<int> glyphs(chars.size());
  std::vector<float> advances(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (upper) chars[i] = UpperCase(chars[i]);
    glyphs[i] = GlyphOf(size.face, chars[i]);
    advances[i] =
        size.cellAdvance > 0 ? size.cellAdvance : AdvanceOf(size.face, glyphs[i]) * size.scaleX;
  }
  layout.glyphs.reserve(chars.size());

  if (!item.block) {
    float pen = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      layout.glyphs.push_back({glyphs[i], std::lround(pen), size.baseline});
      pen += advances[i];
    }
    layout.width = static_cast<std::int64_t>(std::ceil(pen));
    layout.height = size.lineHeight;
    layout.baseline = size.baseline;
    return true;
  }

  const TextBlock& block = *item.block;
  const int maxLines =
      static_cast<int>(std::clamp<std::int64_t>(block.maxLines, 1, kMaxBlockLines));
  const std::int64_t step =
      std::clamp<std::int64_t>(size.lineHeight + block.lineSpacing, 0, kMaxLengthDots);
  const std::int64_t hanging = std::clamp<std::int64_t>(block.hangingIndent, 0, kMaxWidthDots);
  float natural = 0;
  for (float a : advances) natural += a;
  const float width = block.width > 0 ? static_cast<float>(std::min(block.width, kMaxWidthDots))
                                      : natural + static_cast<float>(hanging);
  const std::vector<Line> lines = Wrap(chars, advances, width, hanging);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const Line& line = lines[n];
    // Lines past the block's last print over it, as the printer does.
    const std::int64_t row = std::min<std::int64_t>(static_cast<std::int64_t>(n), maxLines - 1);
    const float available = width - static_cast<float>(line.indent);
    float x = static_cast<float>(line.indent);
    float extraPerSpace = 0;
    switch (block.justify) {
      case TextBlock::Justify::Left:
        break;
      case TextBlock::Justify::Center:
        x += (available - line.width) / 2;
        break;
      case TextBlock::Justify::Right:
        x += available - line.width;
        break;
      case TextBlock::Justify::Justified: {
        const auto spaces = std::count(chars.begin() + static_cast<std::ptrdiff_t>(line.begin),
                                       chars.begin() + static_cast<std::ptrdiff_t>(line.end), U' ');
        if (!line.lastOfParagraph && spaces > 0 && available > line.width) {
          extraPerSpace = (available - line.width) / static_cast<float>(spaces);
        }
        break;
      }
    }
    for (std::size_t i = line.begin; i < line.end; ++i) {
      layout.glyphs.push_back({glyphs[i], std::lround(x), row * step + size.baseline});
      x += advances[i] + (chars[i] == U' ' ? extraPerSpace : 0);
    }
  }
  layout.width = static_cast<std::int64_t>(std::ceil(width));
  layout.height = size.lineHeight + (maxLines - 1) * step;
  // ZPL: a typeset origin names the baseline of the block's last possible line.
  layout.baseline = (maxLines - 1) * step + size.baseline;
  return true;
}

void DrawText(const TextItem& item, const TextLayout& layout, const ItemTransform& transform,
              Ink ink, Canvas& canvas) {
  const ItemPainter painter(canvas, transform, ink);
  Ink glyphInk = ink;
  if (item.reverse) {
    painter.Fill({0, 0, layout.width, layout.height});
    glyphInk = Opposite(ink);
  }
  const Rect visible = painter.Visible();
  if (visible.Empty()) return;

  // The glyphs that can show, and the rectangle their dots cover; a glyph is rasterised only
  // when a generous box around its pen position (an em across, one and a half up) can show.
  const FaceMetrics& metrics = MetricsOf(layout.face);
  const auto emX = static_cast<std::int64_t>(std::ceil(metrics.unitsPerEm * layout.scaleX)) + 1;
  const auto emY = static_cast<std::int64_t>(std::ceil(metrics.unitsPerEm * layout.scaleY)) + 1;
  std::vector<std::pair<const PlacedGlyph*, std::shared_ptr<const GlyphDots>>> shown;
  Rect covered{0, 0, 0, 0};
  for (const PlacedGlyph& g : layout.glyphs) {
    const Rect around{g.x - emX, g.baseline - emY - emY / 2, g.x + 2 * emX, g.baseline + emY};
    if (around.Intersect(visible).Empty()) continue;
    auto dots = RasteriseGlyph(layout.face, g.glyph, layout.scaleX, layout.scaleY);
    if (dots->dots.empty()) continue;
    if (!canvas.Spend(static_cast<std::int64_t>(dots->dots.size()))) return;
    const Rect r{g.x + dots->left, g.baseline + dots->top, g.x + dots->left + dots->width,
                 g.baseline + dots->top + dots->height};
    if (shown.empty()) {
      covered = r;
    } else {
      covered = {std::min(covered.x0, r.x0), std::min(covered.y0, r.y0), std::max(covered.x1, r.x1),
                 std::max(covered.y1, r.y1)};
    }
    shown.emplace_back(&g, std::move(dots));
  }
  const Rect area = covered.Intersect(visible);
  if (shown.empty() || area.Empty()) return;

  // Overlapping glyphs make one mask, so an inverting ink inverts each dot once.
  const auto areaWidth = static_cast<std::size_t>(area.x1 - area.x0);
  const auto areaHeight = static_cast<std::size_t>(area.y1 - area.y0);
  if (!canvas.Spend(static_cast<std::int64_t>(areaWidth * areaHeight))) return;
  std::vector<std::uint8_t> mask(areaWidth * areaHeight, 0);
  for (const auto& [g, dots] : shown) {
    const Rect r = Rect{g->x + dots->left, g->baseline + dots->top, g->x + dots->left + dots->width,
                        g->baseline + dots->top + dots->height}
                       .Intersect(area);
    for (std::int64_t y = r.y0; y < r.y1; ++y) {
      const std::uint8_t* from = dots->dots.data() +
                                 static_cast<std::size_t>(y - (g->baseline + dots->top)) *
                                     static_cast<std::size_t>(dots->width) +
                                 static_cast<std::size_t>(r.x0 - (g->x + dots->left));
      std::uint8_t* to = mask.data() + static_cast<std::size_t>(y - area.y0) * areaWidth +
                         static_cast<std::size_t>(r.x0 - area.x0);
      for (std::int64_t x = r.x0; x < r.x1; ++x) *to++ |= *from++;
    }
  }
  const ItemPainter glyphPainter = painter.WithInk(glyphInk);
  for (std::size_t row = 0; row < areaHeight; ++row) {
    const auto y = area.y0 + static_cast<std::int64_t>(row);
    glyphPainter.FillRow(mask.data() + row * areaWidth, static_cast<std::int64_t>(areaWidth),
                         area.x0, y, y + 1);
  }
}

}  // namespace kalvero::render

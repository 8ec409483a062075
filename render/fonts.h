// The open fonts the renderer draws text with, embedded at build time from Debian's font
// packages, and their glyphs rasterised to the printer's dots. The printers' own bitmap fonts are
// not ours to copy: a cell font is drawn with DejaVu Sans Mono fitted into the cell, so sizes and
// places match the printer while the shapes differ.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kalvero::render {

enum class Face {
  Mono,           // the printers' fixed-cell fonts
  CondensedBold,  // the scalable fonts (ZPL font 0 is a bold condensed face)
};

struct FaceMetrics {
  float unitsPerEm = 0;
  float ascent = 0;   // font units above the baseline (positive)
  float descent = 0;  // font units below the baseline (positive)
};

// A glyph thresholded to whole dots: 1 black, 0 white. `left` and `top` place the bitmap's
// top-left corner relative to the pen on the baseline (top is negative above the baseline).
struct GlyphDots {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  std::vector<std::uint8_t> dots;
};

const FaceMetrics& MetricsOf(Face face);
// The face's glyph for a character; its own "missing character" glyph when it has none.
int GlyphOf(Face face, char32_t character);
// The pen's advance after the glyph, in font units.
float AdvanceOf(Face face, int glyph);
// The glyph at scales (dots per font unit) across and down. Shared by every caller and thread:
// labels repeat their characters, and rasterising them is the costly part of drawing text.
std::shared_ptr<const GlyphDots> RasteriseGlyph(Face face, int glyph, float scaleX, float scaleY);

}  // namespace kalvero::render

#include "render/fonts.h"

#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

// stb_truetype is a single header; its functions are compiled here, once, and kept private to
// this file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace kalvero::render {

// The font files' bytes (generated from Debian's font packages by render/embed_file.cmake).
extern const std::uint8_t kDejaVuSansMono[];
extern const std::size_t kDejaVuSansMonoSize;
extern const std::uint8_t kDejaVuSansCondensedBold[];
extern const std::size_t kDejaVuSansCondensedBoldSize;

namespace {

// The glyphs kept between labels. A label's text uses a few dozen glyphs at a few sizes; a job
// that asks for many huge ones empties the cache rather than growing it.
constexpr std::size_t kGlyphCacheBytes = 32u * 1024 * 1024;
// Coverage from this much up (of 255) prints a dot: the printer's dots are either there or not.
constexpr unsigned char kInkThreshold = 128;

struct LoadedFace {
  stbtt_fontinfo info{};
  FaceMetrics metrics;
};

LoadedFace Load(const std::uint8_t* bytes) {
  LoadedFace face;
  if (!stbtt_InitFont(&face.info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0))) {
    throw std::logic_error("embedded font unreadable");
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &lineGap);
  face.metrics.unitsPerEm = 1.0f / stbtt_ScaleForMappingEmToPixels(&face.info, 1.0f);
  face.metrics.ascent = static_cast<float>(ascent);
  face.metrics.descent = static_cast<float>(-descent);
  return face;
}

const LoadedFace& Loaded(Face face) {
  static const LoadedFace mono = Load(kDejaVuSansMono);
  static const LoadedFace condensedBold = Load(kDejaVuSansCondensedBold);
  return face == Face::Mono ? mono : condensedBold;
}

struct GlyphKey {
  Face face;
  int glyph;
  float scaleX;
  float scaleY;
  bool operator==(const GlyphKey&) const = default;
};

struct GlyphKeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::uint32_t x = 0, y = 0;
    std::memcpy(&x, &k.scaleX, sizeof x);
    std::memcpy(&y, &k.scaleY, sizeof y);
    std::size_t h = static_cast<std::size_t>(k.glyph) * 31 + static_cast<std::size_t>(k.face);
    h = h * 1000003u ^ x;
    return h * 1000003u ^ y;
  }
};

class GlyphCache {
 public:
  std::shared_ptr<const GlyphDots> Find(const GlyphKey& key) {
    std::lock_guard lock(mutex_);
    const auto found = glyphs_.find(key);
    return found == glyphs_.end() ? nullptr : found->second;
  }

  void Keep(const GlyphKey& key, std::shared_ptr<const GlyphDots> glyph) {
    std::lock_guard lock(mutex_);
    const std::size_t bytes = glyph->dots.size() + sizeof(GlyphDots);
    if (bytes_ + bytes > kGlyphCacheBytes) {
      glyphs_.clear();
      bytes_ = 0;
    }
    if (glyphs_.emplace(key, std::move(glyph)).second) bytes_ += bytes;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<GlyphKey, std::shared_ptr<const GlyphDots>, GlyphKeyHash> glyphs_;
  std::size_t bytes_ = 0;
};

GlyphCache& Cache() {
  static GlyphCache cache;
  return cache;
}

}  // namespace

const FaceMetrics& MetricsOf(Face face) {
  return Loaded(face).metrics;
}

int GlyphOf(Face face, char32_t character) {
  return stbtt_FindGlyphIndex(&Loaded(face).info, static_cast<int>(character));
}

float AdvanceOf(Face face, int glyph) {
  int advance = 0, leftBearing = 0;
  stbtt_GetGlyphHMetrics(&Loaded(face).info, glyph, &advance, &leftBearing);
  return static_cast<float>(advance);
}

std::shared_ptr<const GlyphDots> RasteriseGlyph(Face face, int glyph, float scaleX, float scaleY) {
  const GlyphKey key{face, glyph, scaleX, scaleY};
  if (auto kept = Cache().Find(key)) return kept;

  const stbtt_fontinfo& info = Loaded(face).info;
  auto dots = std::make_shared<GlyphDots>();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&info, glyph, scaleX, scaleY, &x0, &y0, &x1, &y1);
  if (x1 > x0 && y1 > y0) {
    dots->width = x1 - x0;
    dots->height = y1 - y0;
    dots->left = x0;
    dots->top = y0;
    dots->dots.resize(static_cast<std::size_t>(dots->width) * dots->height);
    stbtt_MakeGlyphBitmap(&info, dots->dots.data(), dots->width, dots->height, dots->width, scaleX,
                          scaleY, glyph);
    for (auto& d : dots->dots) d = d >= kInkThreshold ? 1 : 0;
  }
  Cache().Keep(key, dots);
  return dots;
}

}  // namespace kalvero::render

#include "render/raster.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "render/barcode.h"
#include "render/canvas.h"
#include "render/interpreters.h"
#include "render/text.h"

namespace kalvero::render {
namespace {

// Items whose tops lie within this many dots of a line's first read as one line of the label.
constexpr std::int64_t kReadingLineTolerance = 8;
// A label with nothing drawn and no length of its own is shown an inch long.
constexpr int kEmptyLabelLengthDots = kDotsPerInch;
// A graphic's magnification beyond this only makes every dot larger than the picture.
constexpr int kMaxMagnification = 100;

// The problems of drawing, as the preview reports them. The numbers are the bounds of
// label_model.h and interpreters.h, checked below.
constexpr std::string_view kTextCut = "texto de mais de 4096 caracteres cortado";
constexpr std::string_view kTooManyBarcodes =
    "códigos de barras demais na etiqueta: os últimos não foram desenhados";
constexpr std::string_view kGraphicShort =
    "imagem com menos dados do que o tamanho que declara: desenhada até onde os dados vão";
constexpr std::string_view kTooManyItems =
    "etiqueta com mais de 20000 elementos: os demais não foram desenhados";
constexpr std::string_view kTooWide =
    "etiqueta mais larga que 1726 pontos: a imagem foi cortada nessa largura";
constexpr std::string_view kTooLong =
    "etiqueta mais longa que 30 polegadas: a imagem foi cortada nesse comprimento";
constexpr std::string_view kOutside =
    "parte do desenho fica fora da etiqueta e não aparece na imagem";
constexpr std::string_view kBudgetSpent =
    "desenho grande demais: a imagem parou antes do fim da etiqueta";
static_assert(kMaxTextBytes == 4096 && kMaxItemsPerLabel == 20'000 && kMaxWidthDots == 1726 &&
              kMaxLengthDots == 30 * kDotsPerInch);

Ink Effective(Ink ink, const LabelFormat& format) {
  // ZPL's label-wide reverse draws every field as an inverting one.
  return format.reverseAll && ink == Ink::Black ? Ink::Xor : ink;
}

// One item, measured before the picture's size is known.
struct Prepared {
  const Item* item = nullptr;
  std::optional<ItemTransform> transform;  // none for a line (it names picture points)
  Rect box;
  TextLayout text;
  EncodedBarcode barcode;
  bool drawable = false;
};

// A line's dots: along its longer axis, each column (or row) of the picture gets `thickness`
// dots starting where the line's centre crosses it, so a horizontal line from (x1, y) to
// (x2, y) is the box [x1, x2) × [y, y + thickness).
struct LineSweep {
  bool alongX = true;
  std::int64_t from = 0;  // the swept axis, half-open
  std::int64_t to = 0;
  double start = 0;  // the other axis at the sweep's position `origin`
  double slope = 0;
  std::int64_t origin = 0;
  std::int64_t thickness = 1;

  std::int64_t Across(std::int64_t along) const {
    return static_cast<std::int64_t>(
        std::floor(start + slope * (static_cast<double>(along - origin) + 0.5)));
  }
};

LineSweep SweepOf(const LineItem& line) {
  LineSweep s;
  const std::int64_t dx = static_cast<std::int64_t>(line.x2) - line.x1;
  const std::int64_t dy = static_cast<std::int64_t>(line.y2) - line.y1;
  s.thickness = std::clamp<std::int64_t>(line.thickness, 1, kMaxLengthDots);
  s.alongX = std::llabs(dx) >= std::llabs(dy);
  if (s.alongX) {
    s.from = std::min(line.x1, line.x2);
    s.to = std::max(line.x1, line.x2);
    s.origin = line.x1;
    s.start = line.y1;
    s.slope = dx == 0 ? 0 : static_cast<double>(dy) / static_cast<double>(dx);
  } else {
    s.from = std::min(line.y1, line.y2);
    s.to = std::max(line.y1, line.y2);
    s.origin = line.y1;
    s.start = line.x1;
    s.slope = static_cast<double>(dx) / static_cast<double>(dy);
  }
  return s;
}

Rect LineBox(const LineItem& line) {
  const LineSweep s = SweepOf(line);
  if (s.to <= s.from) return {};
  const std::int64_t a = s.Across(s.from), b = s.Across(s.to - 1);
  const std::int64_t low = std::min(a, b), high = std::max(a, b) + s.thickness;
  return s.alongX ? Rect{s.from, low, s.to, high} : Rect{low, s.from, high, s.to};
}

void DrawLine(const LineItem& line, Ink ink, Canvas& canvas) {
  const LineSweep s = SweepOf(line);
  const std::int64_t limit = s.alongX ? canvas.Width() : canvas.Height();
  for (std::int64_t at = std::max<std::int64_t>(s.from, 0); at < std::min(s.to, limit); ++at) {
    const std::int64_t across = s.Across(at);
    canvas.Fill(s.alongX ? Rect{at, across, at + 1, across + s.thickness}
                         : Rect{across, at, across + s.thickness, at + 1},
                ink);
  }
}

// Where a rounded corner of radius r leaves the row at `row` (from the top or bottom edge of a
// shape of `height` rows) indented.
std::int64_t CornerInset(double radius, std::int64_t row, std::int64_t height) {
  if (radius <= 0) return 0;
  const double centre = static_cast<double>(row) + 0.5;
  const double fromEdge = std::min(centre, static_cast<double>(height) - centre);
  if (fromEdge >= radius) return 0;
  const double dy = radius - fromEdge;
  return std::llround(radius - std::sqrt(std::max(0.0, radius * radius - dy * dy)));
}

// The shape's rows as spans: an outer span less an inner one (empty where the outline is solid).
template <typename Spans>
void FillRows(const ItemPainter& painter, std::int64_t height, Spans spans) {
  const Rect visible = painter.Visible();
  for (std::int64_t row = std::max<std::int64_t>(0, visible.y0); row < std::min(height, visible.y1);
       ++row) {
    std::int64_t o0 = 0, o1 = 0, i0 = 0, i1 = 0;
    spans(row, o0, o1, i0, i1);
    if (i1 <= i0) {
      painter.Fill({o0, row, o1, row + 1});
    } else {
      painter.Fill({o0, row, std::min(i0, o1), row + 1});
      painter.Fill({std::max(i1, o0), row, o1, row + 1});
    }
  }
}

void DrawBox(const BoxItem& box, const ItemTransform& transform, Ink ink, Canvas& canvas) {
  const std::int64_t w = box.width, h = box.height;
  if (w <= 0 || h <= 0) return;
  const ItemPainter painter(canvas, transform, ink);
  const std::int64_t t = std::clamp<std::int64_t>(box.thickness, 1, std::min(w, h));
  const std::int64_t rounding = std::clamp<std::int64_t>(box.rounding, 0, 8);
  if (rounding == 0) {
    // Four rectangles that do not overlap, so an inverting ink inverts each dot once.
    if (2 * t >= w || 2 * t >= h) {
      painter.Fill({0, 0, w, h});
      return;
    }
    painter.Fill({0, 0, w, t});
    painter.Fill({0, h - t, w, h});
    painter.Fill({0, t, t, h - t});
    painter.Fill({w - t, t, w, h - t});
    return;
  }
  // ZPL: the corner's radius is rounding/8 of half the shorter side.
  const double radius =
      static_cast<double>(rounding) / 8.0 * static_cast<double>(std::min(w, h)) / 2.0;
  const double innerRadius = std::max(0.0, radius - static_cast<double>(t));
  FillRows(painter, h,
           [&](std::int64_t row, std::int64_t& o0, std::int64_t& o1, std::int64_t& i0,
               std::int64_t& i1) {
             const std::int64_t inset = CornerInset(radius, row, h);
             o0 = inset;
             o1 = w - inset;
             i0 = i1 = 0;
             if (row >= t && row < h - t && 2 * t < w) {
               const std::int64_t innerInset = CornerInset(innerRadius, row - t, h - 2 * t);
               i0 = t + innerInset;
               i1 = w - t - innerInset;
             }
           });
}

void DrawEllipse(const EllipseItem& ellipse, const ItemTransform& transform, Ink ink,
                 Canvas& canvas) {
  const std::int64_t w = ellipse.width, h = ellipse.height;
  if (w <= 0 || h <= 0) return;
  const ItemPainter painter(canvas, transform, ink);
  const double t =
      static_cast<double>(std::clamp<std::int64_t>(ellipse.thickness, 1, std::min(w, h)));
  const double a = static_cast<double>(w) / 2, b = static_cast<double>(h) / 2;
  const double ai = a - t, bi = b - t;
  const auto half = [](double radiusX, double radiusY, double y) {
    const double q = 1.0 - (y * y) / (radiusY * radiusY);
    return q <= 0 ? -1.0 : radiusX * std::sqrt(q);
  };
  FillRows(painter, h,
           [&](std::int64_t row, std::int64_t& o0, std::int64_t& o1, std::int64_t& i0,
               std::int64_t& i1) {
             const double y = static_cast<double>(row) + 0.5 - b;
             const double outer = half(a, b, y);
             o0 = o1 = i0 = i1 = 0;
             if (outer < 0) return;
             o0 = std::llround(a - outer);
             o1 = std::llround(a + outer);
             if (ai > 0 && bi > 0) {
               const double inner = half(ai, bi, y);
               if (inner >= 0) {
                 i0 = std::llround(a - inner);
                 i1 = std::llround(a + inner);
               }
             }
           });
}

void DrawBitmap(const BitmapItem& bitmap, const ItemTransform& transform, Ink ink, Canvas& canvas) {
  const std::int64_t mx = std::clamp<std::int64_t>(bitmap.magnifyX, 1, kMaxMagnification);
  const std::int64_t my = std::clamp<std::int64_t>(bitmap.magnifyY, 1, kMaxMagnification);
  if (bitmap.width <= 0 || bitmap.height <= 0) return;
  const std::int64_t stride = (static_cast<std::int64_t>(bitmap.width) + 7) / 8;
  // Rows the data holds: a graphic whose size field promises more is drawn as far as it goes.
  const std::int64_t rows =
      std::min<std::int64_t>(bitmap.height, static_cast<std::int64_t>(bitmap.bits.size()) / stride);
  const ItemPainter painter(canvas, transform, ink);
  const Rect visible = painter.Visible();
  const std::int64_t c0 = std::max<std::int64_t>(0, visible.x0 / mx);
  const std::int64_t c1 = std::min<std::int64_t>(bitmap.width, (visible.x1 + mx - 1) / mx);
  const std::int64_t r0 = std::max<std::int64_t>(0, visible.y0 / my);
  const std::int64_t r1 = std::min(rows, (visible.y1 + my - 1) / my);
  if (c1 <= c0 || r1 <= r0) return;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(c1 - c0));
  for (std::int64_t r = r0; r < r1; ++r) {
    const std::uint8_t* bits = bitmap.bits.data() + r * stride;
    for (std::int64_t c = c0; c < c1; ++c) {
      mask[static_cast<std::size_t>(c - c0)] = (bits[c >> 3] >> (7 - (c & 7))) & 1;
    }
    painter.FillRow(mask.data(), c1 - c0, c0 * mx, r * my, (r + 1) * my, mx);
  }
}

// Reading order: top to bottom; items whose tops are within a few dots form a line, read left
// to right.
void SortForReading(std::vector<FoundContent>& contents) {
  std::stable_sort(contents.begin(), contents.end(),
                   [](const FoundContent& a, const FoundContent& b) {
                     return a.y != b.y ? a.y < b.y : a.x < b.x;
                   });
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = start + 1;
    while (end < contents.size() && contents[end].y - contents[start].y <= kReadingLineTolerance) {
      ++end;
    }
    std::stable_sort(contents.begin() + static_cast<std::ptrdiff_t>(start),
                     contents.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const FoundContent& a, const FoundContent& b) { return a.x < b.x; });
    start = end;
  }
}

Prepared Prepare(const Item& item, RenderBudget& budget, std::vector<std::string>& problems) {
  Prepared p;
  p.item = &item;
  std::string problem;
  if (const auto* text = std::get_if<TextItem>(&item)) {
    p.drawable = LayOutText(*text, p.text, problem);
    if (p.drawable) {
      p.transform.emplace(text->at, p.text.width, p.text.height, p.text.baseline);
      if (p.text.cut) {
        AddProblem(problems, std::string(kTextCut));
      }
    }
  } else if (const auto* barcode = std::get_if<BarcodeItem>(&item)) {
    const auto bytes = static_cast<std::int64_t>(barcode->data.size());
    if (bytes > budget.barcodeBytes) {
      problem = kTooManyBarcodes;
    } else {
      budget.barcodeBytes -= bytes;
      p.drawable = EncodeBarcode(*barcode, p.barcode, problem);
    }
    if (p.drawable) {
      // Both bottom anchors name the bars' bottom; a human-readable line below hangs beneath.
      Placement at = barcode->at;
      if (at.anchor == Anchor::ContentBottomLeft) at.anchor = Anchor::BaselineLeft;
      p.transform.emplace(at, p.barcode.width, p.barcode.height, p.barcode.barsBottom);
    }
  } else if (const auto* line = std::get_if<LineItem>(&item)) {
    p.box = LineBox(*line);
    p.drawable = !p.box.Empty();
    return p;
  } else if (const auto* box = std::get_if<BoxItem>(&item)) {
    p.drawable = box->width > 0 && box->height > 0;
    p.transform.emplace(box->at, box->width, box->height, box->height);
  } else if (const auto* ellipse = std::get_if<EllipseItem>(&item)) {
    p.drawable = ellipse->width > 0 && ellipse->height > 0;
    p.transform.emplace(ellipse->at, ellipse->width, ellipse->height, ellipse->height);
  } else if (const auto* bitmap = std::get_if<BitmapItem>(&item)) {
    const std::int64_t w = static_cast<std::int64_t>(std::max(bitmap->width, 0)) *
                           std::clamp<std::int64_t>(bitmap->magnifyX, 1, kMaxMagnification);
    const std::int64_t h = static_cast<std::int64_t>(std::max(bitmap->height, 0)) *
                           std::clamp<std::int64_t>(bitmap->magnifyY, 1, kMaxMagnification);
    p.drawable = w > 0 && h > 0;
    p.transform.emplace(bitmap->at, w, h, h);
    const std::int64_t stride = (static_cast<std::int64_t>(bitmap->width) + 7) / 8;
    if (p.drawable && static_cast<std::int64_t>(bitmap->bits.size()) / stride < bitmap->height) {
      AddProblem(problems, std::string(kGraphicShort));
    }
  }
  if (!problem.empty()) AddProblem(problems, problem);
  if (p.drawable && p.transform) p.box = p.transform->Box();
  return p;
}

}  // namespace

void AddProblem(std::vector<std::string>& problems, std::string problem) {
  if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
    problems.push_back(std::move(problem));
  }
}

LabelPicture RenderLabel(const LabelFormat& format, RenderBudget& budget,
                         std::vector<std::string>& problems) {
  LabelPicture picture;
  picture.copies = std::max(format.copies, 0);
  picture.sizeFromJob = format.length > 0;

  std::size_t count = format.items.size();
  if (count > kMaxItemsPerLabel) {
    count = kMaxItemsPerLabel;
    AddProblem(problems, std::string(kTooManyItems));
  }
  std::vector<Prepared> prepared;
  prepared.reserve(count);
  std::int64_t bottom = 0;
  for (std::size_t i = 0; i < count; ++i) {
    prepared.push_back(Prepare(format.items[i], budget, problems));
    if (prepared.back().drawable) bottom = std::max(bottom, prepared.back().box.y1);
  }

  std::int64_t width = format.width > 0 ? format.width : kDefaultWidthDots;
  std::int64_t height = format.length > 0 ? format.length : bottom;
  if (height <= 0) height = kEmptyLabelLengthDots;
  if (width > kMaxWidthDots) {
    width = kMaxWidthDots;
    picture.clipped = true;
    AddProblem(problems, std::string(kTooWide));
  }
  if (height > kMaxLengthDots) {
    height = kMaxLengthDots;
    picture.clipped = true;
    AddProblem(problems, std::string(kTooLong));
  }
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  const Rect bounds{0, 0, width, height};
  bool outside = false;
  for (const Prepared& p : prepared) {
    if (p.drawable && !p.box.Empty() && p.box.Intersect(bounds) != p.box) outside = true;
  }
  if (outside) {
    picture.clipped = true;
    AddProblem(problems, std::string(kOutside));
  }

  Canvas canvas(picture.width, picture.height, budget.dots);
  std::vector<Rect> boxes;
  for (const Prepared& p : prepared) {
    if (!p.drawable) continue;
    std::visit(
        [&](const auto& item) {
          using T = std::decay_t<decltype(item)>;
          Ink ink = Ink::Black;  // a barcode has no ink of its own
          if constexpr (requires { item.ink; }) ink = item.ink;
          ink = Effective(ink, format);
          if constexpr (std::is_same_v<T, LineItem>) {
            DrawLine(item, ink, canvas);
          } else if constexpr (std::is_same_v<T, BoxItem>) {
            DrawBox(item, *p.transform, ink, canvas);
          } else if constexpr (std::is_same_v<T, EllipseItem>) {
            DrawEllipse(item, *p.transform, ink, canvas);
          } else if constexpr (std::is_same_v<T, BitmapItem>) {
            DrawBitmap(item, *p.transform, ink, canvas);
          } else if constexpr (std::is_same_v<T, TextItem>) {
            DrawText(item, p.text, *p.transform, ink, canvas);
          } else if constexpr (std::is_same_v<T, BarcodeItem>) {
            DrawBarcode(p.barcode, *p.transform, ink, canvas);
          }
        },
        *p.item);

    const Rect shown = p.box.Intersect(bounds);
    if (shown.Empty()) continue;
    if (const auto* text = std::get_if<TextItem>(p.item); text && !text->text.empty()) {
      picture.contents.push_back({FoundContent::Kind::Text, text->text, Symbology::Code128, 0, 0});
      boxes.push_back(shown);
    } else if (const auto* barcode = std::get_if<BarcodeItem>(p.item)) {
      picture.contents.push_back(
          {FoundContent::Kind::Barcode, barcode->data, barcode->symbology, 0, 0});
      boxes.push_back(shown);
    }
  }
  if (canvas.Exhausted()) {
    AddProblem(problems, std::string(kBudgetSpent));
  }

  picture.pixels = std::move(canvas.Pixels());
  if (format.upsideDown) {
    // Half a turn of the whole label: the dots in reverse order.
    std::reverse(picture.pixels.begin(), picture.pixels.end());
    for (Rect& r : boxes) r = {width - r.x1, height - r.y1, width - r.x0, height - r.y0};
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    picture.contents[i].x = static_cast<int>(boxes[i].x0);
    picture.contents[i].y = static_cast<int>(boxes[i].y0);
  }
  SortForReading(picture.contents);
  return picture;
}

}  // namespace kalvero::render

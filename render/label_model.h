// What a label job asks the printer to draw, in the printer's own dots, independent of the
// language it was written in. The interpreters (ZPL, PPLB, PPLA) read a job into this model;
// the raster core draws it into a picture. Neither side knows the other's details: an
// interpreter never measures a glyph or encodes a barcode, the raster core never reads a
// command.
//
// Coordinates: dots at the printer's resolution (203 dpi), x to the right and y downwards from
// the top-left corner of the label as it comes out of the printer. An interpreter whose language
// counts from another corner (PPLA: bottom-left) converts before it adds an item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kalvero::render {

inline constexpr int kDotsPerInch = 203;
// The printer's width where the job does not say: 4.25 in at 203 dpi.
inline constexpr int kDefaultWidthDots = 863;
// The longest label the picture holds (30 in, the longest the languages address); a label that
// asks for more is clipped there and the clip is reported.
inline constexpr int kMaxLengthDots = 30 * kDotsPerInch;
// The widest label the picture holds (the languages address up to about 4.3 in on this printer;
// a job that asks for more is clipped and told).
inline constexpr int kMaxWidthDots = 2 * kDefaultWidthDots;

enum class Language { Ppla, Pplb, Zpl, NotALabel };

// Clockwise, as the printed item is seen on the label.
enum class Rotation { R0, R90, R180, R270 };

// How an item's pixels combine with what is already drawn.
enum class Ink {
  Black,  // draws black
  White,  // draws white (ZPL ^GB with colour W, PPLB LW)
  Xor,    // inverts what it covers (PPLB LE, ZPL ^FR, PPLA attribute 1)
};

// Which point of the item `at` names; the item is rotated about that point, except for
// RotatedBoxTopLeft where the rotated item is moved so that its bounding box starts at `at`.
enum class Anchor {
  ContentTopLeft,     // top-left of the unrotated item (PPLB)
  ContentBottomLeft,  // bottom-left of the unrotated item (PPLA; ZPL ^FT for codes and graphics)
  BaselineLeft,       // left end of the text's baseline (ZPL ^FT for text)
  RotatedBoxTopLeft,  // top-left of the item's box once rotated (ZPL ^FO)
};

struct Placement {
  int x = 0;
  int y = 0;
  Anchor anchor = Anchor::ContentTopLeft;
  Rotation rotation = Rotation::R0;
};

// A printer font as a cell: the raster core draws each character with an open font fitted into
// its cell (the printer's own bitmap shapes are not ours to copy; sizes and places match).
struct CellFont {
  int cellWidth = 0;   // dots per character, the gap between characters included
  int cellHeight = 0;  // dots per line
  int baseline = 0;    // dots from the cell's top to the baseline; 0: 3/4 of the height
  bool upperCaseOnly = false;
};

// A scalable font (ZPL ^A0, PPLA font 9 / scalable): proportional, sized in dots.
struct ScalableFont {
  int height = 0;              // character height in dots
  int width = 0;               // character width in dots; 0: in proportion to the height
  bool condensedBold = false;  // ZPL font 0 (a bold condensed face)
};

// ZPL ^FB: a block the text wraps in.
struct TextBlock {
  int width = 0;  // dots
  int maxLines = 1;
  int lineSpacing = 0;  // extra dots between lines
  enum class Justify { Left, Center, Right, Justified } justify = Justify::Left;
  int hangingIndent = 0;
};

struct TextItem {
  Placement at;
  std::string text;  // UTF-8, already decoded from the job's code page
  std::variant<CellFont, ScalableFont> font;
  int widthMultiplier = 1;  // a CellFont's cell is multiplied by these
  int heightMultiplier = 1;
  bool reverse = false;  // white on a black box the size of the text (PPLB R, PPLA attribute 5)
  Ink ink = Ink::Black;
  std::optional<TextBlock> block;
};

enum class Symbology {
  Code39,
  Code39WithCheck,
  Code93,
  Code128,  // automatic subsets
  Code128A,
  Code128B,
  Code128C,
  Gs1_128,  // UCC/EAN-128
  Ean13,
  Ean8,
  UpcA,
  UpcE,
  Interleaved2of5,
  Interleaved2of5WithCheck,
  Itf14,
  Codabar,
  Qr,
  DataMatrix,
  Pdf417,
  MaxiCode,
};

struct BarcodeItem {
  Placement at;
  Symbology symbology = Symbology::Code128;
  // The data as the symbology encodes it (bytes; the interpreter has already removed the
  // language's own framing, such as ZPL's QR "MA," prefix or Code 128 invocation codes that
  // the encoder does not take).
  std::string data;
  int module = 2;      // narrow bar or 2D module, dots
  double ratio = 3.0;  // wide to narrow (ratio codes)
  int height = 50;     // bar height in dots (1D; for PDF417 the row height)
  bool humanReadable = false;
  bool humanReadableAbove = false;
  // 2D options; 0 means the encoder chooses.
  int eccLevel = 0;      // QR: 1..4 = L, M, Q, H; PDF417: 0..8; Data Matrix: 200
  int columns = 0;       // PDF417 columns, Data Matrix columns
  int rows = 0;          // PDF417 rows, Data Matrix rows
  int mode = 0;          // MaxiCode mode 2..6
  Ink ink = Ink::Black;  // Xor: a reversed field (ZPL ^FR, ^LRY) over a code
};

struct LineItem {  // a straight line between two points, any angle (PPLB LS)
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int thickness = 1;
  Ink ink = Ink::Black;
};

struct BoxItem {  // an axis-aligned box; thickness >= min(width, height) fills it
  Placement at;
  int width = 0;
  int height = 0;
  int thickness = 1;
  int rounding = 0;  // ZPL 0..8
  Ink ink = Ink::Black;
};

struct EllipseItem {  // ZPL ^GE / ^GC
  Placement at;
  int width = 0;
  int height = 0;
  int thickness = 1;
  Ink ink = Ink::Black;
};

struct BitmapItem {  // a stored or inline graphic
  Placement at;
  int width = 0;   // dots
  int height = 0;  // dots
  // Rows top to bottom, each (width + 7) / 8 bytes, most significant bit first, 1 = black.
  // The interpreter turns the language's own polarity into this one.
  std::vector<std::uint8_t> bits;
  int magnifyX = 1;
  int magnifyY = 1;
  Ink ink = Ink::Black;
};

using Item = std::variant<TextItem, BarcodeItem, LineItem, BoxItem, EllipseItem, BitmapItem>;

// One label format of the job (ZPL ^XA…^XZ, PPLB N…P, PPLA STX L…E).
struct LabelFormat {
  int width = 0;            // dots; 0: the job did not say
  int length = 0;           // dots; 0: the job did not say (the drawing decides)
  int copies = 1;           // ZPL ^PQ, PPLB P, PPLA Q
  bool upsideDown = false;  // PPLB ZB, ZPL ^POI: the whole picture turned 180 degrees
  bool reverseAll = false;  // ZPL ^LRY for the whole format
  std::vector<Item> items;  // in the order the job draws them
};

// What an interpreter read from a job.
struct Interpretation {
  Language language = Language::NotALabel;
  std::vector<LabelFormat> labels;
  // Commands read but not drawn (their names as the job writes them, for example "^MM", "STX f",
  // "GG"), each once, in the order first seen.
  std::vector<std::string> skipped;
  // What went wrong while reading (Portuguese, for the operator): a truncated command, a number
  // out of range, a graphic whose size field lies. Each once.
  std::vector<std::string> problems;
};

}  // namespace kalvero::render

// PPLA, Argox's emulation of Datamax DPL. A job mixes immediate commands (SOH and a letter),
// system commands (STX and a letter, each up to its line end) and label formats (STX L, then
// one record or formatting command a line, up to a line holding E). Records are fixed-width:
// a rotation, a font or barcode letter, two multipliers, a size field, then the row and column
// in 1/100 in (STX n, the default) or 1/10 mm (STX m) measured from home at the label's
// bottom-left corner, then the data. The model counts from the top-left, so each format's items
// are turned over once the format's length is known: the length a STX c or STX M gave, else the
// height the drawing reaches.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "render/code_pages.h"
#include "render/interpreter_support.h"
#include "render/interpreters.h"

namespace kalvero::render {
namespace {

using support::ClampTo;
using support::Findings;
using support::kMaxCoordinate;
using support::LineCursor;
using support::ParseDigits;

constexpr char kSoh = '\x01';
constexpr char kStx = '\x02';

// The bitmap fonts 0-8 at 203 dpi (Datamax's table; Argox's own table was not found, and these
// are what the DPL renderers use). The cell is the character and the gap after it.
struct BitmapFont {
  int height;
  int width;
  int spacing;
  bool upperCaseOnly;
};
constexpr std::array<BitmapFont, 9> kBitmapFonts = {{{7, 5, 1, false},
                                                     {13, 7, 2, false},
                                                     {18, 10, 2, false},
                                                     {27, 14, 2, true},
                                                     {36, 18, 3, true},
                                                     {52, 18, 3, true},
                                                     {64, 32, 4, true},
                                                     {32, 15, 5, false},
                                                     {28, 15, 5, true}}};
// Argox's Courier font ':' is drawn in the cell of font 2.
constexpr std::size_t kCourierStandIn = 2;
// Font 9's "0nn" sizes 001-010 in points (the "Ann" form gives the points themselves).
constexpr std::array<int, 10> kSmoothPoints = {6, 8, 10, 12, 14, 18, 24, 30, 36, 48};
constexpr int kDownloadedFontPoints = 10;
constexpr double kPointsPerInch = 72.0;
// A proportional font's average character width against its height, to estimate how far a
// rotated text reaches.
constexpr double kProportionalWidth = 0.6;

constexpr int kDefaultModule = 2;
constexpr double kDefaultRatio = 3.0;
constexpr int kDefaultBarHeight = 102;  // 0.5 in
constexpr int kDataMatrixDefaultModule = 5;
constexpr int kRecordHeader = 15;
constexpr int kExtendedRecordHeader = 17;  // W and two letters in the barcode field
constexpr std::size_t kByteCountDigits = 4;
constexpr std::size_t kMaxImages = 64;
constexpr std::size_t kMaxImageNameBytes = 16;

constexpr std::string_view kStray = "texto fora de um formato (STX L … E) ignorado";
constexpr std::string_view kNoEnd = "formato sem E: a impressora não imprime esta etiqueta";
constexpr std::string_view kShortRecord = "registro incompleto ignorado";
constexpr std::string_view kBadPosition = "registro com linha ou coluna inválida ignorado";
constexpr std::string_view kBadRotation = "registro com rotação fora de 1 a 4 ignorado";
constexpr std::string_view kUnknownLine = "linha de formato desconhecida ignorada";
constexpr std::string_view kPastLength =
    "o desenho passa do comprimento da etiqueta dado pelo trabalho";
constexpr std::string_view kCountPastJob =
    "contagem de bytes passa do fim do trabalho; os dados foram cortados";
constexpr std::string_view kQrOneTerminator =
    "QR Code W1d com um só fim de linha: na impressora a linha seguinte faria parte dos dados";
constexpr std::string_view kDataMatrixOldEcc =
    "Data Matrix ECC 000-140 desenhado como ECC 200 (o único da impressora)";
constexpr std::string_view kImageUnknown = "registro Y com imagem que o trabalho não carregou";
constexpr std::string_view kImageBad = "imagem com dados inválidos ignorada";
constexpr std::string_view kImageTooLarge = "imagem maior que o limite; foi cortada";
constexpr std::string_view kImageFormat =
    "imagem em formato não lido; seus dados foram pulados até o próximo comando STX";
constexpr std::string_view kTooManyImages = "imagens demais no trabalho; as demais foram ignoradas";
constexpr std::string_view kBitmapBudget =
    "imagens demais neste trabalho para o limite; as demais foram ignoradas";
constexpr std::string_view kImageNoEnd = "imagem sem FFFF no fim";

enum class Units { Inch, Metric };
enum class Attribute { Xor, Transparent, Opaque, Inverse };

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // the model's layout: rows top to bottom, 1 = black
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}

// A multiplier field: 1-9, then A-Z for 10-35 and a-z for 36-61; 0 where a barcode takes its
// default. Anything else: nullopt.
std::optional<int> MultiplierOf(char c) {
  if (IsDigit(c)) return c - '0';
  if (IsUpper(c)) return c - 'A' + 10;
  if (IsLower(c)) return c - 'a' + 36;
  return std::nullopt;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> HexDecode(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]);
    const int low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

int PointsToDots(double points) {
  return static_cast<int>(std::lround(points * kDotsPerInch / kPointsPerInch));
}

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

struct Symbol {
  char id;  // the lower-case letter
  Symbology symbology;
};
// The barcode letters the model draws (Datamax's table; Argox lists the same symbologies).
constexpr std::array<Symbol, 11> kSymbols = {{{'a', Symbology::Code39},
                                              {'b', Symbology::UpcA},
                                              {'c', Symbology::UpcE},
                                              {'d', Symbology::Interleaved2of5},
                                              {'e', Symbology::Code128B},
                                              {'f', Symbology::Ean13},
                                              {'g', Symbology::Ean8},
                                              {'i', Symbology::Codabar},
                                              {'j', Symbology::Interleaved2of5WithCheck},
                                              {'l', Symbology::Itf14},
                                              {'o', Symbology::Code93}}};

// How far above its anchor (the bottom-left of the unrotated item) an item of `length` along its
// reading direction and `thickness` across it reaches once turned clockwise: upright it rises by
// its thickness, turned 270 degrees it runs upwards, turned 90 or 180 it hangs below.
int RiseOf(Rotation rotation, int length, int thickness) {
  switch (rotation) {
    case Rotation::R0:
      return thickness;
    case Rotation::R270:
      return length;
    default:
      return 0;
  }
}

class PplaReader {
 public:
  explicit PplaReader(std::string_view job) : cursor_(job), job_(job) {}

  Interpretation Run() {
    out_.language = Language::Ppla;
    while (!cursor_.AtEnd()) {
      const char c = job_[cursor_.Position()];
      if (c == kStx || c == kSoh) {
        cursor_.MoveTo(cursor_.Position() + 1);
        if (cursor_.AtEnd()) break;
        const char command = job_[cursor_.Position()];
        cursor_.MoveTo(cursor_.Position() + 1);
        if (c == kSoh) {
          findings_.Skip(std::string("SOH ") + command);
        } else {
          SystemCommand(command);
        }
        continue;
      }
      if (Parameter().find_first_not_of(" \t") != std::string_view::npos) {
        findings_.Problem(kStray);
      }
    }
    findings_.MoveInto(out_);
    return std::move(out_);
  }

 private:
  // A system command's parameter: up to the line end or the next SOH/STX.
  std::string_view Parameter() {
    const std::size_t start = cursor_.Position();
    std::size_t end = start;
    while (end < job_.size() && job_[end] != '\r' && job_[end] != '\n' && job_[end] != kStx &&
           job_[end] != kSoh) {
      ++end;
    }
    cursor_.MoveTo(end);
    cursor_.SkipTerminator();
    return job_.substr(start, end - start);
  }

  int Bounded(long long value, int lo, int hi) {
    return support::Bounded(value, lo, hi, findings_);
  }

  // 1/100 in = 2.03 dots, 1/10 mm = 0.8 dot at 203 dpi.
  int ToDots(long long units) const {
    const long long dots =
        units_ == Units::Inch ? (units * kDotsPerInch + 50) / 100 : (units * 8 + 5) / 10;
    return static_cast<int>(std::min<long long>(dots, kMaxCoordinate));
  }

  void SystemCommand(char command) {
    if (command == 'L') {
      cursor_.SkipTerminator();
      return Format();
    }
    if (command == 'I') return DownloadImage(Parameter());
    const std::string_view parameter = Parameter();
    switch (command) {
      case 'n':
        units_ = Units::Inch;
        return;
      case 'm':
        units_ = Units::Metric;
        return;
      case 'c':  // continuous paper length
      case 'M':  // maximum label length
        if (const auto value = ParseDigits(parameter)) {
          length_ = Bounded(ToDots(*value), 0, kMaxLengthDots);
          return;
        }
        break;
      case 'y':
        if (SymbolSet(parameter)) return;
        break;
      default:
        break;
    }
    findings_.Skip(std::string("STX ") + command);
  }

  // DPL's single-byte symbol sets, as far as the text reads them: PC (PC-8, code page 437),
  // PM (PC-850), W1 (Windows Latin 1). The names are Datamax's; Argox's are not documented in
  // what was read.
  bool SymbolSet(std::string_view name) {
    if (name.size() >= 3 && name.front() == 'S') name.remove_prefix(1);
    if (name.substr(0, 2) == "PC") {
      codePage_ = CodePage::Cp437;
    } else if (name.substr(0, 2) == "PM") {
      codePage_ = CodePage::Cp850;
    } else if (name.substr(0, 2) == "W1") {
      codePage_ = CodePage::Windows1252;
    } else {
      return false;
    }
    return true;
  }

  // ---- one label format ----

  void Format() {
    label_ = LabelFormat{};
    rise_ = 0;
    dotWidth_ = dotHeight_ = 1;
    attribute_ = Attribute::Xor;  // Honeywell's default; one Datamax sentence says transparent
    rowOffset_ = columnOffset_ = 0;
    int copies = 1;
    bool ended = false;
    while (!cursor_.AtEnd()) {
      const char next = job_[cursor_.Position()];
      if (next == kStx || next == kSoh) break;
      const std::string_view line = cursor_.NextLine();
      if (line.empty()) continue;
      const char first = line.front();
      if (IsDigit(first)) {
        Record(line);
        continue;
      }
      if (first == 'E' && line.find_first_not_of(' ', 1) == std::string_view::npos) {
        ended = true;
        break;
      }
      const std::string_view parameter = line.substr(1);
      switch (first) {
        case 'Q':
          if (const auto value = ParseDigits(parameter)) {
            copies = Bounded(*value, 1, kMaxCopies);
            continue;
          }
          break;
        case 'D':
          if (parameter.size() >= 2 && IsDigit(parameter[0]) && IsDigit(parameter[1])) {
            dotWidth_ = std::max(1, parameter[0] - '0');
            dotHeight_ = std::max(1, parameter[1] - '0');
            continue;
          }
          break;
        case 'A':
          if (parameter == "1" || parameter == "2" || parameter == "3" || parameter == "5") {
            attribute_ = parameter == "1"   ? Attribute::Xor
                         : parameter == "2" ? Attribute::Transparent
                         : parameter == "3" ? Attribute::Opaque
                                            : Attribute::Inverse;
            continue;
          }
          break;
        case 'R':
        case 'C':
          if (const auto value = ParseDigits(parameter)) {
            (first == 'R' ? rowOffset_ : columnOffset_) = Bounded(*value, 0, kMaxCoordinate);
            continue;
          }
          break;
        case 'm':
          units_ = Units::Metric;
          continue;
        case 'n':
          units_ = Units::Inch;
          continue;
        case 'Z':  // zeros without the slash: the preview's font has none anyway
        case 'z':
          continue;
        case 'y':
          if (SymbolSet(parameter)) continue;
          break;
        default:
          if (IsUpper(first) || IsLower(first) || first == '+' || first == '-' || first == '^') {
            findings_.Skip(std::string(1, first));
            continue;
          }
          findings_.Problem(kUnknownLine);
          continue;
      }
      findings_.Skip(std::string(1, first));
    }
    if (!ended) {
      findings_.Problem(kNoEnd);
      copies = 0;
    }
    Finish(copies);
  }

  // Turns the items over from the bottom-left origin to the model's top-left one.
  void Finish(int copies) {
    const int length = length_ > 0 ? length_ : rise_;
    if (length_ > 0 && rise_ > length_) findings_.Problem(kPastLength);
    for (Item& item : label_.items) {
      std::visit(
          [length](auto& drawn) {
            if constexpr (requires { drawn.at; }) drawn.at.y = length - drawn.at.y;
          },
          item);
    }
    label_.length = length_;
    label_.copies = copies;
    support::AddLabel(out_, std::move(label_), findings_);
  }

  void Place(Item item, int row, int rise) {
    rise_ = std::max(rise_, std::min(row + rise, kMaxCoordinate));
    support::AddItem(label_, std::move(item), findings_);
  }

  Ink InkOf() const { return attribute_ == Attribute::Xor ? Ink::Xor : Ink::Black; }

  struct Header {
    Rotation rotation;
    char type;
    char subtype;  // after W1: c/C Data Matrix, d/D QR
    char c;
    char d;
    std::string_view size;  // eee
    int x;
    int row;                 // dots above home
    std::size_t dataOffset;  // in the job
  };

  void Record(std::string_view line) {
    const bool extended = line.size() > 1 && line[1] == 'W';
    const std::size_t headerSize = extended ? kExtendedRecordHeader : kRecordHeader;
    if (line.size() < headerSize) return findings_.Problem(kShortRecord);
    if (line[0] < '1' || line[0] > '4') return findings_.Problem(kBadRotation);
    const std::size_t base = extended ? 4 : 2;
    const auto row = ParseDigits(line.substr(base + 5, 4));
    const auto column = ParseDigits(line.substr(base + 9, 4));
    if (!row || !column) return findings_.Problem(kBadPosition);
    // Rotation 1-4 is 0, 90, 180 and 270 degrees clockwise: so the Datamax and Honeywell DPL
    // manuals' record tables say; Argox's own PPLA manual was not found saying it, so this
    // follows DPL. The object turns about its own bottom-left corner.
    Header header{static_cast<Rotation>(line[0] - '1'),
                  line[1],
                  extended ? line[3] : '\0',
                  line[base],
                  line[base + 1],
                  line.substr(base + 2, 3),
                  ToDots(static_cast<long long>(*column) + columnOffset_),
                  ToDots(static_cast<long long>(*row) + rowOffset_),
                  static_cast<std::size_t>(line.data() - job_.data()) + headerSize};
    const std::string_view data = line.substr(headerSize);
    const char type = header.type;
    if (type >= '0' && type <= '8') return BitmapText(header, data, kBitmapFonts[type - '0']);
    if (type == ':') {
      findings_.Skip("fonte :");
      return BitmapText(header, data, kBitmapFonts[kCourierStandIn]);
    }
    if (type == '9') return SmoothText(header, data);
    if (type == 'X') return Graphics(header, data);
    if (type == 'Y') return PrintImage(header, data);
    if (extended) return Extended(header, line);
    if (IsUpper(type) || IsLower(type)) return Barcode(header, data);
    findings_.Problem(kUnknownLine);
  }

  int TextMultiplier(char field, int dotSize) {
    const auto value = MultiplierOf(field);
    return std::max(1, value.value_or(1)) * dotSize;
  }

  TextItem TextAt(const Header& header, std::string_view data) {
    TextItem text;
    text.at = {header.x, header.row, Anchor::ContentBottomLeft, header.rotation};
    text.text = DecodeText(support::CutTo(data, kMaxTextBytes, findings_), codePage_);
    text.reverse = attribute_ == Attribute::Inverse;
    text.ink = InkOf();
    return text;
  }

  void BitmapText(const Header& header, std::string_view data, const BitmapFont& font) {
    TextItem text = TextAt(header, data);
    text.font = CellFont{font.width + font.spacing, font.height, 0, font.upperCaseOnly};
    text.widthMultiplier = TextMultiplier(header.c, dotWidth_);
    text.heightMultiplier = TextMultiplier(header.d, dotHeight_);
    const int length = static_cast<int>(std::min<std::size_t>(data.size(), kMaxTextBytes)) *
                       (font.width + font.spacing) * text.widthMultiplier;
    const int rise = RiseOf(header.rotation, length, font.height * text.heightMultiplier);
    Place(std::move(text), header.row, rise);
  }

  // Font 9: the smooth font at a size of "Ann" (points) or "0nn" (001 = 6 pt … 010 = 48 pt); a
  // larger number is a downloaded font, drawn at 10 pt. "Sxx", "Uxx", "uxx": the scalable font,
  // its height and width in the next eight bytes ("Pnnn" points or four digits of dots).
  void SmoothText(const Header& header, std::string_view data) {
    const std::string_view size = header.size;
    int height = 0;
    int width = 0;
    const int widthMultiplier = TextMultiplier(header.c, dotWidth_);
    const int heightMultiplier = TextMultiplier(header.d, dotHeight_);
    if (size.front() == 'S' || size.front() == 'U' || size.front() == 'u') {
      if (data.size() < 8) return findings_.Problem(kShortRecord);
      height = ScalableSize(data.substr(0, 4));
      width = ScalableSize(data.substr(4, 4));
      data.remove_prefix(8);
      if (size != "S00" && size != "S01") findings_.Skip("fonte 9 " + std::string(size));
      height *= heightMultiplier;
      width *= widthMultiplier;
    } else {
      int points = kDownloadedFontPoints;
      if (size.front() == 'A') {
        points = ParseDigits(size.substr(1)).value_or(kDownloadedFontPoints);
      } else if (const auto number = ParseDigits(size);
                 number && *number >= 1 && *number <= static_cast<int>(kSmoothPoints.size())) {
        points = kSmoothPoints[static_cast<std::size_t>(*number - 1)];
      } else if (number && *number == 0) {
        points = kSmoothPoints.front();
      } else {
        findings_.Skip("fonte 9 " + std::string(size));
      }
      const int dots = PointsToDots(points);
      height = dots * heightMultiplier;
      width = widthMultiplier == heightMultiplier ? 0 : dots * widthMultiplier;
    }
    height = Bounded(height, 1, kMaxCoordinate);
    TextItem text = TextAt(header, data);
    text.font = ScalableFont{height, std::min(width, kMaxCoordinate), false};
    const double characterWidth = width > 0 ? width : height * kProportionalWidth;
    const int length = static_cast<int>(std::min<double>(
        kMaxCoordinate, characterWidth * std::min<std::size_t>(data.size(), kMaxTextBytes)));
    Place(std::move(text), header.row, RiseOf(header.rotation, length, height));
  }

  int ScalableSize(std::string_view field) {
    if (field.front() == 'P') return PointsToDots(ParseDigits(field.substr(1)).value_or(0));
    return ParseDigits(field).value_or(0);
  }

  // ---- barcodes ----

  BarcodeItem CodeAt(const Header& header) {
    BarcodeItem code;
    code.at = {header.x, header.row, Anchor::ContentBottomLeft, header.rotation};
    const int wide = MultiplierOf(header.c).value_or(0);
    const int narrow = MultiplierOf(header.d).value_or(0);
    code.module = (narrow > 0 ? narrow : kDefaultModule) * dotWidth_;
    code.ratio = wide > narrow && narrow > 0 ? static_cast<double>(wide) / narrow : kDefaultRatio;
    const int height = ParseDigits(header.size).value_or(0);
    code.height = (height > 0 ? ToDots(height) : kDefaultBarHeight) * dotHeight_;
    return code;
  }

  // The data of a record whose field says how many bytes follow (so that it may hold CRs): read
  // exactly that many from the job and go on after them.
  std::string_view CountedData(std::size_t countOffset, std::size_t count) {
    const std::size_t start = countOffset + kByteCountDigits;
    if (start + count > job_.size()) findings_.Problem(kCountPastJob);
    cursor_.MoveTo(start);
    const std::string_view data = cursor_.Take(count);
    cursor_.SkipTerminator();
    return data;
  }

  std::optional<std::size_t> CountAt(std::size_t offset) const {
    if (offset + kByteCountDigits > job_.size()) return std::nullopt;
    const auto count = ParseDigits(job_.substr(offset, kByteCountDigits));
    if (!count) return std::nullopt;
    return static_cast<std::size_t>(*count);
  }

  // Does a byte count at `offset` end the record exactly (a line end or the job's end follows)?
  bool CountMatches(std::size_t offset) const {
    const auto count = CountAt(offset);
    if (!count) return false;
    const std::size_t end = offset + kByteCountDigits + *count;
    return end == job_.size() || (end < job_.size() && (job_[end] == '\r' || job_[end] == '\n'));
  }

  void Barcode(const Header& header, std::string_view data) {
    const char id = static_cast<char>(IsUpper(header.type) ? header.type - 'A' + 'a' : header.type);
    BarcodeItem code = CodeAt(header);
    if (id == 'z') return Pdf417(header, code, data);
    if (id == 'u') return MaxiCode(header, code, data);
    const auto symbol = std::find_if(kSymbols.begin(), kSymbols.end(),
                                     [id](const Symbol& s) { return s.id == id; });
    if (symbol == kSymbols.end()) {
      return findings_.Skip(std::string("código de barras ") + header.type);
    }
    code.symbology = symbol->symbology;
    // Upper-case letters A-T print the human-readable line.
    code.humanReadable = IsUpper(header.type);
    if (id == 'e' && !data.empty() && data.front() >= 'A' && data.front() <= 'C') {
      // Code 128: the first character picks the subset (B when it is none of A, B, C).
      code.symbology = data.front() == 'A'   ? Symbology::Code128A
                       : data.front() == 'B' ? Symbology::Code128B
                                             : Symbology::Code128C;
      data.remove_prefix(1);
    }
    code.data = support::CutTo(data, kMaxBarcodeDataBytes, findings_);
    const int modules = static_cast<int>(std::min<std::size_t>(code.data.size(), 512)) + 4;
    const int length =
        std::min(kMaxCoordinate,
                 modules * (3 * static_cast<int>(code.module * code.ratio) + 8 * code.module));
    const int height = code.height;
    Place(std::move(code), header.row, RiseOf(header.rotation, length, height));
  }

  // A 2D symbol is square enough for estimating its reach: about the square root of its bits.
  void Place2d(BarcodeItem code, int row, Rotation rotation) {
    const double bits = 8.0 * static_cast<double>(code.data.size());
    const int side =
        std::min(kMaxCoordinate, code.module * (22 + static_cast<int>(std::ceil(std::sqrt(bits)))));
    Place(std::move(code), row, RiseOf(rotation, side, side));
  }

  // PDF417: z, or Z with a byte count after the column. Then truncated (T/F), security (0-8),
  // aspect ratio (2), rows (2), columns (2) and the data. The row height is three modules (the
  // record's height field is the 1D bar height).
  void Pdf417(const Header& header, BarcodeItem& code, std::string_view data) {
    if (header.type == 'Z') {
      const auto count = CountAt(header.dataOffset);
      if (!count) return findings_.Problem(kShortRecord);
      data = CountedData(header.dataOffset, *count);
    }
    if (data.size() < 8) return findings_.Problem(kShortRecord);
    code.symbology = Symbology::Pdf417;
    code.eccLevel = IsDigit(data[1]) ? data[1] - '0' : 0;
    code.rows = ParseDigits(data.substr(4, 2)).value_or(0);
    code.columns = ParseDigits(data.substr(6, 2)).value_or(0);
    code.height = code.module * 3;
    code.data = support::CutTo(data.substr(8), kMaxBarcodeDataBytes, findings_);
    Place2d(std::move(code), header.row, header.rotation);
  }

  // MaxiCode: the manuals disagree on which letter carries a four-digit byte count (Honeywell
  // and the Datamax E-Class: upper-case U; the S-Class table: lower-case u). Whichever the
  // letter, a count is taken when its four digits end the record exactly; otherwise the record
  // ends at the line end and the digits are data (a mode 2 postal code starts with digits too).
  // "#2" / "#3" at the start force the mode.
  void MaxiCode(const Header& header, BarcodeItem& code, std::string_view data) {
    if (CountMatches(header.dataOffset)) {
      data = CountedData(header.dataOffset, *CountAt(header.dataOffset));
    }
    code.symbology = Symbology::MaxiCode;
    code.humanReadable = false;
    if (data.size() >= 2 && data[0] == '#' && data[1] >= '2' && data[1] <= '6') {
      code.mode = data[1] - '0';
      data.remove_prefix(2);
    }
    code.data = support::CutTo(data, kMaxBarcodeDataBytes, findings_);
    Place2d(std::move(code), header.row, header.rotation);
  }

  void Extended(const Header& header, std::string_view line) {
    const std::string_view data = line.substr(kExtendedRecordHeader);
    if (line[2] == '1' && (header.subtype == 'c' || header.subtype == 'C')) {
      return DataMatrix(header, data);
    }
    if (line[2] == '1' && (header.subtype == 'd' || header.subtype == 'D')) {
      return Qr(header, data);
    }
    findings_.Skip("W" + std::string(line.substr(2, 2)));
  }

  // W1c / W1C (a byte count after the column): ECC (3), 0, rows (3), columns (3), data. The
  // multipliers are the module in dots.
  void DataMatrix(const Header& header, std::string_view data) {
    if (header.subtype == 'C') {
      const auto count = CountAt(header.dataOffset);
      if (!count) return findings_.Problem(kShortRecord);
      data = CountedData(header.dataOffset, *count);
    }
    if (data.size() < 10) return findings_.Problem(kShortRecord);
    BarcodeItem code;
    code.at = {header.x, header.row, Anchor::ContentBottomLeft, header.rotation};
    code.symbology = Symbology::DataMatrix;
    const int module = MultiplierOf(header.c).value_or(0);
    code.module = (module > 0 ? module : kDataMatrixDefaultModule) * dotWidth_;
    if (data.substr(0, 3) != "200") findings_.Problem(kDataMatrixOldEcc);
    code.eccLevel = 200;
    code.rows = ParseDigits(data.substr(4, 3)).value_or(0);
    code.columns = ParseDigits(data.substr(7, 3)).value_or(0);
    code.data = support::CutTo(data.substr(10), kMaxBarcodeDataBytes, findings_);
    Place2d(std::move(code), header.row, header.rotation);
  }

  // W1d: model 2, ECC M, the data alone, ended by two line ends. W1D: "[model,][ECC[mask]input,]"
  // then, for manual input, segments N…, A…, K… or Bnnnn… separated by commas, ended by one line
  // end; automatic input (A, or a for hex) is the data itself, ended by two. The cell is the
  // multiplier in units (0.01 in or 0.1 mm).
  void Qr(const Header& header, std::string_view data) {
    BarcodeItem code;
    code.at = {header.x, header.row, Anchor::ContentBottomLeft, header.rotation};
    code.symbology = Symbology::Qr;
    code.eccLevel = 2;
    const int cell = MultiplierOf(header.c).value_or(0);
    code.module = std::max(1, ToDots(std::max(1, cell))) * dotWidth_;
    char input = 'A';
    if (header.subtype == 'D') {
      if (data.size() >= 2 && (data[0] == '1' || data[0] == '2') && data[1] == ',') {
        data.remove_prefix(2);
      }
      std::size_t i = 0;
      if (i < data.size() && std::string_view("HQML").find(data[i]) != std::string_view::npos) {
        const char ecc = data[i++];
        if (i < data.size() && IsDigit(data[i])) ++i;  // the mask
        if (i + 1 < data.size() &&
            std::string_view("AaMm").find(data[i]) != std::string_view::npos &&
            data[i + 1] == ',') {
          code.eccLevel = ecc == 'L' ? 1 : ecc == 'M' ? 2 : ecc == 'Q' ? 3 : 4;
          input = data[i];
          data.remove_prefix(i + 2);
        }
      }
    }
    std::string decoded;
    if (input == 'M' || input == 'm') {
      decoded = ManualSegments(data);
    } else if (input == 'a') {
      decoded = HexDecode(data).value_or(std::string(data));
    } else {
      decoded = std::string(data);
    }
    const bool twoTerminators = input == 'A' || input == 'a';
    if (twoTerminators) {
      const std::size_t at = cursor_.Position();
      if (at < job_.size() && (job_[at] == '\r' || job_[at] == '\n')) {
        cursor_.SkipTerminator();
      } else {
        findings_.Problem(kQrOneTerminator);
      }
    }
    code.data = support::CutTo(decoded, kMaxBarcodeDataBytes, findings_);
    Place2d(std::move(code), header.row, header.rotation);
  }

  static std::string ManualSegments(std::string_view data) {
    std::string out;
    while (!data.empty()) {
      const char mode = data.front();
      data.remove_prefix(1);
      if (mode == 'B' && data.size() >= kByteCountDigits) {
        const auto count = ParseDigits(data.substr(0, kByteCountDigits));
        if (count) {
          data.remove_prefix(kByteCountDigits);
          const std::size_t n =
              std::min<std::size_t>(static_cast<std::size_t>(*count), data.size());
          out.append(data.substr(0, n));
          data.remove_prefix(n);
          if (!data.empty() && data.front() == ',') data.remove_prefix(1);
          continue;
        }
      }
      const std::size_t comma = data.find(',');
      out.append(data.substr(0, comma));
      if (comma == std::string_view::npos) break;
      data.remove_prefix(comma + 1);
    }
    return out;
  }

  // ---- lines, boxes, images ----

  void FilledBox(int x, int row, int width, int height) {
    BoxItem box;
    box.at = {x, row, Anchor::ContentBottomLeft, Rotation::R0};
    box.width = width;
    box.height = height;
    box.thickness = std::max(1, std::min(width, height));
    box.ink = InkOf();
    Place(std::move(box), row, height);
  }

  // Lhhhvvv / lhhhhvvvv: a line (a filled box); Bhhhvvvbbbsss / bhhhhvvvvbbbbssss: a box whose
  // top and bottom are bbb thick and its sides sss, in the format's units.
  void Graphics(const Header& header, std::string_view spec) {
    if (spec.empty()) return findings_.Problem(kShortRecord);
    const char kind = spec.front();
    const std::size_t digits = kind == 'L' || kind == 'B' ? 3 : 4;
    const std::size_t fields = kind == 'L' || kind == 'l' ? 2 : 4;
    if (kind != 'L' && kind != 'l' && kind != 'B' && kind != 'b') {
      return findings_.Skip(std::string("X ") + kind);
    }
    if (spec.size() < 1 + digits * fields) return findings_.Problem(kShortRecord);
    std::array<int, 4> value{};
    for (std::size_t i = 0; i < fields; ++i) {
      const auto number = ParseDigits(spec.substr(1 + i * digits, digits));
      if (!number) return findings_.Problem(kShortRecord);
      value[i] = ToDots(*number);
    }
    const int width = value[0];
    const int height = value[1];
    if (fields == 2) return FilledBox(header.x, header.row, width, height);
    const int across = std::max(1, value[2]);  // top and bottom
    const int side = std::max(1, value[3]);
    if (across == side) {
      BoxItem box;
      box.at = {header.x, header.row, Anchor::ContentBottomLeft, Rotation::R0};
      box.width = width;
      box.height = height;
      box.thickness = across;
      box.ink = InkOf();
      return Place(std::move(box), header.row, height);
    }
    FilledBox(header.x, header.row, width, std::min(across, height));
    FilledBox(header.x, header.row + std::max(0, height - across), width, std::min(across, height));
    FilledBox(header.x, header.row, std::min(side, width), height);
    FilledBox(header.x + std::max(0, width - side), header.row, std::min(side, width), height);
  }

  void PrintImage(const Header& header, std::string_view name) {
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    const auto found = images_.find(std::string(name));
    if (found == images_.end()) {
      findings_.Skip("Y " + std::string(name.substr(0, kMaxImageNameBytes)));
      return findings_.Problem(kImageUnknown);
    }
    const Image& image = found->second;
    if (bitmapBytes_ + image.bits.size() > support::kMaxBitmapBytesPerJob) {
      return findings_.Problem(kBitmapBudget);
    }
    bitmapBytes_ += image.bits.size();
    BitmapItem bitmap;
    bitmap.at = {header.x, header.row, Anchor::ContentBottomLeft, header.rotation};
    bitmap.width = image.width;
    bitmap.height = image.height;
    bitmap.bits = image.bits;
    bitmap.magnifyX = TextMultiplier(header.c, dotWidth_);
    bitmap.magnifyY = TextMultiplier(header.d, dotHeight_);
    bitmap.ink = InkOf();
    const int height = std::min(kMaxCoordinate, image.height * bitmap.magnifyY);
    const int width = std::min(kMaxCoordinate, image.width * bitmap.magnifyX);
    Place(std::move(bitmap), header.row, RiseOf(header.rotation, width, height));
  }

  // STX I [module][A] format name, then the data: F (f) the Datamax 7-bit hex rows, B (b) a
  // BMP. Other formats (IMG, PCX, RLE) are named and their data passed over up to the next STX.
  void DownloadImage(std::string_view parameter) {
    constexpr std::string_view kFormats = "FfBbIiPpR";
    const auto isFormat = [&](std::size_t i) {
      return i < parameter.size() && kFormats.find(parameter[i]) != std::string_view::npos;
    };
    // The module letter, the ASCII flag A where the data is hex, then the format letter:
    // "IBFMARK7" is module B, format F; "IDABlogo" module D, hex data, a BMP.
    std::size_t at = 0;
    if (parameter.size() >= 3 && parameter[1] == 'A' && isFormat(2)) {
      at = 2;
    } else if (isFormat(1)) {
      at = 1;
    } else if (!isFormat(0)) {
      return SkipImageData("STX I");
    }
    const char format = parameter[at];
    const bool asciiFlag = at == 2;
    const std::string name(parameter.substr(at + 1, kMaxImageNameBytes));
    std::optional<Image> image;
    if (format == 'F' || format == 'f') {
      image = SevenBitImage();
    } else if ((format == 'B' || format == 'b') && !asciiFlag) {
      image = BmpImage();
    } else {
      return SkipImageData(std::string("STX I ") + format);
    }
    if (!image) return;
    if (images_.size() >= kMaxImages && images_.find(name) == images_.end()) {
      return findings_.Problem(kTooManyImages);
    }
    images_[name] = std::move(*image);
  }

  void SkipImageData(const std::string& name) {
    findings_.Skip(name);
    findings_.Problem(kImageFormat);
    const std::size_t next = job_.find(kStx, cursor_.Position());
    cursor_.MoveTo(next == std::string_view::npos ? job_.size() : next);
  }

  // Stored images may hold only so many bytes in a job (a repeat record makes 255 rows of a few
  // bytes of the job).
  bool Budget(const std::string& row) {
    if (imageBytes_ + row.size() > support::kMaxBitmapBytesPerJob) return false;
    imageBytes_ += row.size();
    return true;
  }

  // One record a dot row: "80" nn (bytes, hex) and the row's hex; "0000FF" nn repeats the row
  // before nn more times; "FFFF" ends the image. The first row is the image's top.
  std::optional<Image> SevenBitImage() {
    constexpr std::size_t kMaxRowBytes = kMaxWidthDots / 8;
    std::vector<std::string> rows;
    std::size_t widest = 0;
    bool clipped = false;
    bool ended = false;
    while (!cursor_.AtEnd()) {
      const char next = job_[cursor_.Position()];
      if (next == kStx || next == kSoh) break;
      const std::string_view record = cursor_.NextLine();
      if (record.empty()) continue;
      if (record.substr(0, 4) == "FFFF") {
        ended = true;
        break;
      }
      if (record.size() >= 8 && record.substr(0, 6) == "0000FF") {
        const auto repeat = HexDecode(record.substr(6, 2));
        if (!repeat || rows.empty()) {
          findings_.Problem(kImageBad);
          continue;
        }
        for (int i = 0; i < static_cast<unsigned char>((*repeat)[0]); ++i) {
          if (rows.size() >= static_cast<std::size_t>(kMaxLengthDots) || !Budget(rows.back())) {
            clipped = true;
            break;
          }
          rows.push_back(rows.back());
        }
        continue;
      }
      const auto count = record.size() >= 4 && record.substr(0, 2) == "80"
                             ? HexDecode(record.substr(2, 2))
                             : std::nullopt;
      if (!count) {
        findings_.Problem(kImageBad);
        continue;
      }
      const std::size_t bytes = static_cast<unsigned char>((*count)[0]);
      auto row = HexDecode(record.substr(4, std::min(bytes * 2, record.size() - 4)));
      if (!row) {
        findings_.Problem(kImageBad);
        continue;
      }
      if (row->size() > kMaxRowBytes) {
        row->resize(kMaxRowBytes);
        clipped = true;
      }
      if (rows.size() >= static_cast<std::size_t>(kMaxLengthDots) || !Budget(*row)) {
        clipped = true;
        continue;
      }
      widest = std::max(widest, row->size());
      rows.push_back(std::move(*row));
    }
    if (!ended) findings_.Problem(kImageNoEnd);
    if (clipped) findings_.Problem(kImageTooLarge);
    if (rows.empty() || widest == 0) return std::nullopt;
    Image image;
    image.width = static_cast<int>(widest * 8);
    image.height = static_cast<int>(rows.size());
    image.bits.assign(widest * rows.size(), 0);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::copy(rows[r].begin(), rows[r].end(), image.bits.begin() + static_cast<long>(r * widest));
    }
    return image;
  }

  // An uncompressed 1-bit BMP; anything else is named and passed over. The palette says which
  // index is dark. Rows are stored bottom-up unless the height is negative.
  std::optional<Image> BmpImage() {
    constexpr std::size_t kHeaderBytes = 62;  // file and info headers and a two-colour palette
    const std::size_t start = cursor_.Position();
    const std::string_view rest = job_.substr(start);
    if (rest.size() < kHeaderBytes || rest.substr(0, 2) != "BM") {
      SkipImageData("STX I B");
      return std::nullopt;
    }
    const std::size_t fileSize = LittleEndian(rest, 2, 4);
    const std::size_t dataOffset = LittleEndian(rest, 10, 4);
    const auto width = static_cast<std::int32_t>(LittleEndian(rest, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(rest, 22, 4));
    const std::uint32_t bitsPerPixel = LittleEndian(rest, 28, 2);
    const std::uint32_t compression = LittleEndian(rest, 30, 4);
    cursor_.MoveTo(start + std::min(fileSize, rest.size()));
    if (fileSize > rest.size()) findings_.Problem(kCountPastJob);
    if (bitsPerPixel != 1 || compression != 0 || width <= 0 || height == 0 || height == INT32_MIN) {
      findings_.Skip("STX I BMP de " + std::to_string(bitsPerPixel) + " bits");
      return std::nullopt;
    }
    const std::string_view file = rest.substr(0, std::min(fileSize, rest.size()));
    const std::uint64_t stride = ((static_cast<std::uint64_t>(width) + 31) / 32) * 4;
    const bool topDown = height < 0;
    const int rows = std::min(std::abs(height), kMaxLengthDots);
    const int columns = std::min(width, kMaxWidthDots);
    if (rows < std::abs(height) || columns < width) findings_.Problem(kImageTooLarge);
    // Palette entry 0 at offset 54: dark when its blue, green and red add up to less than half.
    const int firstColour = static_cast<unsigned char>(rest[54]) +
                            static_cast<unsigned char>(rest[55]) +
                            static_cast<unsigned char>(rest[56]);
    const bool zeroIsBlack = firstColour < 3 * 128;
    const std::size_t rowBytes = (static_cast<std::size_t>(columns) + 7) / 8;
    const std::size_t size = rowBytes * static_cast<std::size_t>(rows);
    if (imageBytes_ + size > support::kMaxBitmapBytesPerJob) {
      findings_.Problem(kImageTooLarge);
      return std::nullopt;
    }
    imageBytes_ += size;
    Image image;
    image.width = columns;
    image.height = rows;
    image.bits.assign(size, 0);
    for (int r = 0; r < rows; ++r) {
      const std::uint64_t sourceRow = topDown
                                          ? static_cast<std::uint64_t>(r)
                                          : static_cast<std::uint64_t>(std::abs(height) - 1 - r);
      const std::uint64_t offset = dataOffset + sourceRow * stride;
      for (std::size_t b = 0; b < rowBytes; ++b) {
        const std::uint8_t source = offset + b < file.size()
                                        ? static_cast<std::uint8_t>(file[offset + b])
                                        : (zeroIsBlack ? 0xFF : 0x00);
        image.bits[static_cast<std::size_t>(r) * rowBytes + b] =
            zeroIsBlack ? static_cast<std::uint8_t>(~source) : source;
      }
    }
    return image;
  }

  LineCursor cursor_;
  std::string_view job_;
  Interpretation out_;
  Findings findings_;
  Units units_ = Units::Inch;
  int length_ = 0;  // dots, from STX c or STX M
  CodePage codePage_ = CodePage::Windows1252;
  std::map<std::string, Image> images_;
  // The format being read.
  LabelFormat label_;
  int rise_ = 0;  // the highest dot above home the drawing reaches
  int dotWidth_ = 1;
  int dotHeight_ = 1;
  Attribute attribute_ = Attribute::Xor;
  int rowOffset_ = 0;
  int columnOffset_ = 0;
  std::size_t bitmapBytes_ = 0;  // of the whole job, printed by Y records
  std::size_t imageBytes_ = 0;   // of the whole job, stored by STX I
};

}  // namespace

Interpretation ReadPpla(std::string_view job) {
  PplaReader reader(support::WithoutByteOrderMark(job));
  return reader.Run();
}

}  // namespace kalvero::render

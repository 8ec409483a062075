// PPLB, Argox's emulation of Eltron's EPL2: one command a line (LF or CR LF), parameters split
// by commas, text in double quotes. Coordinates are dots from the top-left of the label as it
// comes out with ZT (the Argox manual draws its origin from the feed-exit side; the Zebra and
// Intermec manuals and every public job put A40,40 near the upper left). N starts a new format
// and clears the drawing; q, Q, R, I, ZT/ZB are settings that outlast it; P prints.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
using support::ParseInteger;

// The resident fonts 1-5 as cells at 203 dpi (Intermec's EPL emulation manual, the same cells
// in the open EPL renderers); the cell includes the gap between characters. Font 5 has no lower
// case on Argox.
struct FontCell {
  int width;
  int height;
};
constexpr std::array<FontCell, 5> kFonts = {{{8, 12}, {10, 16}, {12, 20}, {14, 24}, {32, 48}}};
constexpr int kUpperCaseOnlyFont = 5;
// A soft font (A-Z, a-z: downloaded to the printer) is drawn in the cell of font 3.
constexpr int kSoftFontStandIn = 3;
// Argox's PPLB multiplies fonts 1x1 up to 24x24.
constexpr int kMaxMultiplier = 24;
// Bar widths the B command accepts (wide bar up to 30 dots).
constexpr int kMaxBarWidth = 30;
// The 2D codes' module size when the job does not give one (EPL: QR scale 3, Data Matrix 5,
// PDF417 auto-selects from 6 down).
constexpr int kQrDefaultModule = 3;
constexpr int kDataMatrixDefaultModule = 5;
constexpr int kPdf417DefaultModule = 2;
constexpr int kMaxModule = 99;
constexpr int kMaxDataMatrixModule = 40;

constexpr std::string_view kNoPrint =
    "formato sem comando P: a impressora não imprime esta etiqueta";
constexpr std::string_view kTruncated = "comando incompleto ignorado";
constexpr std::string_view kNotACommand = "linhas que não são comandos PPLB foram ignoradas";
constexpr std::string_view kGraphicShort =
    "GW: o tamanho declarado passa do fim do trabalho; a imagem foi cortada";
constexpr std::string_view kGraphicBudget =
    "imagens GW demais no trabalho para o limite; as demais foram ignoradas";
constexpr std::string_view kGraphicTooLarge = "GW: imagem maior que o limite; foi cortada";
constexpr std::string_view kGraphicNoSeparator = "GW sem vírgula ou fim de linha antes dos dados";
constexpr std::string_view kCodePageUnknown =
    "página de código do comando I não suportada; o texto foi lido como Windows-1252";
constexpr std::string_view kSevenBit =
    "comando I com dados de 7 bits: os caracteres nacionais foram lidos como ASCII";
constexpr std::string_view kFormStoreOpen =
    "FS sem FE: o resto do trabalho foi lido como formulário";
constexpr std::string_view kMultiplierClamped =
    "multiplicador de fonte fora de 1 a 24 foi limitado";
constexpr std::string_view kUnknownBarcode = "B com tipo de código de barras desconhecido ignorado";
constexpr std::string_view kDataMatrixReverse = "Data Matrix invertido (opção v) desenhado normal";
constexpr std::string_view kBadRotation = "rotação fora de 0 a 3 lida como 0";

// Splits `text` at the first `count` commas; the last piece is the rest (the data string, which
// may hold commas of its own).
std::vector<std::string_view> SplitFields(std::string_view text, std::size_t count) {
  std::vector<std::string_view> fields;
  while (fields.size() < count) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) break;
    fields.push_back(text.substr(0, comma));
    text.remove_prefix(comma + 1);
  }
  fields.push_back(text);
  return fields;
}

// EPL's data field: one or more "quoted" pieces with \" and \\ escapes. Variables (Vnn) and
// counters (Cn) are printer-side and come out as their names. `plain` turns false when the
// field held anything but quoted text.
std::string ParseDataField(std::string_view raw, bool& plain) {
  std::string out;
  plain = true;
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '"') {
      if (raw[i] != ' ') plain = false;
      out.push_back(raw[i]);
      ++i;
      continue;
    }
    ++i;
    while (i < raw.size() && raw[i] != '"') {
      if (raw[i] == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) ++i;
      out.push_back(raw[i]);
      ++i;
    }
    ++i;  // the closing quote
  }
  return out;
}

struct BarcodeType {
  std::string_view code;
  Symbology symbology;
};
// The B command's p4 (Intermec ESim, Argox quick reference, Datecs). Add-ons (+2, +5) are drawn
// without the add-on and named.
constexpr std::array<BarcodeType, 24> kBarcodeTypes = {{
    {"3", Symbology::Code39},          {"3C", Symbology::Code39WithCheck},
    {"9", Symbology::Code93},          {"0", Symbology::Gs1_128},
    {"1", Symbology::Code128},         {"1A", Symbology::Code128A},
    {"1B", Symbology::Code128B},       {"1C", Symbology::Code128C},
    {"1E", Symbology::Gs1_128},        {"K", Symbology::Codabar},
    {"E30", Symbology::Ean13},         {"E32", Symbology::Ean13},
    {"E35", Symbology::Ean13},         {"E80", Symbology::Ean8},
    {"E82", Symbology::Ean8},          {"E85", Symbology::Ean8},
    {"UA0", Symbology::UpcA},          {"UA2", Symbology::UpcA},
    {"UA5", Symbology::UpcA},          {"UE0", Symbology::UpcE},
    {"UE2", Symbology::UpcE},          {"UE5", Symbology::UpcE},
    {"2", Symbology::Interleaved2of5}, {"2C", Symbology::Interleaved2of5WithCheck},
}};

std::optional<Symbology> LookUpBarcode(std::string_view code) {
  if (code == "2D") return Symbology::Interleaved2of5WithCheck;  // check digit also printed
  if (code == "2U") return Symbology::Itf14;                     // UPC shipping container
  for (const BarcodeType& type : kBarcodeTypes) {
    if (type.code == code) return type.symbology;
  }
  return std::nullopt;
}

// Two-letter commands; any other command is one letter and its parameters.
constexpr std::array<std::string_view, 34> kTwoLetterCommands = {
    "FE", "FI", "FK", "FR", "FS", "GG", "GI", "GK", "GM", "GW", "JB", "JC",
    "JF", "LE", "LO", "LS", "LW", "PA", "UA", "UB", "UE", "UF", "UG", "UI",
    "UM", "UN", "UP", "UQ", "US", "ZB", "ZT", "oH", "eR", "xa"};

std::string_view CommandName(std::string_view line) {
  if (line.size() >= 2) {
    for (std::string_view name : kTwoLetterCommands) {
      if (line.substr(0, 2) == name) return name;
    }
  }
  return line.substr(0, 1);
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

class PplbReader {
 public:
  explicit PplbReader(std::string_view job) : cursor_(job) {}

  Interpretation Run() {
    Interpretation out;
    out.language = Language::Pplb;
    while (!cursor_.AtEnd()) {
      const std::string_view line = Trim(cursor_.NextLine());
      if (!line.empty()) Command(line, out);
    }
    if (!current_.items.empty() && !printed_) {
      findings_.Problem(kNoPrint);
      LabelFormat label = Settled();
      label.copies = 0;
      support::AddLabel(out, std::move(label), findings_);
    }
    findings_.MoveInto(out);
    return out;
  }

 private:
  static std::string_view TrimLeft(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
  }
  static std::string_view Trim(std::string_view line) {
    line = TrimLeft(line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    return line;
  }

  int Bounded(long long value, int lo, int hi) {
    return support::Bounded(value, lo, hi, findings_);
  }
  int Number(std::string_view text, int lo, int hi, int fallback) {
    const auto value = ParseInteger(text);
    return value ? Bounded(*value, lo, hi) : fallback;
  }
  int Coordinate(std::string_view text, int reference) {
    return Number(text, 0, kMaxCoordinate, 0) + reference;
  }
  Rotation RotationOf(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value || *value < 0 || *value > 7) {
      findings_.Problem(kBadRotation);
      return Rotation::R0;
    }
    // 4-7 are the Asian printers' horizontally organised characters: the same four turns.
    // EPL names the turns 90/180/270 without a direction; the Intermec EPL emulation says
    // clockwise, as the model counts them.
    return static_cast<Rotation>(*value % 4);
  }

  LabelFormat Settled() const {
    LabelFormat label = current_;
    label.width = width_;
    label.length = length_;
    label.upsideDown = upsideDown_;
    return label;
  }

  void Add(Item item) {
    support::AddItem(current_, std::move(item), findings_);
    printed_ = false;
    dirty_ = true;
  }

  template <typename T>
  void Set(T& setting, T value) {
    if (setting != value) dirty_ = true;
    setting = value;
  }

  void Command(std::string_view line, Interpretation& out) {
    const char first = line.front();
    const bool digitNext = line.size() > 1 && (IsDigit(line[1]) || line[1] == '-');
    if (!IsLetter(first) && first != '?' && first != '^') {
      findings_.Problem(kNotACommand);
      return;
    }
    const std::string_view name = CommandName(line);
    const std::string_view params = line.substr(name.size());
    if (name == "GW") return Graphic(line);
    if (name == "LO") return Line(params, Ink::Black);
    if (name == "LE") return Line(params, Ink::Xor);
    if (name == "LW") return Line(params, Ink::White);
    if (name == "LS") return Diagonal(params);
    if (name == "ZT") return Set(upsideDown_, false);
    if (name == "ZB") return Set(upsideDown_, true);
    if (name == "FS") return SkipStoredForm();
    if (name == "GM") return SkipStoredGraphic(line);
    if (name.size() == 1 && first == 'N' && params.empty()) {
      current_ = LabelFormat{};
      printed_ = false;
      dirty_ = true;
      return;
    }
    if (name.size() == 1 && (digitNext || params.empty())) {
      switch (first) {
        case 'A':
          if (digitNext) return Text(params);
          break;
        case 'B':
          if (digitNext) return Barcode(params);
          break;
        case 'b':
          if (digitNext) return Barcode2d(params);
          break;
        case 'X':
          if (digitNext) return Box(params);
          break;
        case 'q':
          if (digitNext) return Set(width_, Number(params, 0, kMaxWidthDots, 0));
          break;
        case 'Q':
          if (digitNext) return LabelLength(params);
          break;
        case 'R':
          if (digitNext) return Reference(params);
          break;
        case 'I':
          if (digitNext) return CodePageOf(params);
          break;
        case 'P':
          return Print(params, out);
        default:
          break;
      }
    }
    findings_.Skip(name);
  }

  void LabelLength(std::string_view params) {
    const auto fields = SplitFields(params, 1);
    Set(length_, Number(fields[0], 0, kMaxLengthDots, 0));
  }

  void Reference(std::string_view params) {
    const auto fields = SplitFields(params, 1);
    refX_ = Number(fields[0], 0, kMaxCoordinate, 0);
    refY_ = fields.size() > 1 ? Number(fields[1], 0, kMaxCoordinate, 0) : 0;
  }

  // I8,p2,p3: p2 = 0 CP437, 1 CP850, 3 CP860 (the PPLE and EPL tables), A Windows-1252 (EPL2's
  // letters after the fourteen DOS pages, in the order Argox lists them; no Argox manual read
  // says it outright). The EPL manuals make CP437 the default; the Brazilian programs that send
  // no I write Windows-1252, so that is what a job without I is read as.
  void CodePageOf(std::string_view params) {
    const auto fields = SplitFields(params, 2);
    if (fields[0] == "7") findings_.Problem(kSevenBit);
    if (fields.size() < 2) return;
    const std::string_view page = fields[1];
    if (page == "0") {
      codePage_ = CodePage::Cp437;
    } else if (page == "1") {
      codePage_ = CodePage::Cp850;
    } else if (page == "3") {
      codePage_ = CodePage::Cp860;
    } else if (page == "A") {
      codePage_ = CodePage::Windows1252;
    } else {
      codePage_ = CodePage::Windows1252;
      findings_.Problem(kCodePageUnknown);
    }
  }

  // P with no number prints one; the second parameter (copies of each serial number) does not
  // change what a label looks like. A P that follows a P with nothing changed in between prints
  // the same label again: its copies are added to it.
  void Print(std::string_view params, Interpretation& out) {
    const auto fields = SplitFields(params, 1);
    const int copies = fields[0].empty() ? 1 : Number(fields[0], 1, kMaxCopies, 1);
    printed_ = true;
    if (!dirty_ && !out.labels.empty()) {
      LabelFormat& last = out.labels.back();
      last.copies = static_cast<int>(std::min<long long>(kMaxCopies, 1LL * last.copies + copies));
      return;
    }
    LabelFormat label = Settled();
    label.copies = copies;
    support::AddLabel(out, std::move(label), findings_);
    dirty_ = false;
  }

  void Text(std::string_view params) {
    const auto f = SplitFields(params, 7);
    if (f.size() < 8) return findings_.Problem(kTruncated);
    TextItem text;
    text.at = {Coordinate(f[0], refX_), Coordinate(f[1], refY_), Anchor::ContentTopLeft,
               RotationOf(f[2])};
    const std::string_view font = f[3];
    int number = kSoftFontStandIn;
    if (font.size() == 1 && font[0] >= '1' && font[0] <= '5') {
      number = font[0] - '0';
    } else {
      findings_.Skip("A fonte " + std::string(font.substr(0, 8)));
    }
    const FontCell cell = kFonts[static_cast<std::size_t>(number - 1)];
    text.font = CellFont{cell.width, cell.height, 0, number == kUpperCaseOnlyFont};
    text.widthMultiplier = Multiplier(f[4]);
    text.heightMultiplier = Multiplier(f[5]);
    text.reverse = f[6] == "R";
    bool plain = true;
    const std::string bytes = ParseDataField(f[7], plain);
    if (!plain) findings_.Skip("A com variável ou contador");
    text.text = DecodeText(support::CutTo(bytes, kMaxTextBytes, findings_), codePage_);
    Add(std::move(text));
  }

  int Multiplier(std::string_view text) {
    const auto value = ParseInteger(text);
    if (!value) return 1;
    bool clamped = false;
    const int result = ClampTo(*value, 1, kMaxMultiplier, clamped);
    if (clamped) findings_.Problem(kMultiplierClamped);
    return result;
  }

  void Barcode(std::string_view params) {
    const auto f = SplitFields(params, 8);
    if (f.size() < 9) return findings_.Problem(kTruncated);
    const auto symbology = LookUpBarcode(f[3]);
    if (!symbology) {
      findings_.Skip("B tipo " + std::string(f[3].substr(0, 8)));
      return findings_.Problem(kUnknownBarcode);
    }
    if (f[3].size() == 3 && f[3][2] != '0')
      findings_.Skip("B " + std::string(f[3]) + " (adicional)");
    BarcodeItem code;
    code.at = {Coordinate(f[0], refX_), Coordinate(f[1], refY_), Anchor::ContentTopLeft,
               RotationOf(f[2])};
    code.symbology = *symbology;
    code.module = Number(f[4], 1, kMaxBarWidth, 2);
    const int wide = Number(f[5], 1, kMaxBarWidth, code.module * 3);
    code.ratio = wide > code.module ? static_cast<double>(wide) / code.module : 1.0;
    code.height = Number(f[6], 1, kMaxCoordinate, 50);
    code.humanReadable = f[7] == "B";
    bool plain = true;
    code.data = support::CutTo(ParseDataField(f[8], plain), kMaxBarcodeDataBytes, findings_);
    if (!plain) findings_.Skip("B com variável ou contador");
    Add(std::move(code));
  }

  // b: x, y, type, the type's options, then the quoted data. The options come before the first
  // quote; QR's may run together without commas.
  void Barcode2d(std::string_view params) {
    const auto head = SplitFields(params, 3);
    if (head.size() < 3) return findings_.Problem(kTruncated);
    const std::string_view rest = head.size() > 3 ? head[3] : std::string_view{};
    const std::size_t quote = rest.find('"');
    const std::string_view options = rest.substr(0, quote);
    const std::string_view dataField =
        quote == std::string_view::npos ? std::string_view{} : rest.substr(quote);
    BarcodeItem code;
    code.at = {Coordinate(head[0], refX_), Coordinate(head[1], refY_), Anchor::ContentTopLeft,
               Rotation::R0};
    bool plain = true;
    std::string data = ParseDataField(dataField, plain);
    const std::string_view type = head[2];
    if (type == "Q") {
      Qr(options, code, data);
    } else if (type == "D") {
      DataMatrix(options, code);
    } else if (type == "P") {
      Pdf417(options, code);
    } else if (type == "M") {
      MaxiCode(options, code, data);
    } else {
      return findings_.Skip("b tipo " + std::string(type.substr(0, 8)));
    }
    code.data = support::CutTo(data, kMaxBarcodeDataBytes, findings_);
    Add(std::move(code));
  }

  // Options m (model), s (scale: the module), e (L/M/Q/H), i (A automatic, M manual: then the
  // data starts with its mode letter N/A/K, or B and a four-digit byte count), D (append).
  void Qr(std::string_view options, BarcodeItem& code, std::string& data) {
    code.symbology = Symbology::Qr;
    code.module = kQrDefaultModule;
    code.eccLevel = 2;
    bool manual = false;
    for (std::size_t i = 0; i < options.size(); ++i) {
      const char option = options[i];
      std::size_t end = i + 1;
      if (option == 'e' || option == 'i') {
        if (end >= options.size()) break;
        const char value = options[end];
        if (option == 'e') code.eccLevel = EccLevelOf(value, code.eccLevel);
        if (option == 'i') manual = value == 'M';
        i = end;
        continue;
      }
      while (end < options.size() && IsDigit(options[end])) ++end;
      if (option == 's') code.module = Number(options.substr(i + 1, end - i - 1), 1, kMaxModule, 3);
      i = end - 1;
    }
    if (manual && !data.empty()) {
      const char mode = data.front();
      data.erase(0, mode == 'B' ? std::min<std::size_t>(5, data.size()) : 1);
    }
  }

  static int EccLevelOf(char letter, int fallback) {
    switch (letter) {
      case 'L':
        return 1;
      case 'M':
        return 2;
      case 'Q':
        return 3;
      case 'H':
        return 4;
      default:
        return fallback;
    }
  }

  // Options c (columns), r (rows), h (module size, dots), v (reverse).
  void DataMatrix(std::string_view options, BarcodeItem& code) {
    code.symbology = Symbology::DataMatrix;
    code.module = kDataMatrixDefaultModule;
    code.eccLevel = 200;
    for (std::string_view option : SplitFields(options, options.size())) {
      if (option.empty()) continue;
      const std::string_view value = option.substr(1);
      switch (option.front()) {
        case 'c':
          code.columns = Number(value, 0, 144, 0);
          break;
        case 'r':
          code.rows = Number(value, 0, 144, 0);
          break;
        case 'h':
          code.module = Number(value, 1, kMaxDataMatrixModule, kDataMatrixDefaultModule);
          break;
        case 'v':
          findings_.Problem(kDataMatrixReverse);
          break;
        default:
          break;
      }
    }
  }

  // Maximum width and height (the printer fits the symbol inside them; the preview draws it from
  // the area's top-left), then s (security 0-8), x (module), y (bar height), r/l (maximum rows
  // and columns), o (rotation, clockwise in the Intermec emulation); f, c, p, d, t change
  // nothing the model holds.
  void Pdf417(std::string_view options, BarcodeItem& code) {
    code.symbology = Symbology::Pdf417;
    code.module = kPdf417DefaultModule;
    code.height = 0;
    std::size_t positional = 0;
    for (std::string_view option : SplitFields(options, options.size())) {
      if (option.empty()) continue;
      if (IsDigit(option.front()) && positional < 2) {
        ++positional;
        continue;
      }
      const std::string_view value = option.substr(1);
      switch (option.front()) {
        case 's':
          code.eccLevel = Number(value, 0, 8, 0);
          break;
        case 'x':
          code.module = Number(value, 1, kMaxModule, kPdf417DefaultModule);
          break;
        case 'y':
          code.height = Number(value, 1, kMaxModule, 0);
          break;
        case 'r':
          code.rows = Number(value, 0, 90, 0);
          break;
        case 'l':
          code.columns = Number(value, 0, 30, 0);
          break;
        case 'o':
          code.at.rotation = RotationOf(value);
          break;
        default:
          break;
      }
    }
    if (code.height == 0) code.height = code.module * 4;  // EPL: four times the module
  }

  // Option m (mode 2, 3, 4, 6). For modes 2 and 3 the data is "class,country,postal code,low
  // priority message"; the model takes the primary message first (postal code, country, class)
  // and the rest after it, as DPL writes it. Without m the printer picks mode 2 for an all-digit
  // postal code and mode 3 otherwise.
  void MaxiCode(std::string_view options, BarcodeItem& code, std::string& data) {
    code.symbology = Symbology::MaxiCode;
    for (std::string_view option : SplitFields(options, options.size())) {
      if (option.size() > 1 && option.front() == 'm') code.mode = Number(option.substr(1), 2, 6, 0);
    }
    const auto parts = SplitFields(data, 3);
    if (parts.size() == 4 && (code.mode == 0 || code.mode == 2 || code.mode == 3)) {
      if (code.mode == 0) {
        const std::string_view postal = parts[2];
        const bool digits = !postal.empty() && std::all_of(postal.begin(), postal.end(), IsDigit);
        code.mode = digits ? 2 : 3;
      }
      data = std::string(parts[2]) + std::string(parts[1]) + std::string(parts[0]) +
             std::string(parts[3]);
    }
  }

  void Line(std::string_view params, Ink ink) {
    const auto f = SplitFields(params, 4);
    if (f.size() < 4) return findings_.Problem(kTruncated);
    BoxItem box;
    box.at = {Coordinate(f[0], refX_), Coordinate(f[1], refY_), Anchor::ContentTopLeft,
              Rotation::R0};
    box.width = Number(f[2], 0, kMaxCoordinate, 0);
    box.height = Number(f[3], 0, kMaxCoordinate, 0);
    box.thickness = std::max(1, std::min(box.width, box.height));
    box.ink = ink;
    Add(std::move(box));
  }

  void Diagonal(std::string_view params) {
    const auto f = SplitFields(params, 5);
    if (f.size() < 5) return findings_.Problem(kTruncated);
    LineItem line;
    line.x1 = Coordinate(f[0], refX_);
    line.y1 = Coordinate(f[1], refY_);
    line.thickness = Number(f[2], 1, kMaxCoordinate, 1);
    line.x2 = Coordinate(f[3], refX_);
    line.y2 = Coordinate(f[4], refY_);
    Add(std::move(line));
  }

  void Box(std::string_view params) {
    const auto f = SplitFields(params, 5);
    if (f.size() < 5) return findings_.Problem(kTruncated);
    const int x1 = Coordinate(f[0], refX_);
    const int y1 = Coordinate(f[1], refY_);
    const int x2 = Coordinate(f[3], refX_);
    const int y2 = Coordinate(f[4], refY_);
    BoxItem box;
    box.at = {std::min(x1, x2), std::min(y1, y2), Anchor::ContentTopLeft, Rotation::R0};
    box.width = std::max(x1, x2) - box.at.x;
    box.height = std::max(y1, y2) - box.at.y;
    box.thickness = Number(f[2], 1, kMaxCoordinate, 1);
    Add(std::move(box));
  }

  // GWx,y,bytes a row,rows then the raw rows right after a comma (or, as Zebra corrected its
  // manual, a line end). A 0 bit prints. The size field may lie: never read past the job, cut
  // what passes the model's bound, and say so.
  void Graphic(std::string_view line) {
    // The cursor has already read past the line; the data is read again from the bytes.
    const std::string_view job = cursor_.Job();
    const std::size_t start = static_cast<std::size_t>(line.data() - job.data()) + 2;
    // Four numbers and their commas; the data starts after the fourth field's separator.
    std::array<long long, 4> values{};
    std::size_t pos = start;
    for (std::size_t field = 0; field < 4; ++field) {
      const std::size_t begin = pos;
      while (pos < job.size() && (IsDigit(job[pos]) || job[pos] == '-')) ++pos;
      const auto value = ParseInteger(job.substr(begin, pos - begin));
      if (!value) return findings_.Problem(kTruncated);
      values[field] = *value;
      if (field < 3) {
        if (pos >= job.size() || job[pos] != ',') return findings_.Problem(kTruncated);
        ++pos;
      }
    }
    if (pos < job.size() && job[pos] == ',') {
      ++pos;
    } else if (pos < job.size() && (job[pos] == '\r' || job[pos] == '\n')) {
      if (job[pos] == '\r') ++pos;
      if (pos < job.size() && job[pos] == '\n') ++pos;
    } else {
      findings_.Problem(kGraphicNoSeparator);
    }
    bool clamped = false;
    const int rowBytes = ClampTo(values[2], 0, kMaxWidthDots / 8, clamped);
    int rows = ClampTo(values[3], 0, kMaxLengthDots, clamped);
    if (clamped) findings_.Problem(kGraphicTooLarge);
    const std::size_t sourceRow = static_cast<std::size_t>(std::max<long long>(values[2], 0));
    const std::size_t declared =
        sourceRow * static_cast<std::size_t>(std::max<long long>(values[3], 0));
    cursor_.MoveTo(pos);
    const std::string_view bytes = cursor_.Take(declared);
    if (bytes.size() < declared) {
      // Only the rows the job holds are drawn: a size field must not make the picture larger
      // than the bytes behind it.
      findings_.Problem(kGraphicShort);
      rows = std::min<int>(rows, static_cast<int>((bytes.size() + sourceRow - 1) / sourceRow));
    }
    const std::size_t size = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows);
    if (size == 0) return;
    if (bitmapBytes_ + size > support::kMaxBitmapBytesPerJob) {
      return findings_.Problem(kGraphicBudget);
    }
    bitmapBytes_ += size;
    BitmapItem bitmap;
    bitmap.at = {Bounded(values[0], 0, kMaxCoordinate) + refX_,
                 Bounded(values[1], 0, kMaxCoordinate) + refY_, Anchor::ContentTopLeft,
                 Rotation::R0};
    bitmap.width = rowBytes * 8;
    bitmap.height = rows;
    // A byte the job does not hold prints nothing.
    bitmap.bits.assign(size, 0);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < rowBytes; ++column) {
        const std::size_t index =
            static_cast<std::size_t>(row) * sourceRow + static_cast<std::size_t>(column);
        if (index < bytes.size()) {
          bitmap.bits[static_cast<std::size_t>(row) * static_cast<std::size_t>(rowBytes) +
                      static_cast<std::size_t>(column)] =
              static_cast<std::uint8_t>(~static_cast<std::uint8_t>(bytes[index]));
        }
      }
    }
    if (bitmap.width > 0 && bitmap.height > 0) Add(std::move(bitmap));
  }

  // FS"name" … FE stores a form in the printer: nothing between them prints now.
  void SkipStoredForm() {
    findings_.Skip("FS");
    while (!cursor_.AtEnd()) {
      if (TrimLeft(cursor_.NextLine()).substr(0, 2) == "FE") return;
    }
    findings_.Problem(kFormStoreOpen);
  }

  // GM"name"size, then `size` bytes of PCX data on the following bytes.
  void SkipStoredGraphic(std::string_view line) {
    findings_.Skip("GM");
    const std::size_t close = line.rfind('"');
    if (close == std::string_view::npos || close == 2) return;
    std::string_view size = line.substr(close + 1);
    if (!size.empty() && size.front() == ',') size.remove_prefix(1);
    const auto count = ParseInteger(size);
    if (!count || *count <= 0) return;
    cursor_.Take(static_cast<std::size_t>(*count));
  }

  LineCursor cursor_;
  Findings findings_;
  LabelFormat current_;
  bool printed_ = false;
  int width_ = 0;
  int length_ = 0;
  int refX_ = 0;
  int refY_ = 0;
  bool upsideDown_ = false;
  // Something changed since the last P: the next P is a new label, else more copies of it.
  bool dirty_ = true;
  std::size_t bitmapBytes_ = 0;
  CodePage codePage_ = CodePage::Windows1252;
};

}  // namespace

Interpretation ReadPplb(std::string_view job) {
  PplbReader reader(support::WithoutByteOrderMark(job));
  return reader.Run();
}

}  // namespace kalvero::render

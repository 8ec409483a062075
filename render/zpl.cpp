// ZPL II (the Argox PPLZ language) read into the label model: each ^XA…^XZ format becomes a
// LabelFormat, each ^FO/^FT … ^FS field an item. The reader makes one pass over the job: a
// command's parameters run to the next prefix character, so no byte is looked at more than a
// fixed number of times, and every size a job states is checked before anything is allocated.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "render/code_pages.h"
#include "render/interpreters.h"
#include "render/zpl_graphic.h"

namespace kalvero::render {
namespace {

// The range ZPL gives positions, sizes and heights.
constexpr int kMaxCoordinate = 32'000;
// ^XG, ^A bitmap fonts and ^BQ scale by whole factors up to this.
constexpr int kMaxMagnification = 10;
// All the graphics of one job together (the bytes of their pictures, each recall counted):
// a job of a few bytes may declare a large picture many times over.
constexpr std::size_t kMaxGraphicBytesPerJob = 64ull * 1024 * 1024;
constexpr std::size_t kMaxGraphicBytes = kMaxGraphicDots / 8;
// Hex escapes (^FH) take three bytes for one: a field keeps this much raw data before decoding.
constexpr std::size_t kMaxRawFieldBytes = 3 * std::max(kMaxTextBytes, kMaxBarcodeDataBytes);
constexpr std::size_t kMaxGraphicNameBytes = 16;
// The items that recalling stored formats (^XF) may add to a job, all its labels together: a
// few bytes recall a whole format.
constexpr std::size_t kMaxRecalledItemsPerJob = 10 * kMaxItemsPerLabel;
// ^GS: the symbols its field data's letters A, B and C stand for.
constexpr std::array<std::string_view, 3> kGraphicSymbols = {"®", "©", "™"};

// Power-up defaults.
constexpr int kDefaultModule = 2;
constexpr double kDefaultRatio = 3.0;
constexpr double kMinRatio = 2.0;
constexpr int kDefaultBarHeight = 10;
constexpr int kMaxModule = 10;
constexpr int kDefaultScalableHeight = 15;
constexpr int kDefaultScalableWidth = 12;
constexpr int kDefaultQrMagnification = 2;  // at 8 dots/mm
constexpr char kDefaultHexIndicator = '_';
constexpr char kDefaultDataMatrixEscape = '_';
constexpr char kGroupSeparator = '\x1D';  // FNC1 inside GS1 data
constexpr int kUccCaseDigits = 19;

// What the operator reads (Brazilian Portuguese).
constexpr std::string_view kTruncated = "O trabalho termina no meio do comando ";
constexpr std::string_view kNoFormatEnd =
    "O trabalho termina sem ^XZ: a última etiqueta foi lida até onde ele acaba.";
constexpr std::string_view kOutOfRange = "Número fora do intervalo aceito em ";
constexpr std::string_view kOutOfRangeTail = ": foi usado o limite do comando.";
constexpr std::string_view kNotANumber = "Parâmetro que não é número em ";
constexpr std::string_view kNotANumberTail = ": foi usado o valor padrão.";
constexpr std::string_view kGraphicSize = "O gráfico de ";
constexpr std::string_view kGraphicSizeTail = " não tem o tamanho que declara.";
constexpr std::string_view kGraphicCrcTail = " não confere com o seu CRC.";
constexpr std::string_view kGraphicBrokenTail = " não pôde ser decodificado e não foi desenhado.";
constexpr std::string_view kGraphicTooLargeTail =
    " é maior que a maior etiqueta: foi cortado nesse tamanho.";
constexpr std::string_view kGraphicBudget =
    "O trabalho tem mais gráficos do que a prévia comporta: os excedentes não foram desenhados.";
constexpr std::string_view kGraphicMissing = "O gráfico ";
constexpr std::string_view kGraphicMissingTail = " não foi carregado neste trabalho (~DG).";
constexpr std::string_view kTooManyLabels =
    "O trabalho tem mais de 500 etiquetas: as seguintes não foram lidas.";
constexpr std::string_view kTooManyItems =
    "Uma etiqueta tem mais de 20000 elementos: os seguintes não foram desenhados.";
constexpr std::string_view kTextTooLong = "Um texto passa de 4096 bytes: foi cortado.";
constexpr std::string_view kBarcodeTooLong =
    "Os dados de um código de barras passam de 8192 bytes: foram cortados.";
constexpr std::string_view kCodePageUnknown = "A página de código ^CI";
constexpr std::string_view kCodePageUnknownTail =
    " não é conhecida pela prévia: o texto foi lido como Windows-1252.";
constexpr std::string_view kRightJustified =
    "Campo justificado à direita (^FO, ^FT ou ^FW): a prévia o desenha a partir da esquerda.";
constexpr std::string_view kUnreadableCommand =
    "Há bytes após um prefixo de comando que não formam um comando ZPL: foram ignorados.";
constexpr std::string_view kOutOfMemory = "Memória insuficiente para ler o trabalho ZPL.";
constexpr std::string_view kFormatMissing = "O formato ";
constexpr std::string_view kFormatMissingTail = " não foi armazenado neste trabalho (^DF).";
constexpr std::string_view kTooManyRecalled =
    "O trabalho chama formatos armazenados (^XF) vezes demais: os elementos excedentes não "
    "foram desenhados.";
constexpr std::string_view kUnits =
    "^MU muda a unidade das medidas: a prévia leu as medidas em pontos.";

// A bitmap font's matrix at 8 dots/mm; the cell adds the gap between characters (derived from
// the characters per millimetre of the same table).
struct BitmapFont {
  char name;
  int height;
  int width;
  int cellWidth;
  bool upperCaseOnly;
};
constexpr std::array<BitmapFont, 8> kBitmapFonts = {{
    {'A', 9, 5, 6, false},
    {'B', 11, 7, 9, true},
    {'C', 18, 10, 12, false},
    {'D', 18, 10, 12, false},
    {'E', 28, 15, 20, false},
    {'F', 26, 13, 16, false},
    {'G', 60, 40, 48, false},
    {'H', 21, 13, 19, true},
}};

const BitmapFont* FindBitmapFont(char name) {
  for (const BitmapFont& f : kBitmapFonts) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
bool IsSpace(char c) {
  return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsPrintable(char c) {
  return c > ' ' && c < 0x7F;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The first letter of a parameter, upper case; 0 when it is empty.
char Letter(std::string_view s) {
  s = Trim(s);
  return s.empty() ? '\0' : Upper(s.front());
}

std::optional<Rotation> RotationOf(char letter) {
  switch (letter) {
    case 'N':
      return Rotation::R0;
    case 'R':
      return Rotation::R90;
    case 'I':
      return Rotation::R180;
    case 'B':
      return Rotation::R270;
    default:
      return std::nullopt;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ^FH: the indicator followed by two hex digits is that byte.
std::string ApplyHexEscapes(std::string_view data, char indicator) {
  std::string out;
  out.reserve(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == indicator && i + 2 < data.size()) {
      const int hi = HexDigit(data[i + 1]);
      const int lo = HexDigit(data[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(data[i]);
  }
  return out;
}

// Parameters split at the delimiter; the last one keeps whatever follows.
struct Params {
  static constexpr std::size_t kMax = 12;
  std::array<std::string_view, kMax> part{};
  std::size_t count = 0;
  std::string_view operator[](std::size_t i) const {
    return i < count ? part[i] : std::string_view{};
  }
};

Params Split(std::string_view text, char delimiter, std::size_t max = Params::kMax) {
  Params p;
  while (p.count + 1 < max) {
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos) break;
    p.part[p.count++] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
  p.part[p.count++] = text;
  return p;
}

struct Number {
  bool present = false;
  bool valid = false;
  long long value = 0;
};

Number ParseNumber(std::string_view s) {
  constexpr long long kSaturate = 1'000'000'000'000LL;
  Number n;
  s = Trim(s);
  if (s.empty()) return n;
  n.present = true;
  bool negative = false;
  if (s.front() == '-' || s.front() == '+') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  bool digits = false;
  for (char c : s) {
    if (!IsDigit(c)) break;
    digits = true;
    n.value = std::min(kSaturate, n.value * 10 + (c - '0'));
  }
  n.valid = digits;
  if (negative) n.value = -n.value;
  return n;
}

std::optional<double> ParseDecimal(std::string_view s) {
  s = Trim(s);
  if (s.empty()) return std::nullopt;
  double value = 0;
  double scale = 0;
  bool digits = false;
  for (char c : s) {
    if (IsDigit(c)) {
      digits = true;
      if (scale == 0) {
        value = std::min(1e9, value * 10 + (c - '0'));
      } else {
        value += (c - '0') * scale;
        scale /= 10;
      }
    } else if (c == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  if (!digits) return std::nullopt;
  return value;
}

int Magnification(int requested, int base) {
  if (requested <= 0 || base <= 0) return 0;
  return std::clamp((requested + base / 2) / base, 1, kMaxMagnification);
}

// Code 128 field data with ZPL's invocation codes, as a Code 128 encoder takes it.
struct Code128Data {
  Symbology symbology = Symbology::Code128B;
  std::string data;
};

int Mod10CheckDigit(std::string_view digits) {
  int sum = 0;
  bool three = true;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += (*it - '0') * (three ? 3 : 1);
    three = !three;
  }
  return (10 - sum % 10) % 10;
}

Code128Data ReadCode128(std::string_view raw, char mode) {
  Code128Data out;
  if (mode == 'U') {
    // UCC case mode: 19 digits (cut or padded with zeros to the right) and their check digit.
    std::string digits;
    for (char c : raw) {
      if (IsDigit(c) && digits.size() < kUccCaseDigits) digits.push_back(c);
    }
    digits.resize(kUccCaseDigits, '0');
    digits.push_back(static_cast<char>('0' + Mod10CheckDigit(digits)));
    out.symbology = Symbology::Gs1_128;
    out.data = std::move(digits);
    return out;
  }
  if (mode == 'A') {
    out.symbology = Symbology::Code128;
    out.data.assign(raw);
    return out;
  }
  if (mode == 'D' && raw.find('(') != std::string_view::npos) {
    // Application identifiers written in parentheses: passed as they stand, spaces left out.
    for (char c : raw) {
      if (c != ' ') out.data.push_back(c);
    }
    out.symbology = Symbology::Gs1_128;
    return out;
  }
  char subset = 'B';
  std::size_t i = 0;
  if (raw.size() >= 2 && raw[0] == '>') {
    switch (raw[1]) {
      case '9':
        subset = 'A';
        i = 2;
        break;
      case ':':
        subset = 'B';
        i = 2;
        break;
      case ';':
        subset = 'C';
        i = 2;
        break;
      default:
        break;
    }
  }
  const char start = subset;
  bool switched = false;
  bool gs1 = mode == 'D';
  auto switchTo = [&](char next) {
    if (next != subset) switched = true;
    subset = next;
  };
  while (i < raw.size()) {
    const char c = raw[i];
    if (c == '>' && i + 1 < raw.size()) {
      const char code = raw[i + 1];
      i += 2;
      switch (code) {
        case '<':
          out.data.push_back('>');
          break;
        case '0':
          out.data.push_back('^');
          break;
        case '=':
          out.data.push_back('~');
          break;
        case '1':
          out.data.push_back(subset == 'A' ? '\x1F' : '\x7F');
          break;
        case '5':
          switchTo('C');
          break;
        case '6':
          if (subset != 'B') switchTo('B');  // in subset B it is FNC 4
          break;
        case '7':
          if (subset != 'A') switchTo('A');  // in subset A it is FNC 4
          break;
        case '8':
          if (out.data.empty()) {
            gs1 = true;
          } else {
            out.data.push_back(kGroupSeparator);
          }
          break;
        case '9':
          switchTo('A');
          break;
        case ':':
          switchTo('B');
          break;
        case ';':
          switchTo('C');
          break;
        default:
          break;  // FNC 2, FNC 3, SHIFT and unknown codes carry no data
      }
      continue;
    }
    if (subset == 'C') {
      // Digit pairs: a non-digit first of a pair is dropped, a non-digit second drops the pair,
      // a lone digit before a code change or the end is dropped.
      if (!IsDigit(c)) {
        ++i;
      } else if (i + 1 < raw.size() && IsDigit(raw[i + 1])) {
        out.data.append(raw.substr(i, 2));
        i += 2;
      } else if (i + 1 < raw.size() && raw[i + 1] != '>') {
        i += 2;
      } else {
        ++i;
      }
      continue;
    }
    out.data.push_back(c);
    ++i;
  }
  if (gs1) {
    out.symbology = Symbology::Gs1_128;
  } else if (switched) {
    out.symbology = Symbology::Code128;
  } else {
    out.symbology = start == 'A'   ? Symbology::Code128A
                    : start == 'C' ? Symbology::Code128C
                                   : Symbology::Code128B;
  }
  return out;
}

// ^BQ field data: "<error correction><input mode>," before the data; manual input adds the
// character mode (N, A, K, or B with a four-digit count).
std::string ReadQrData(std::string_view raw, int& eccLevel) {
  std::size_t comma = raw.find(',');
  if (comma != std::string_view::npos && !raw.empty() && raw[0] == 'D' && comma > 2) {
    // Structured append ("D" with its symbol numbers and parity) before the usual switches.
    raw.remove_prefix(comma + 1);
    comma = raw.find(',');
  }
  if (comma == std::string_view::npos || comma > 2) return std::string(raw);
  const std::string_view switches = raw.substr(0, comma);
  std::string_view data = raw.substr(comma + 1);
  for (char s : switches) {
    switch (Upper(s)) {
      case 'L':
        eccLevel = 1;
        break;
      case 'M':
        eccLevel = 2;
        break;
      case 'Q':
        eccLevel = 3;
        break;
      case 'H':
        eccLevel = 4;
        break;
      default:
        break;
    }
  }
  const bool manual = switches.size() == 2 && Upper(switches[1]) == 'M';
  if (manual && !data.empty()) {
    const char charMode = Upper(data.front());
    if (charMode == 'B') {
      std::size_t digits = 1;
      while (digits < data.size() && digits <= 4 && IsDigit(data[digits])) ++digits;
      data.remove_prefix(digits);
    } else if (charMode == 'N' || charMode == 'A' || charMode == 'K') {
      data.remove_prefix(1);
    }
  }
  return std::string(data);
}

// ^BX (ECC 200) escapes: _1 FNC1 (a GS inside the data), _dNNN a byte, _X a control character,
// __ the escape itself; _2, _3 and _5NNN carry no data.
std::string ReadDataMatrixData(std::string_view raw, char escape) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != escape || i + 1 >= raw.size()) {
      out.push_back(raw[i]);
      continue;
    }
    const char code = raw[i + 1];
    if (code == escape) {
      out.push_back(escape);
      ++i;
    } else if (code == '1') {
      if (!out.empty()) out.push_back(kGroupSeparator);
      ++i;
    } else if (code == '2' || code == '3') {
      ++i;
    } else if (code == '5' && i + 4 < raw.size()) {
      i += 4;
    } else if (code == 'd' && i + 4 < raw.size() && IsDigit(raw[i + 2]) && IsDigit(raw[i + 3]) &&
               IsDigit(raw[i + 4])) {
      const int value = (raw[i + 2] - '0') * 100 + (raw[i + 3] - '0') * 10 + (raw[i + 4] - '0');
      out.push_back(static_cast<char>(value & 0xFF));
      i += 4;
    } else if (code == 'X' && i + 2 < raw.size()) {
      out.push_back(static_cast<char>((raw[i + 2] - 64) & 0x7F));
      i += 2;
    } else {
      out.push_back(raw[i]);
    }
  }
  return out;
}

// A stored graphic's key: its name without device and extension, upper case.
std::string GraphicKey(std::string_view name) {
  name = Trim(name);
  if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
    name.remove_prefix(colon + 1);
  }
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    name = name.substr(0, dot);
  }
  std::string key;
  for (char c : name.substr(0, kMaxGraphicNameBytes)) {
    key.push_back(IsPrintable(c) ? Upper(c) : '?');
  }
  return key.empty() ? std::string("UNKNOWN") : key;
}

struct StoredGraphic {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;
};

enum class FieldKind { Text, Barcode, Box, Ellipse, Diagonal, Graphic, None };
enum class BarcodeForm { Plain, Code128, Qr, DataMatrix, Codabar };

struct Field {
  bool typeset = false;  // ^FT rather than ^FO
  int x = 0;
  int y = 0;
  // ^A for this field
  bool fontGiven = false;
  char font = 'A';
  bool namedFont = false;  // ^A@
  std::optional<Rotation> fontRotation;
  int fontHeight = 0;
  int fontWidth = 0;
  FieldKind kind = FieldKind::Text;
  BarcodeItem barcode;
  BarcodeForm barcodeForm = BarcodeForm::Plain;
  char code128Mode = 'N';
  char codabarStart = 'A';
  char codabarStop = 'A';
  char dataMatrixEscape = kDefaultDataMatrixEscape;
  BoxItem box;
  EllipseItem ellipse;
  int diagonalWidth = 0;
  int diagonalHeight = 0;
  bool diagonalLeansRight = true;
  LineItem diagonal;
  BitmapItem bitmap;
  bool reverse = false;
  bool hex = false;
  char hexIndicator = kDefaultHexIndicator;
  std::optional<TextBlock> block;
  bool hasData = false;
  std::string data;
  int number = -1;      // ^FN: a variable of a stored format
  bool symbol = false;  // ^GS
};

// A format stored with ^DF: what it draws as it stands, and its numbered fields, which the
// format that recalls it (^XF) fills with ^FN.
struct StoredFormat {
  std::vector<Item> items;
  std::vector<Field> variables;
};

// What a format starts from; ^CF, ^FW and ^BY change it for the rest of the format.
struct FormatDefaults {
  char font = 'A';
  int fontHeight = 0;
  int fontWidth = 0;
  Rotation rotation = Rotation::R0;
  int module = kDefaultModule;
  double ratio = kDefaultRatio;
  int barHeight = kDefaultBarHeight;
};

class ZplReader {
 public:
  explicit ZplReader(std::string_view job) : job_(job) {}

  Interpretation Read() {
    result_.language = Language::Zpl;
    while (pos_ < job_.size() && !stopped_) {
      const char c = job_[pos_];
      if (c != caret_ && c != tilde_) {
        ++pos_;  // line breaks, spaces, and text outside any command
        continue;
      }
      const bool control = c == tilde_;
      if (pos_ + 2 >= job_.size()) {
        Truncated(std::string(1, control ? '~' : '^') + std::string(job_.substr(pos_ + 1)));
        pos_ = job_.size();
        break;
      }
      const char a = Upper(job_[pos_ + 1]);
      const char b = Upper(job_[pos_ + 2]);
      pos_ += 3;
      if (control) {
        ControlCommand(a, b);
      } else {
        FormatCommand(a, b);
      }
    }
    if (inFormat_) {
      Problem(std::string(kNoFormatEnd));
      EndFormat();
    }
    return std::move(result_);
  }

 private:
  // ---- reading the job ----

  // A command's parameters: up to the next prefix character.
  std::string_view ReadParams() {
    const std::size_t start = pos_;
    while (pos_ < job_.size() && job_[pos_] != caret_ && job_[pos_] != tilde_) ++pos_;
    return job_.substr(start, pos_ - start);
  }

  // Field data and comments: up to the next format prefix; the line breaks a job carries for
  // readability are not part of it.
  std::string_view ReadData() {
    const std::size_t start = pos_;
    const std::size_t end = job_.find(caret_, pos_);
    pos_ = end == std::string_view::npos ? job_.size() : end;
    return job_.substr(start, pos_ - start);
  }

  static std::string Name(char prefix, char a, char b) {
    std::string name(1, prefix);
    name.push_back(a);
    name.push_back(b);
    return name;
  }

  void Skip(std::string name) {
    if (skippedSeen_.insert(name).second) result_.skipped.push_back(std::move(name));
  }

  void Problem(std::string text) {
    if (problemsSeen_.insert(text).second) result_.problems.push_back(std::move(text));
  }

  void Truncated(const std::string& name) {
    std::string shown;
    for (char c : name.substr(0, 3)) shown.push_back(IsPrintable(c) ? c : '?');
    Problem(std::string(kTruncated) + shown + ".");
  }

  int Int(const Params& p, std::size_t i, int fallback, int lo, int hi, const char* name) {
    const Number n = ParseNumber(p[i]);
    if (!n.present) return fallback;
    if (!n.valid) {
      Problem(std::string(kNotANumber) + name + std::string(kNotANumberTail));
      return fallback;
    }
    if (n.value < lo || n.value > hi) {
      Problem(std::string(kOutOfRange) + name + std::string(kOutOfRangeTail));
      return static_cast<int>(std::clamp<long long>(n.value, lo, hi));
    }
    return static_cast<int>(n.value);
  }

  static bool YesNo(std::string_view s, bool fallback) {
    const char c = Letter(s);
    if (c == 'Y') return true;
    if (c == 'N') return false;
    return fallback;
  }

  // ---- ~ commands ----

  void ControlCommand(char a, char b) {
    const std::string name = Name('~', a, b);
    if (a == 'C' && (b == 'C' || b == 'T' || b == 'D')) {
      ChangePrefix(b);
      return;
    }
    if (a == 'D' && b == 'G') {
      DownloadGraphic(ReadParams());
      return;
    }
    if (a == 'D' && b == 'Y') {
      DownloadObject();
      return;
    }
    if (a == 'E' && b == 'G') {  // erase the stored graphics
      graphics_.clear();
      ReadParams();
      return;
    }
    if (!IsPrintable(a) || !IsPrintable(b)) {
      Problem(std::string(kUnreadableCommand));
      return;
    }
    ReadParams();
    Skip(name);
  }

  void ChangePrefix(char which) {
    if (pos_ >= job_.size()) {
      Truncated(std::string(which == 'D' ? "^CD" : which == 'T' ? "^CT" : "^CC"));
      return;
    }
    const char next = job_[pos_++];
    // A prefix equal to another one, or a line break, would leave the job unreadable: ignored.
    if (IsSpace(next)) return;
    if (which == 'C' && next != tilde_ && next != delim_) caret_ = next;
    if (which == 'T' && next != caret_ && next != delim_) tilde_ = next;
    if (which == 'D' && next != caret_ && next != tilde_) delim_ = next;
  }

  // ~DGd:o.x,t,w,data
  void DownloadGraphic(std::string_view text) {
    const Params p = Split(text, delim_, 4);
    const std::string key = GraphicKey(p[0]);
    const Number total = ParseNumber(p[1]);
    const Number perRow = ParseNumber(p[2]);
    if (!total.valid || !perRow.valid || total.value <= 0 || perRow.value <= 0) {
      if (p.count < 4) Truncated("~DG");
      Problem(std::string(kGraphicSize) + "~DG" + std::string(kGraphicSizeTail));
      return;
    }
    std::size_t bytesPerRow = 0;
    std::size_t bytes = 0;
    if (!GraphicSize(total.value, perRow.value, "~DG", bytesPerRow, bytes)) return;
    zpl::DecodedGraphic decoded = zpl::DecodeAsciiGraphic(p[3], bytesPerRow, bytes);
    if (!GraphicProblems(decoded, "~DG")) return;
    StoredGraphic& g = graphics_[key];
    g.width = static_cast<int>(bytesPerRow * 8);
    g.height = static_cast<int>(bytes / bytesPerRow);
    g.bits = std::move(decoded.bytes);
  }

  // Checks a graphic's declared sizes, cut to what a label holds.
  bool GraphicSize(long long total, long long perRow, const char* name, std::size_t& bytesPerRow,
                   std::size_t& bytes) {
    if (total <= 0 || perRow <= 0) {
      Problem(std::string(kGraphicSize) + name + std::string(kGraphicSizeTail));
      return false;
    }
    if (perRow > static_cast<long long>(kMaxGraphicBytes)) {
      Problem(std::string(kGraphicSize) + name + std::string(kGraphicTooLargeTail));
      perRow = static_cast<long long>(kMaxGraphicBytes);
    }
    if (total % perRow != 0) {
      Problem(std::string(kGraphicSize) + name + std::string(kGraphicSizeTail));
    }
    long long rows = total / perRow;
    if (rows == 0) rows = 1;
    const long long maxRows = static_cast<long long>(kMaxGraphicBytes) / perRow;
    if (rows > maxRows) {
      Problem(std::string(kGraphicSize) + name + std::string(kGraphicTooLargeTail));
      rows = maxRows;
    }
    bytesPerRow = static_cast<std::size_t>(perRow);
    bytes = static_cast<std::size_t>(rows * perRow);
    if (graphicBytes_ + bytes > kMaxGraphicBytesPerJob) {
      Problem(std::string(kGraphicBudget));
      return false;
    }
    graphicBytes_ += bytes;
    return true;
  }

  // Names what went wrong with a decoded graphic; false when there is nothing to draw.
  bool GraphicProblems(const zpl::DecodedGraphic& g, const char* name) {
    if (g.crcMismatch) Problem(std::string(kGraphicSize) + name + std::string(kGraphicCrcTail));
    if (g.broken) {
      Problem(std::string(kGraphicSize) + name + std::string(kGraphicBrokenTail));
      return false;
    }
    if (g.sizeMismatch) Problem(std::string(kGraphicSize) + name + std::string(kGraphicSizeTail));
    return true;
  }

  // ---- ^ commands ----

  void FormatCommand(char a, char b) {
    if (a == 'C' && (b == 'C' || b == 'T' || b == 'D')) {
      ChangePrefix(b);
      return;
    }
    if (!inFormat_) {
      if (a == 'X' && b == 'A') {
        StartFormat();
      } else if (a == 'F' && (b == 'D' || b == 'X' || b == 'V')) {
        ReadData();  // outside a format: read past, not drawn
      } else {
        ReadParams();
      }
      return;
    }
    if (a == 'A') {
      FontCommand(b);
      return;
    }
    if (a == 'B') {
      BarcodeCommand(b);
      return;
    }
    const std::string name = Name('^', a, b);
    switch (static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b)) {
      case 'X' << 8 | 'A':
        ReadParams();
        return;  // a second ^XA inside a format
      case 'X' << 8 | 'Z':
        ReadParams();
        EndFormat();
        return;
      case 'F' << 8 | 'D':
      case 'F' << 8 | 'V':
        FieldData(ReadData());
        return;
      case 'F' << 8 | 'X':
        ReadData();
        return;
      case 'F' << 8 | 'S':
        ReadParams();
        FinishField();
        return;
      case 'F' << 8 | 'O':
        Origin(ReadParams(), false);
        return;
      case 'F' << 8 | 'T':
        Origin(ReadParams(), true);
        return;
      case 'F' << 8 | 'H': {
        const std::string_view t = Trim(ReadParams());
        field_.hex = true;
        field_.hexIndicator = t.empty() ? kDefaultHexIndicator : t.front();
        return;
      }
      case 'F' << 8 | 'R':
        ReadParams();
        field_.reverse = true;
        return;
      case 'F' << 8 | 'B':
        FieldBlock(ReadParams());
        return;
      case 'F' << 8 | 'W':
        FieldDefault(ReadParams());
        return;
      case 'C' << 8 | 'F':
        ChangeFont(ReadParams());
        return;
      case 'C' << 8 | 'I':
        CodePageCommand(ReadParams());
        return;
      case 'C' << 8 | 'W': {
        const std::string_view t = Trim(ReadParams());
        if (!t.empty()) downloadedFonts_.insert(Upper(t.front()));
        Skip(name);
        return;
      }
      case 'L' << 8 | 'H': {
        const Params p = Split(ReadParams(), delim_);
        homeX_ = Int(p, 0, 0, 0, kMaxCoordinate, "^LH");
        homeY_ = Int(p, 1, 0, 0, kMaxCoordinate, "^LH");
        return;
      }
      case 'L' << 8 | 'L': {
        const Params p = Split(ReadParams(), delim_);
        length_ = Int(p, 0, length_, 1, kMaxLengthDots, "^LL");
        return;
      }
      case 'P' << 8 | 'W': {
        const Params p = Split(ReadParams(), delim_);
        width_ = Int(p, 0, width_, 1, kMaxWidthDots, "^PW");
        return;
      }
      case 'P' << 8 | 'O': {
        const char c = Letter(ReadParams());
        if (c == 'I') upsideDown_ = true;
        if (c == 'N') upsideDown_ = false;
        return;
      }
      case 'L' << 8 | 'R': {
        const char c = Letter(ReadParams());
        if (c == 'Y') reverseAll_ = true;
        if (c == 'N') reverseAll_ = false;
        return;
      }
      case 'P' << 8 | 'Q': {
        const Params p = Split(ReadParams(), delim_);
        label_.copies = Int(p, 0, 1, 1, kMaxCopies, "^PQ");
        return;
      }
      case 'G' << 8 | 'B':
        GraphicBox(ReadParams());
        return;
      case 'G' << 8 | 'E':
        GraphicEllipse(ReadParams(), false);
        return;
      case 'G' << 8 | 'C':
        GraphicEllipse(ReadParams(), true);
        return;
      case 'G' << 8 | 'D':
        GraphicDiagonal(ReadParams());
        return;
      case 'G' << 8 | 'F':
        GraphicField();
        return;
      case 'X' << 8 | 'G':
        RecallGraphic(ReadParams(), true);
        return;
      case 'I' << 8 | 'M':
        RecallGraphic(ReadParams(), false);
        return;
      case 'S' << 8 | 'N': {  // serialized data: the first label shows its starting value
        const Params p = Split(ReadParams(), delim_);
        FieldData(p[0]);
        return;
      }
      case 'G' << 8 | 'S':
        GraphicSymbol(ReadParams());
        return;
      case 'D' << 8 | 'F':
        definingFormat_ = GraphicKey(ReadParams());
        return;
      case 'X' << 8 | 'F':
        RecallFormat(ReadParams());
        return;
      case 'F' << 8 | 'N': {
        const Params p = Split(ReadParams(), delim_);
        field_.number = Int(p, 0, 0, 0, 9999, "^FN");
        return;
      }
      case 'M' << 8 | 'U': {
        const char c = Letter(ReadParams());
        if (c == 'I' || c == 'M') Problem(std::string(kUnits));
        Skip(name);
        return;
      }
      default:
        break;
    }
    if (!IsPrintable(a) || !IsPrintable(b)) {
      Problem(std::string(kUnreadableCommand));
      return;
    }
    ReadParams();
    Skip(name);
  }

  void RecallFormat(std::string_view text) {
    const std::string key = GraphicKey(text);
    const auto it = formats_.find(key);
    if (it == formats_.end()) {
      Problem(std::string(kFormatMissing) + key + std::string(kFormatMissingTail));
      return;
    }
    for (const Item& item : it->second.items) {
      if (recalledItems_ >= kMaxRecalledItemsPerJob) {
        Problem(std::string(kTooManyRecalled));
        return;
      }
      if (const auto* bitmap = std::get_if<BitmapItem>(&item)) {
        if (graphicBytes_ + bitmap->bits.size() > kMaxGraphicBytesPerJob) {
          Problem(std::string(kGraphicBudget));
          continue;
        }
        graphicBytes_ += bitmap->bits.size();
      }
      ++recalledItems_;
      AddItem(item);
    }
    if (recalledItems_ + it->second.variables.size() > kMaxRecalledItemsPerJob) {
      Problem(std::string(kTooManyRecalled));
      return;
    }
    recalledItems_ += it->second.variables.size();
    recalledVariables_.insert(recalledVariables_.end(), it->second.variables.begin(),
                              it->second.variables.end());
  }

  // ^GSo,h,w: a registered, copyright or trade mark sign as text of that size.
  void GraphicSymbol(std::string_view text) {
    const Params p = Split(text, delim_);
    field_.fontGiven = true;
    field_.font = '0';
    field_.namedFont = false;
    field_.fontRotation = RotationOf(Letter(p[0]));
    field_.fontHeight = Int(p, 1, 0, 0, kMaxCoordinate, "^GS");
    field_.fontWidth = Int(p, 2, 0, 0, kMaxCoordinate, "^GS");
    field_.symbol = true;
  }

  void StartFormat() {
    ReadParams();
    if (result_.labels.size() >= kMaxLabelsPerJob) {
      Problem(std::string(kTooManyLabels));
      stopped_ = true;
      return;
    }
    inFormat_ = true;
    label_ = LabelFormat{};
    defaults_ = FormatDefaults{};
    defaultJustify_ = 0;
    field_ = Field{};
    definingFormat_.reset();
    definedVariables_.clear();
    recalledVariables_.clear();
    fieldValues_.clear();
  }

  void EndFormat() {
    if (field_.hasData || (field_.kind != FieldKind::Text && field_.kind != FieldKind::None)) {
      FinishField();
    }
    if (definingFormat_) {
      // Stored, not printed.
      StoredFormat& stored = formats_[*definingFormat_];
      stored.items = std::move(label_.items);
      stored.variables = std::move(definedVariables_);
      definingFormat_.reset();
      definedVariables_.clear();
      label_ = LabelFormat{};
      inFormat_ = false;
      return;
    }
    for (Field& variable : recalledVariables_) {
      const auto value = fieldValues_.find(variable.number);
      field_ = std::move(variable);
      field_.number = -1;
      if (value != fieldValues_.end()) {
        field_.data = value->second;
        field_.hasData = true;
        field_.hex = false;
      }
      FinishField();
    }
    recalledVariables_.clear();
    fieldValues_.clear();
    label_.width = width_;
    label_.length = length_;
    label_.upsideDown = upsideDown_;
    result_.labels.push_back(std::move(label_));
    label_ = LabelFormat{};
    inFormat_ = false;
  }

  void Origin(std::string_view text, bool typeset) {
    const Params p = Split(text, delim_);
    const char* name = typeset ? "^FT" : "^FO";
    // ^FT without a position continues after the previous field; that place depends on
    // glyph widths, so the previous origin stands in for it.
    const int fallbackX = typeset ? lastX_ : 0;
    const int fallbackY = typeset ? lastY_ : 0;
    field_.typeset = typeset;
    field_.x = Int(p, 0, fallbackX, 0, kMaxCoordinate, name);
    field_.y = Int(p, 1, fallbackY, 0, kMaxCoordinate, name);
    const int justify = Int(p, 2, defaultJustify_, 0, 2, name);
    if (justify == 1) Problem(std::string(kRightJustified));
  }

  void FieldData(std::string_view data) {
    field_.hasData = true;
    field_.data.clear();
    for (char c : data) {
      if (c == '\r' || c == '\n') continue;
      if (field_.data.size() >= kMaxRawFieldBytes) break;
      field_.data.push_back(c);
    }
    if (pos_ >= job_.size()) Truncated("^FD");
  }

  void FieldBlock(std::string_view text) {
    const Params p = Split(text, delim_);
    TextBlock block;
    block.width = Int(p, 0, 0, 0, kMaxCoordinate, "^FB");
    block.maxLines = Int(p, 1, 1, 1, 9999, "^FB");
    block.lineSpacing = Int(p, 2, 0, -9999, 9999, "^FB");
    switch (Letter(p[3])) {
      case 'C':
        block.justify = TextBlock::Justify::Center;
        break;
      case 'R':
        block.justify = TextBlock::Justify::Right;
        break;
      case 'J':
        block.justify = TextBlock::Justify::Justified;
        break;
      default:
        block.justify = TextBlock::Justify::Left;
        break;
    }
    block.hangingIndent = Int(p, 4, 0, 0, 9999, "^FB");
    field_.block = block;
  }

  void FieldDefault(std::string_view text) {
    const Params p = Split(text, delim_);
    if (const auto r = RotationOf(Letter(p[0]))) defaults_.rotation = *r;
    defaultJustify_ = Int(p, 1, defaultJustify_, 0, 2, "^FW");
    if (defaultJustify_ == 1) Problem(std::string(kRightJustified));
  }

  void FontCommand(char font) {
    const Params p = Split(ReadParams(), delim_);
    field_.fontGiven = true;
    field_.namedFont = font == '@';
    field_.font = font;
    field_.fontRotation = RotationOf(Letter(p[0]));
    field_.fontHeight = Int(p, 1, 0, 0, kMaxCoordinate, "^A");
    field_.fontWidth = Int(p, 2, 0, 0, kMaxCoordinate, "^A");
    if (field_.namedFont) Skip("^A@");
  }

  void ChangeFont(std::string_view text) {
    const Params p = Split(text, delim_);
    const std::string_view f = Trim(p[0]);
    if (!f.empty()) defaults_.font = Upper(f.front());
    defaults_.fontHeight = Int(p, 1, defaults_.fontHeight, 0, kMaxCoordinate, "^CF");
    defaults_.fontWidth = Int(p, 2, defaults_.fontWidth, 0, kMaxCoordinate, "^CF");
  }

  void CodePageCommand(std::string_view text) {
    const Params p = Split(text, delim_);
    const Number n = ParseNumber(p[0]);
    if (!n.present) return;
    if (n.valid && n.value >= 0 && n.value <= 13) {
      page_ = CodePage::Cp850;  // Zebra's code page 850 (0-12 with national replacements)
    } else if (n.valid && n.value == 27) {
      // Zebra's manuals call 27 their code page 1252; one public reference calls it a UTF-8
      // alias. The Brazilian programs that send it write Windows-1252.
      page_ = CodePage::Windows1252;
    } else if (n.valid && n.value == 28) {
      page_ = CodePage::Utf8;
    } else {
      std::string shown;
      for (char c : Trim(p[0]).substr(0, 6)) shown.push_back(IsPrintable(c) ? c : '?');
      Problem(std::string(kCodePageUnknown) + shown + std::string(kCodePageUnknownTail));
      page_ = CodePage::Windows1252;
    }
  }

  // ---- bar codes ----

  void StartBarcode(Symbology symbology, std::optional<Rotation> rotation) {
    field_.kind = FieldKind::Barcode;
    field_.barcodeForm = BarcodeForm::Plain;
    BarcodeItem& bc = field_.barcode;
    bc = BarcodeItem{};
    bc.symbology = symbology;
    bc.at.rotation = rotation.value_or(defaults_.rotation);
    bc.module = defaults_.module;
    bc.ratio = defaults_.ratio;
    bc.height = defaults_.barHeight;
  }

  void LinearFlags(const Params& p, std::size_t height, std::size_t readable, const char* name) {
    BarcodeItem& bc = field_.barcode;
    bc.height = Int(p, height, bc.height, 1, kMaxCoordinate, name);
    bc.humanReadable = YesNo(p[readable], true);
    bc.humanReadableAbove = YesNo(p[readable + 1], false);
  }

  void BarcodeCommand(char kind) {
    const std::string name = Name('^', 'B', kind);
    if (kind == 'Y') {  // ^BYw,r,h: defaults for the codes that follow
      const Params p = Split(ReadParams(), delim_);
      defaults_.module = Int(p, 0, defaults_.module, 1, kMaxModule, "^BY");
      if (const auto r = ParseDecimal(p[1])) {
        if (*r < kMinRatio || *r > kDefaultRatio) {
          Problem(std::string(kOutOfRange) + "^BY" + std::string(kOutOfRangeTail));
        }
        defaults_.ratio = std::clamp(*r, kMinRatio, kDefaultRatio);
      }
      defaults_.barHeight = Int(p, 2, defaults_.barHeight, 1, kMaxCoordinate, "^BY");
      return;
    }
    const Params p = Split(ReadParams(), delim_);
    const std::optional<Rotation> rotation = RotationOf(Letter(p[0]));
    const char* cname = name.c_str();
    switch (kind) {
      case '3':  // ^B3o,e,h,f,g
        StartBarcode(YesNo(p[1], false) ? Symbology::Code39WithCheck : Symbology::Code39, rotation);
        LinearFlags(p, 2, 3, cname);
        return;
      case 'C': {  // ^BCo,h,f,g,e,m
        StartBarcode(Symbology::Code128B, rotation);
        LinearFlags(p, 1, 2, cname);
        field_.barcodeForm = BarcodeForm::Code128;
        const char mode = Letter(p[5]);
        field_.code128Mode = (mode == 'U' || mode == 'A' || mode == 'D') ? mode : 'N';
        return;
      }
      case 'E':  // ^BEo,h,f,g
        StartBarcode(Symbology::Ean13, rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case '8':
        StartBarcode(Symbology::Ean8, rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case 'U':  // ^BUo,h,f,g,e
        StartBarcode(Symbology::UpcA, rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case '9':
        StartBarcode(Symbology::UpcE, rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case '2':  // ^B2o,h,f,g,e
        StartBarcode(
            YesNo(p[4], false) ? Symbology::Interleaved2of5WithCheck : Symbology::Interleaved2of5,
            rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case 'A':  // ^BAo,h,f,g,e
        StartBarcode(Symbology::Code93, rotation);
        LinearFlags(p, 1, 2, cname);
        return;
      case 'K': {  // ^BKo,e,h,f,g,k,l
        StartBarcode(Symbology::Codabar, rotation);
        LinearFlags(p, 2, 3, cname);
        field_.barcodeForm = BarcodeForm::Codabar;
        const char start = Letter(p[5]);
        const char stop = Letter(p[6]);
        field_.codabarStart = (start >= 'A' && start <= 'D') ? start : 'A';
        field_.codabarStop = (stop >= 'A' && stop <= 'D') ? stop : 'A';
        return;
      }
      case '7': {  // ^B7o,h,s,c,r,t
        StartBarcode(Symbology::Pdf417, rotation);
        BarcodeItem& bc = field_.barcode;
        bc.height = Int(p, 1, bc.height, 1, kMaxCoordinate, cname);
        bc.eccLevel = Int(p, 2, 0, 0, 8, cname);
        bc.columns = Int(p, 3, 0, 0, 30, cname);
        bc.rows = Int(p, 4, 0, 0, 90, cname);
        return;
      }
      case 'X': {  // ^BXo,h,s,c,r,f,g,a
        StartBarcode(Symbology::DataMatrix, rotation);
        BarcodeItem& bc = field_.barcode;
        bc.module = Int(p, 1, bc.module, 1, kMaxCoordinate, cname);
        const int quality = Int(p, 2, 0, 0, 200, cname);
        bc.eccLevel = quality;
        bc.columns = Int(p, 3, 0, 0, 144, cname);
        bc.rows = Int(p, 4, 0, 0, 144, cname);
        const std::string_view escape = Trim(p[6]);
        field_.dataMatrixEscape = escape.empty() ? kDefaultDataMatrixEscape : escape.front();
        if (quality == 200) field_.barcodeForm = BarcodeForm::DataMatrix;
        return;
      }
      case 'Q': {  // ^BQa,b,c,d,e: a QR code is never rotated
        StartBarcode(Symbology::Qr, Rotation::R0);
        BarcodeItem& bc = field_.barcode;
        bc.module = Int(p, 2, kDefaultQrMagnification, 1, kMaxMagnification, cname);
        switch (Letter(p[3])) {
          case 'L':
            bc.eccLevel = 1;
            break;
          case 'M':
            bc.eccLevel = 2;
            break;
          case 'Q':
            bc.eccLevel = 3;
            break;
          case 'H':
            bc.eccLevel = 4;
            break;
          default:
            break;
        }
        field_.barcodeForm = BarcodeForm::Qr;
        return;
      }
      case 'D': {  // ^BDm,n,t
        StartBarcode(Symbology::MaxiCode, Rotation::R0);
        field_.barcode.mode = Int(p, 0, 2, 2, 6, cname);
        return;
      }
      default:
        break;
    }
    if (!IsPrintable(kind)) {
      Problem(std::string(kUnreadableCommand));
      return;
    }
    // A symbology the preview does not draw: its data is read and left out.
    field_.kind = FieldKind::None;
    Skip(name);
  }

  // ---- graphics ----

  Ink FieldInk(Ink drawn) const { return (field_.reverse || reverseAll_) ? Ink::Xor : drawn; }

  void GraphicBox(std::string_view text) {
    const Params p = Split(text, delim_);
    BoxItem& box = field_.box;
    box = BoxItem{};
    box.thickness = Int(p, 2, 1, 1, kMaxCoordinate, "^GB");
    // A side shorter than the line is drawn as long as the line: the box is then solid.
    box.width = std::max(box.thickness, Int(p, 0, box.thickness, 0, kMaxCoordinate, "^GB"));
    box.height = std::max(box.thickness, Int(p, 1, box.thickness, 0, kMaxCoordinate, "^GB"));
    box.ink = Letter(p[3]) == 'W' ? Ink::White : Ink::Black;
    box.rounding = Int(p, 4, 0, 0, 8, "^GB");
    field_.kind = FieldKind::Box;
  }

  void GraphicEllipse(std::string_view text, bool circle) {
    const Params p = Split(text, delim_);
    const char* name = circle ? "^GC" : "^GE";
    EllipseItem& e = field_.ellipse;
    e = EllipseItem{};
    std::size_t next = 0;
    if (circle) {
      e.width = e.height = Int(p, next++, 3, 3, kMaxCoordinate, name);
      e.thickness = Int(p, next++, 1, 1, kMaxCoordinate, name);
    } else {
      e.width = Int(p, 0, 0, 3, kMaxCoordinate, name);
      e.height = Int(p, 1, 0, 3, kMaxCoordinate, name);
      e.thickness = Int(p, 2, 1, 1, kMaxCoordinate, name);
      if (e.width == 0) e.width = e.thickness;
      if (e.height == 0) e.height = e.thickness;
      next = 3;
    }
    e.ink = Letter(p[next]) == 'W' ? Ink::White : Ink::Black;
    field_.kind = FieldKind::Ellipse;
  }

  void GraphicDiagonal(std::string_view text) {
    const Params p = Split(text, delim_);
    LineItem& line = field_.diagonal;
    line = LineItem{};
    line.thickness = Int(p, 2, 1, 1, kMaxCoordinate, "^GD");
    field_.diagonalWidth =
        std::max(line.thickness, Int(p, 0, line.thickness, 0, kMaxCoordinate, "^GD"));
    field_.diagonalHeight =
        std::max(line.thickness, Int(p, 1, line.thickness, 0, kMaxCoordinate, "^GD"));
    line.ink = Letter(p[3]) == 'W' ? Ink::White : Ink::Black;
    const std::string_view lean = Trim(p[4]);
    field_.diagonalLeansRight =
        !(!lean.empty() && (Upper(lean.front()) == 'L' || lean.front() == '\\'));
    field_.kind = FieldKind::Diagonal;
  }

  // ^GFa,b,c,d,data: its binary forms carry b bytes that may hold any value, prefixes included.
  // A download's parameters before its data: they end at the `count`-th delimiter.
  Params ReadHeader(int count, int& delimiters) {
    const std::size_t start = pos_;
    delimiters = 0;
    while (pos_ < job_.size() && delimiters < count && job_[pos_] != caret_ &&
           job_[pos_] != tilde_) {
      if (job_[pos_] == delim_) ++delimiters;
      ++pos_;
    }
    return Split(job_.substr(start, pos_ - start), delim_, static_cast<std::size_t>(count) + 1);
  }

  // A download's data: binary forms send `count` bytes of any value, prefixes included; the
  // others run to the next command.
  std::string_view ReadPayload(bool binary, const Number& count, const char* name) {
    if (!binary) return ReadParams();
    const std::size_t want =
        count.valid && count.value > 0
            ? static_cast<std::size_t>(std::min<long long>(count.value, job_.size()))
            : 0;
    const std::size_t available = job_.size() - pos_;
    if (want > available) Truncated(name);
    const std::string_view data = job_.substr(pos_, std::min(want, available));
    pos_ += data.size();
    ReadParams();  // whatever stands between the data and the next command
    return data;
  }

  // ~DYd:o,f,x,t,w,data: of the objects it stores, only graphics (extension G) are drawn later.
  void DownloadObject() {
    int delimiters = 0;
    const Params p = ReadHeader(5, delimiters);
    const char form = Letter(p[1]);
    const Number total = ParseNumber(p[3]);
    const bool binary = form == 'B' || form == 'C';
    const std::string_view data = ReadPayload(binary, total, "~DY");
    if (Letter(p[2]) != 'G' || delimiters < 5) {
      Skip("~DY");
      return;
    }
    std::size_t bytesPerRow = 0;
    std::size_t bytes = 0;
    if (!GraphicSize(total.valid ? total.value : 0, ParseNumber(p[4]).value, "~DY", bytesPerRow,
                     bytes)) {
      return;
    }
    zpl::DecodedGraphic decoded =
        binary ? zpl::DecodeBinaryGraphic(data, bytesPerRow, bytes, form == 'C')
               : zpl::DecodeAsciiGraphic(data, bytesPerRow, bytes);
    if (!GraphicProblems(decoded, "~DY")) return;
    StoredGraphic& g = graphics_[GraphicKey(p[0])];
    g.width = static_cast<int>(bytesPerRow * 8);
    g.height = static_cast<int>(bytes / bytesPerRow);
    g.bits = std::move(decoded.bytes);
  }

  void GraphicField() {
    int delimiters = 0;
    const Params p = ReadHeader(4, delimiters);
    const char form = Letter(p[0]) == '\0' ? 'A' : Letter(p[0]);
    const Number sent = ParseNumber(p[1]);
    const Number total = ParseNumber(p[2]);
    const Number perRow = ParseNumber(p[3]);
    const std::string_view data = ReadPayload(form == 'B' || form == 'C', sent, "^GF");
    if (delimiters < 4 && data.empty()) {
      if (pos_ >= job_.size()) Truncated("^GF");
      Problem(std::string(kGraphicSize) + "^GF" + std::string(kGraphicSizeTail));
      field_.kind = FieldKind::None;
      return;
    }
    if (!total.valid || !perRow.valid) {
      Problem(std::string(kGraphicSize) + "^GF" + std::string(kGraphicSizeTail));
      field_.kind = FieldKind::None;
      return;
    }
    std::size_t bytesPerRow = 0;
    std::size_t bytes = 0;
    if (!GraphicSize(total.value, perRow.value, "^GF", bytesPerRow, bytes)) {
      field_.kind = FieldKind::None;
      return;
    }
    zpl::DecodedGraphic decoded =
        (form == 'B' || form == 'C')
            ? zpl::DecodeBinaryGraphic(data, bytesPerRow, bytes, form == 'C')
            : zpl::DecodeAsciiGraphic(data, bytesPerRow, bytes);
    if (!GraphicProblems(decoded, "^GF")) {
      field_.kind = FieldKind::None;
      return;
    }
    BitmapItem& bm = field_.bitmap;
    bm = BitmapItem{};
    bm.width = static_cast<int>(bytesPerRow * 8);
    bm.height = static_cast<int>(bytes / bytesPerRow);
    bm.bits = std::move(decoded.bytes);
    field_.kind = FieldKind::Graphic;
  }

  // ^XGd:o.x,mx,my and ^IMd:o.x
  void RecallGraphic(std::string_view text, bool magnified) {
    const Params p = Split(text, delim_);
    const std::string key = GraphicKey(p[0]);
    const auto it = graphics_.find(key);
    if (it == graphics_.end()) {
      Problem(std::string(kGraphicMissing) + key + std::string(kGraphicMissingTail));
      field_.kind = FieldKind::None;
      return;
    }
    const char* name = magnified ? "^XG" : "^IM";
    if (graphicBytes_ + it->second.bits.size() > kMaxGraphicBytesPerJob) {
      Problem(std::string(kGraphicBudget));
      field_.kind = FieldKind::None;
      return;
    }
    graphicBytes_ += it->second.bits.size();
    BitmapItem& bm = field_.bitmap;
    bm = BitmapItem{};
    bm.width = it->second.width;
    bm.height = it->second.height;
    bm.bits = it->second.bits;
    if (magnified) {
      bm.magnifyX = Int(p, 1, 1, 1, kMaxMagnification, name);
      bm.magnifyY = Int(p, 2, 1, 1, kMaxMagnification, name);
    }
    field_.kind = FieldKind::Graphic;
  }

  // ---- finishing a field ----

  Placement Place(Anchor typesetAnchor, Rotation rotation) const {
    Placement at;
    at.x = homeX_ + field_.x;
    at.y = homeY_ + field_.y;
    at.anchor = field_.typeset ? typesetAnchor : Anchor::RotatedBoxTopLeft;
    at.rotation = rotation;
    return at;
  }

  void AddItem(Item item) {
    if (label_.items.size() >= kMaxItemsPerLabel) {
      Problem(std::string(kTooManyItems));
      return;
    }
    label_.items.push_back(std::move(item));
  }

  std::string FieldBytes(std::size_t limit, std::string_view tooLong) {
    std::string raw =
        field_.hex ? ApplyHexEscapes(field_.data, field_.hexIndicator) : std::move(field_.data);
    if (raw.size() > limit) {
      Problem(std::string(tooLong));
      raw.resize(limit);
    }
    return raw;
  }

  void FinishText() {
    std::string raw = FieldBytes(kMaxTextBytes, kTextTooLong);
    if (field_.symbol) {
      const char letter = raw.empty() ? '\0' : Upper(raw.front());
      if (letter < 'A' || letter > 'C') {
        Skip("^GS");  // the UL and CSA marks have no character of their own
        return;
      }
      raw.assign(kGraphicSymbols[static_cast<std::size_t>(letter - 'A')]);
    }
    if (field_.block) {
      // In a block, \& breaks the line.
      std::string broken;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '&') {
          broken.push_back('\n');
          ++i;
        } else {
          broken.push_back(raw[i]);
        }
      }
      raw = std::move(broken);
    }
    TextItem t;
    const char font = field_.fontGiven ? field_.font : defaults_.font;
    // ^CF's sizes stand for a field that names no size of its own in the same font.
    const bool sameFont = !field_.fontGiven || field_.font == defaults_.font;
    const int height = field_.fontGiven && field_.fontHeight > 0 ? field_.fontHeight
                       : sameFont                                ? defaults_.fontHeight
                                                                 : 0;
    const int width = field_.fontGiven && field_.fontWidth > 0 ? field_.fontWidth
                      : sameFont                               ? defaults_.fontWidth
                                                               : 0;
    const Rotation rotation = field_.fontRotation.value_or(defaults_.rotation);
    const BitmapFont* bitmap =
        (field_.fontGiven && field_.namedFont) || downloadedFonts_.count(font) != 0
            ? nullptr
            : FindBitmapFont(font);
    if (bitmap != nullptr) {
      CellFont cell;
      cell.cellWidth = bitmap->cellWidth;
      cell.cellHeight = bitmap->height;
      // Upper-case-only fonts have no descenders: their baseline is the cell's bottom.
      cell.baseline = bitmap->upperCaseOnly ? bitmap->height : 0;
      cell.upperCaseOnly = bitmap->upperCaseOnly;
      int mh = Magnification(height, bitmap->height);
      int mw = Magnification(width, bitmap->width);
      if (mh == 0) mh = mw == 0 ? 1 : mw;
      if (mw == 0) mw = mh;
      t.font = cell;
      t.heightMultiplier = mh;
      t.widthMultiplier = mw;
    } else {
      // Font 0, a downloaded or unknown font, or one called by name: a scalable face sized
      // as the job asks.
      ScalableFont scalable;
      scalable.height = height > 0 ? height : (width > 0 ? width : kDefaultScalableHeight);
      scalable.width = width > 0 ? width : (height > 0 ? 0 : kDefaultScalableWidth);
      scalable.condensedBold = font == '0';
      t.font = scalable;
    }
    t.at = Place(Anchor::BaselineLeft, rotation);
    t.text = field_.symbol ? raw : DecodeText(raw, page_);
    t.ink = FieldInk(Ink::Black);
    t.block = field_.block;
    AddItem(std::move(t));
  }

  void FinishBarcode() {
    BarcodeItem bc = field_.barcode;
    std::string raw = FieldBytes(kMaxBarcodeDataBytes, kBarcodeTooLong);
    switch (field_.barcodeForm) {
      case BarcodeForm::Code128: {
        Code128Data c = ReadCode128(raw, field_.code128Mode);
        bc.symbology = c.symbology;
        bc.data = std::move(c.data);
        break;
      }
      case BarcodeForm::Qr:
        bc.data = ReadQrData(raw, bc.eccLevel);
        break;
      case BarcodeForm::DataMatrix:
        bc.data = ReadDataMatrixData(raw, field_.dataMatrixEscape);
        break;
      case BarcodeForm::Codabar: {
        const auto isStartStop = [](char c) { return Upper(c) >= 'A' && Upper(c) <= 'D'; };
        const bool framed = raw.size() >= 2 && isStartStop(raw.front()) && isStartStop(raw.back());
        bc.data = framed ? raw : std::string(1, field_.codabarStart) + raw + field_.codabarStop;
        break;
      }
      case BarcodeForm::Plain:
        bc.data = std::move(raw);
        break;
    }
    if (bc.data.empty()) return;
    bc.at = Place(Anchor::ContentBottomLeft, bc.at.rotation);
    bc.ink = FieldInk(Ink::Black);
    AddItem(std::move(bc));
  }

  // Boxes, ellipses and graphics: unrotated, from their top-left (^FO) or bottom-left (^FT).
  template <typename Shape>
  void AddShape(Shape shape) {
    shape.at = Place(Anchor::ContentBottomLeft, Rotation::R0);
    shape.ink = FieldInk(shape.ink);
    AddItem(std::move(shape));
  }

  void FinishField() {
    if (field_.number >= 0) {
      if (definingFormat_) {
        definedVariables_.push_back(std::move(field_));  // filled where the format is recalled
      } else {
        std::string value =
            field_.hex ? ApplyHexEscapes(field_.data, field_.hexIndicator) : std::move(field_.data);
        fieldValues_[field_.number] = std::move(value);
      }
      field_ = Field{};
      return;
    }
    switch (field_.kind) {
      case FieldKind::Text:
        if (field_.hasData) FinishText();
        break;
      case FieldKind::Barcode:
        if (field_.hasData) FinishBarcode();
        break;
      case FieldKind::Box:
        AddShape(std::move(field_.box));
        break;
      case FieldKind::Ellipse:
        AddShape(std::move(field_.ellipse));
        break;
      case FieldKind::Diagonal: {
        // The line's centre runs from corner to corner of its w x h box, half the line's
        // (horizontal) thickness inside it.
        LineItem line = field_.diagonal;
        const int w = field_.diagonalWidth;
        const int h = field_.diagonalHeight;
        const int left = homeX_ + field_.x;
        const int top = homeY_ + field_.y - (field_.typeset ? h : 0);
        const int x1 = left + line.thickness / 2;
        const int x2 = left + w - 1 - line.thickness / 2;
        line.x1 = x1;
        line.x2 = std::max(x1, x2);
        line.y1 = field_.diagonalLeansRight ? top + h - 1 : top;
        line.y2 = field_.diagonalLeansRight ? top : top + h - 1;
        line.ink = FieldInk(line.ink);
        AddItem(line);
        break;
      }
      case FieldKind::Graphic:
        AddShape(std::move(field_.bitmap));
        break;
      case FieldKind::None:
        break;
    }
    lastX_ = field_.x;
    lastY_ = field_.y;
    field_ = Field{};
  }

  std::string_view job_;
  std::size_t pos_ = 0;
  bool stopped_ = false;
  Interpretation result_;
  std::unordered_set<std::string> skippedSeen_;
  std::unordered_set<std::string> problemsSeen_;

  // The printer's state: kept from one format to the next, as the printer keeps it.
  char caret_ = '^';
  char tilde_ = '~';
  char delim_ = ',';
  CodePage page_ = CodePage::Windows1252;  // what Brazilian programs write when ^CI is absent
  int homeX_ = 0;
  int homeY_ = 0;
  int width_ = 0;
  int length_ = 0;
  bool upsideDown_ = false;
  bool reverseAll_ = false;  // ^LRY: every field reversed, as with ^FR, until ^LRN
  int defaultJustify_ = 0;
  std::map<std::string, StoredGraphic> graphics_;
  std::unordered_set<char> downloadedFonts_;
  std::size_t graphicBytes_ = 0;
  std::map<std::string, StoredFormat> formats_;
  std::size_t recalledItems_ = 0;

  // The format being read.
  bool inFormat_ = false;
  LabelFormat label_;
  FormatDefaults defaults_;
  Field field_;
  std::optional<std::string> definingFormat_;  // ^DF: this format is stored, not printed
  std::vector<Field> definedVariables_;
  std::vector<Field> recalledVariables_;  // ^XF: fields waiting for their ^FN data
  std::map<int, std::string> fieldValues_;
  int lastX_ = 0;
  int lastY_ = 0;
};

}  // namespace

Interpretation ReadZpl(std::string_view job) {
  try {
    return ZplReader(job).Read();
  } catch (const std::exception&) {
    // Every size is bounded before it is allocated; this is the machine running out of memory.
    Interpretation failed;
    failed.language = Language::Zpl;
    failed.problems.emplace_back(kOutOfMemory);
    return failed;
  }
}

}  // namespace kalvero::render

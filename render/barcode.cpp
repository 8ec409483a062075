#include "render/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "render/preview.h"
#include "render/text.h"

namespace kalvero::render {
namespace {

// MaxiCode has one size, about 28 × 27 mm (225 × 215 dots). zint's raster grows in steps of
// its scale: 0.7 draws 209 × 199 dots, the next step 239 × 232; the smaller one keeps the
// symbol within the room a job leaves for it.
constexpr float kMaxiCodeScale = 0.7f;
// The human-readable line: a cell font whose height follows the module, within these bounds,
// a few dots from the bars.
constexpr int kReadableDotsPerModule = 10;
constexpr int kReadableMinHeight = 12;
constexpr int kReadableMaxHeight = 48;
constexpr int kReadableGapDots = 2;
// Wide to narrow: the languages allow 2 to 3 (ZPL) or a wide bar of up to 30 dots (PPLB).
constexpr double kMinRatio = 1.0;
constexpr double kMaxRatio = 10.0;
// How many characters of refused data a problem quotes.
constexpr std::size_t kQuotedDataChars = 30;
// A refused barcode: "código de barras EAN-13 "12AB" não desenhado: <reason>".
constexpr std::string_view kRefusedStart = "código de barras ";
constexpr std::string_view kRefusedReason = " não desenhado: ";
constexpr std::string_view kNoData = "sem dados";
constexpr std::string_view kNotEncoded = "o código não pôde ser gerado";
constexpr std::string_view kEan13Length = "EAN-13 tem 12 ou 13 dígitos";
constexpr std::string_view kEan8Length = "EAN-8 tem 7 ou 8 dígitos";
constexpr std::string_view kNoGs1Identifiers = "dados GS1 sem identificadores de aplicação válidos";
constexpr std::string_view kBadMaxiCodePrimary = "mensagem primária (classe, país, CEP) inválida";
constexpr std::string_view kLongPostcode = "CEP longo demais";
constexpr std::string_view kTooLong = "dados demais para o código";
constexpr std::string_view kWrongLength = "quantidade de caracteres errada para o código";
constexpr std::string_view kNoStartStop = "faltam os caracteres de início e fim";
constexpr std::string_view kInvalidCharacters = "caracteres que o código não aceita";
constexpr std::string_view kWrongCheckDigit = "dígito verificador errado";
constexpr std::string_view kInvalidOptions = "opções que o código não aceita";

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, SymbolDeleter>;

bool ModuleSet(const zint_symbol& s, int row, int column) {
  return (s.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

int ZintSymbology(Symbology s) {
  switch (s) {
    case Symbology::Code39:
    case Symbology::Code39WithCheck:
      return BARCODE_CODE39;
    case Symbology::Code93:
      return BARCODE_CODE93;
    case Symbology::Code128:
    case Symbology::Code128A:
    case Symbology::Code128C:
      return BARCODE_CODE128;  // zint picks the subsets; the bars read back the same data
    case Symbology::Code128B:
      return BARCODE_CODE128B;
    case Symbology::Gs1_128:
      return BARCODE_GS1_128;
    case Symbology::Ean13:
    case Symbology::Ean8:
      return BARCODE_EANX;
    case Symbology::UpcA:
      return BARCODE_UPCA;
    case Symbology::UpcE:
      return BARCODE_UPCE;
    case Symbology::Interleaved2of5:
    case Symbology::Interleaved2of5WithCheck:
      return BARCODE_C25INTER;
    case Symbology::Itf14:
      return BARCODE_ITF14;
    case Symbology::Codabar:
      return BARCODE_CODABAR;
    case Symbology::Qr:
      return BARCODE_QRCODE;
    case Symbology::DataMatrix:
      return BARCODE_DATAMATRIX;
    case Symbology::Pdf417:
      return BARCODE_PDF417;
    case Symbology::MaxiCode:
      return BARCODE_MAXICODE;
  }
  return BARCODE_CODE128;
}

// How many of zint's modules make a wide element of a ratio code (0: not a ratio code).
int ZintWideModules(Symbology s) {
  switch (s) {
    case Symbology::Code39:
    case Symbology::Code39WithCheck:
    case Symbology::Codabar:
      return 2;
    case Symbology::Interleaved2of5:
    case Symbology::Interleaved2of5WithCheck:
    case Symbology::Itf14:
      return 3;
    default:
      return 0;
  }
}

bool Is2D(Symbology s) {
  return s == Symbology::Qr || s == Symbology::DataMatrix || s == Symbology::Pdf417 ||
         s == Symbology::MaxiCode;
}

bool AllDigits(std::string_view data) {
  return std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// EAN and UPC: a number shorter than the code's takes leading zeros, as the printers do; zint
// would otherwise choose another code by the length (seven digits make an EAN-8).
std::string PadNumber(std::string_view data, std::size_t digits) {
  if (data.size() >= digits || !AllDigits(data)) return std::string(data);
  return std::string(digits - data.size(), '0') + std::string(data);
}

// GS1-128 data as the jobs write it (application identifiers and their data run together, a
// GS after a field of variable length) in zint's bracketed form. The identifier's length
// follows from its first two digits, and so does the data's where it is fixed.
bool Gs1Length(std::string_view digits, std::size_t& aiLength, std::size_t& dataLength) {
  if (digits.size() < 2 || !AllDigits(digits.substr(0, 2))) return false;
  const int two = (digits[0] - '0') * 10 + (digits[1] - '0');
  dataLength = 0;
  if (two <= 22 || two == 30 || two == 37 || two >= 90) {
    aiLength = 2;
    if (two == 0) dataLength = 18;
    if (two >= 1 && two <= 3) dataLength = 14;
    if (two == 4) dataLength = 16;
    if (two >= 11 && two <= 19) dataLength = 6;
    if (two == 20) dataLength = 2;
  } else if (two == 23 || two == 24 || two == 25 || (two >= 40 && two <= 42)) {
    aiLength = 3;
    if (two == 41) dataLength = 13;
    if (digits.size() >= 3 && two == 42 &&
        (digits[2] == '2' || digits[2] == '4' || digits[2] == '6')) {
      dataLength = 3;
    }
  } else if ((two >= 31 && two <= 36) || two == 39 || (two >= 70 && two <= 72) ||
             (two >= 80 && two <= 82)) {
    aiLength = 4;
    if (two >= 31 && two <= 36) dataLength = 6;
    const std::string_view four = digits.substr(0, std::min<std::size_t>(4, digits.size()));
    if (four == "7001") dataLength = 13;
    if (four == "8005") dataLength = 6;
    if (four == "8006" || four == "8017" || four == "8018") dataLength = 18;
  } else {
    return false;
  }
  return digits.size() >= aiLength;
}

bool Gs1Bracketed(std::string_view data, std::string& out, int& inputMode) {
  inputMode = GS1_MODE | GS1NOCHECK_MODE;
  while (!data.empty() && data.front() == '\x1D') data.remove_prefix(1);
  if (!data.empty() && data.front() == '[') {
    out = std::string(data);
    return true;
  }
  if (!data.empty() && data.front() == '(') {
    inputMode |= GS1PARENS_MODE;
    out = std::string(data);
    return true;
  }
  out.clear();
  while (!data.empty()) {
    std::size_t aiLength = 0, dataLength = 0;
    if (!Gs1Length(data, aiLength, dataLength)) return false;
    out += '[';
    out += data.substr(0, aiLength);
    out += ']';
    data.remove_prefix(aiLength);
    std::size_t take = dataLength;
    if (take == 0 || take > data.size()) {
      take = std::min(data.find('\x1D'), data.size());
    }
    out += data.substr(0, take);
    data.remove_prefix(take);
    while (!data.empty() && data.front() == '\x1D') data.remove_prefix(1);
  }
  return !out.empty();
}

// MaxiCode modes 2 and 3 carry a primary message: ZPL writes the class of service (3 digits),
// the country (3 digits) and the postal code ahead of the rest; PPLB writes them comma
// separated ("cl,co,pc,rest"). zint takes postal code, country and class as one string.
bool MaxiCodePrimary(std::string_view data, int mode, std::string& primary, std::string& rest) {
  std::string_view service, country, postcode;
  if (data.size() >= 8 && data[3] == ',' && data[7] == ',') {
    service = data.substr(0, 3);
    country = data.substr(4, 3);
    data.remove_prefix(8);
    const std::size_t comma = data.find(',');
    postcode = data.substr(0, comma);
    data.remove_prefix(comma == std::string_view::npos ? data.size() : comma + 1);
  } else {
    if (data.size() < 6) return false;
    service = data.substr(0, 3);
    country = data.substr(3, 3);
    data.remove_prefix(6);
    std::size_t length = 0;
    const std::size_t longest = mode == 2 ? 9 : 6;
    while (length < data.size() && length < longest &&
           (mode == 2 ? (data[length] >= '0' && data[length] <= '9')
                      : std::isalnum(static_cast<unsigned char>(data[length])) != 0)) {
      ++length;
    }
    postcode = data.substr(0, length);
    data.remove_prefix(length);
  }
  if (!AllDigits(service) || !AllDigits(country) || postcode.empty()) return false;
  primary = std::string(postcode) + std::string(country) + std::string(service);
  rest = std::string(data);
  return true;
}

// zint's Data Matrix sizes (option_2): squares 1 to 24, then the rectangles.
int DataMatrixSize(int rows, int columns) {
  static constexpr int kSquares[] = {10, 12, 14, 16, 18, 20, 22, 24, 26,  32,  36,  40,
                                     44, 48, 52, 64, 72, 80, 88, 96, 104, 120, 132, 144};
  static constexpr int kRectangles[][2] = {{8, 18},  {8, 32},  {12, 26},
                                           {12, 36}, {16, 36}, {16, 48}};
  if (rows <= 0 && columns <= 0) return 0;
  if (rows <= 0) rows = columns;
  if (columns <= 0) columns = rows;
  for (int i = 0; i < 24; ++i) {
    if (rows == kSquares[i] && columns == kSquares[i]) return i + 1;
  }
  for (int i = 0; i < 6; ++i) {
    if (rows == kRectangles[i][0] && columns == kRectangles[i][1]) return 25 + i;
  }
  return 0;
}

std::string Quoted(std::string_view data) {
  std::string out = "\"";
  for (std::size_t i = 0; i < data.size() && i < kQuotedDataChars; ++i) {
    const auto c = static_cast<unsigned char>(data[i]);
    out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  if (data.size() > kQuotedDataChars) out += "…";
  return out + "\"";
}

// zint's reason, short and in Portuguese.
std::string_view Reason(int error, std::string_view text) {
  const auto says = [&](std::string_view what) { return text.find(what) != text.npos; };
  switch (error) {
    case ZINT_ERROR_TOO_LONG:
      return says("too long") || says("Too long") ? kTooLong : kWrongLength;
    case ZINT_ERROR_INVALID_DATA:
      if (says("begin with") || says("end with")) return kNoStartStop;
      return kInvalidCharacters;
    case ZINT_ERROR_INVALID_CHECK:
      return kWrongCheckDigit;
    case ZINT_ERROR_INVALID_OPTION:
      return kInvalidOptions;
    default:
      return kNotEncoded;
  }
}

}  // namespace

bool EncodeBarcode(const BarcodeItem& item, EncodedBarcode& encoded, std::string& problem) {
  encoded = {};
  const auto refuse = [&](std::string_view reason) {
    problem = std::string(kRefusedStart) + std::string(SymbologyName(item.symbology)) + " " +
              Quoted(item.data) + std::string(kRefusedReason) + std::string(reason);
    return false;
  };
  if (item.data.empty()) return refuse(kNoData);

  Symbol symbol(ZBarcode_Create());
  if (!symbol) return refuse(kNotEncoded);
  zint_symbol& s = *symbol;
  s.symbology = ZintSymbology(item.symbology);
  s.input_mode = DATA_MODE;
  std::string data = item.data;

  switch (item.symbology) {
    case Symbology::Code39WithCheck:
    case Symbology::Interleaved2of5WithCheck:
      s.option_2 = 1;
      break;
    case Symbology::Ean13:
      data = PadNumber(data, 12);
      if (data.size() < 12 || data.size() > 13) return refuse(kEan13Length);
      break;
    case Symbology::Ean8:
      data = PadNumber(data, 7);
      if (data.size() < 7 || data.size() > 8) return refuse(kEan8Length);
      break;
    case Symbology::UpcA:
      data = PadNumber(data, 11);
      break;
    case Symbology::Gs1_128: {
      std::string bracketed;
      if (!Gs1Bracketed(item.data, bracketed, s.input_mode)) {
        return refuse(kNoGs1Identifiers);
      }
      data = bracketed;
      break;
    }
    case Symbology::Qr:
      if (item.eccLevel >= 1 && item.eccLevel <= 4) s.option_1 = item.eccLevel;
      break;
    case Symbology::DataMatrix:
      s.option_2 = DataMatrixSize(item.rows, item.columns);
      s.option_3 = DM_SQUARE;
      if (s.option_2 >= 25) s.option_3 = 0;
      break;
    case Symbology::Pdf417:
      if (item.eccLevel >= 1 && item.eccLevel <= 8) s.option_1 = item.eccLevel;
      if (item.columns >= 1 && item.columns <= 30) s.option_2 = item.columns;
      if (item.rows >= 3 && item.rows <= 90) s.option_3 = item.rows;
      break;
    case Symbology::MaxiCode: {
      const int mode = item.mode >= 2 && item.mode <= 6 ? item.mode : 4;
      s.option_1 = mode;
      if (mode == 2 || mode == 3) {
        std::string primary, rest;
        if (!MaxiCodePrimary(item.data, mode, primary, rest)) {
          return refuse(kBadMaxiCodePrimary);
        }
        if (primary.size() >= sizeof s.primary) return refuse(kLongPostcode);
        std::memcpy(s.primary, primary.c_str(), primary.size() + 1);
        data = rest.empty() ? " " : rest;
      }
      break;
    }
    default:
      break;
  }

  int error =
      ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(std::min<std::size_t>(data.size(), ZINT_MAX_DATA_LEN)));
  if (error >= ZINT_ERROR && item.symbology == Symbology::Pdf417 &&
      (s.option_2 > 0 || s.option_3 > 0)) {
    // The data does not fit the rows and columns asked for: the printer chooses them then.
    ZBarcode_Clear(&s);
    s.option_2 = 0;
    s.option_3 = 0;
    error = ZBarcode_Encode(&s, reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<int>(data.size()));
  }
  if (error >= ZINT_ERROR) return refuse(Reason(error, s.errtxt));

  const std::int64_t module = std::clamp<std::int64_t>(item.module, 1, kMaxWidthDots);
  if (item.symbology == Symbology::MaxiCode) {
    s.scale = kMaxiCodeScale;
    if (ZBarcode_Buffer(&s, 0) >= ZINT_ERROR || !s.bitmap) return refuse(Reason(error, s.errtxt));
    encoded.width = s.bitmap_width;
    encoded.height = s.bitmap_height;
    encoded.barsBottom = encoded.height;
    encoded.maskWidth = s.bitmap_width;
    encoded.mask.resize(static_cast<std::size_t>(s.bitmap_width) * s.bitmap_height);
    for (std::size_t i = 0; i < encoded.mask.size(); ++i) {
      encoded.mask[i] = s.bitmap[i * 3] < 128 ? 1 : 0;  // zint's bitmap is RGB
    }
    return true;
  }

  if (Is2D(item.symbology)) {
    const std::int64_t rowHeight = item.symbology == Symbology::Pdf417
                                       ? std::clamp<std::int64_t>(item.height, 1, kMaxLengthDots)
                                       : module;
    for (int row = 0; row < s.rows; ++row) {
      int column = 0;
      while (column < s.width) {
        if (!ModuleSet(s, row, column)) {
          ++column;
          continue;
        }
        const int start = column;
        while (column < s.width && ModuleSet(s, row, column)) ++column;
        encoded.bars.push_back(
            {start * module, row * rowHeight, column * module, (row + 1) * rowHeight});
      }
    }
    encoded.width = s.width * module;
    encoded.height = s.rows * rowHeight;
    encoded.barsBottom = encoded.height;
    return true;
  }

  // One row of bars and spaces: each run of zint's modules is a narrow or a wide element.
  const int wideModules = ZintWideModules(item.symbology);
  const double ratio =
      std::isfinite(item.ratio) ? std::clamp(item.ratio, kMinRatio, kMaxRatio) : kMaxRatio;
  const auto wide = static_cast<std::int64_t>(std::llround(static_cast<double>(module) * ratio));
  const std::int64_t barHeight = std::clamp<std::int64_t>(item.height, 1, kMaxLengthDots);
  std::int64_t x = 0;
  int column = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> bars;
  while (column < s.width) {
    const bool black = ModuleSet(s, 0, column);
    int run = 0;
    while (column < s.width && ModuleSet(s, 0, column) == black) ++column, ++run;
    const std::int64_t dots = wideModules > 0 ? (run == 1             ? module
                                                 : run == wideModules ? wide
                                                                      : run * module)
                                              : run * module;
    if (black) bars.emplace_back(x, x + dots);
    x += dots;
  }
  encoded.width = x;

  std::int64_t barTop = 0;
  const char* hrt = reinterpret_cast<const char*>(s.text);
  if (item.humanReadable && hrt[0] != '\0') {
    const std::int64_t textHeight = std::clamp<std::int64_t>(
        module * kReadableDotsPerModule, kReadableMinHeight, kReadableMaxHeight);
    const std::size_t length = std::strlen(hrt);
    std::int64_t cellWidth = textHeight * 11 / 20;  // DejaVu Sans Mono's proportions
    if (cellWidth * static_cast<std::int64_t>(length) > encoded.width) {
      cellWidth = std::max<std::int64_t>(1, encoded.width / static_cast<std::int64_t>(length));
    }
    encoded.readable = true;
    encoded.text.text = hrt;
    encoded.text.font =
        CellFont{static_cast<int>(cellWidth), static_cast<int>(textHeight), 0, false};
    const std::int64_t textWidth = cellWidth * static_cast<std::int64_t>(length);
    encoded.textX = (encoded.width - textWidth) / 2;
    if (item.humanReadableAbove) {
      encoded.textY = 0;
      barTop = textHeight + kReadableGapDots;
    } else {
      encoded.textY = barHeight + kReadableGapDots;
    }
    encoded.height = barHeight + kReadableGapDots + textHeight;
  } else {
    encoded.height = barHeight;
  }
  for (const auto& [x0, x1] : bars) encoded.bars.push_back({x0, barTop, x1, barTop + barHeight});
  encoded.barsBottom = barTop + barHeight;
  return true;
}

void DrawBarcode(const EncodedBarcode& encoded, const ItemTransform& transform, Ink ink,
                 Canvas& canvas) {
  const ItemPainter painter(canvas, transform, ink);
  const Rect visible = painter.Visible();
  for (const Rect& bar : encoded.bars) painter.Fill(bar.Intersect(visible));
  if (!encoded.mask.empty()) {
    const std::int64_t height = static_cast<std::int64_t>(encoded.mask.size()) / encoded.maskWidth;
    const std::int64_t first = std::max<std::int64_t>(0, visible.y0);
    const std::int64_t last = std::min(height, visible.y1);
    for (std::int64_t y = first; y < last; ++y) {
      painter.FillRow(encoded.mask.data() + y * encoded.maskWidth, encoded.maskWidth, 0, y, y + 1);
    }
  }
  if (encoded.readable) {
    TextItem text = encoded.text;
    std::int64_t x = 0, y = 0;
    transform.PointToPicture(encoded.textX, encoded.textY, x, y);
    text.at = {static_cast<int>(x), static_cast<int>(y), Anchor::ContentTopLeft, transform.Turn()};
    TextLayout layout;
    std::string unused;
    if (LayOutText(text, layout, unused)) {
      const ItemTransform textTransform(text.at, layout.width, layout.height, layout.baseline);
      DrawText(text, layout, textTransform, ink, canvas);
    }
  }
}

}  // namespace kalvero::render

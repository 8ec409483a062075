#include "render/detect.h"

#include <algorithm>
#include <cstdio>

#include "render/code_pages.h"
#include "render/preview.h"

namespace kalvero::render {
namespace {

constexpr char kSoh = '\x01';
constexpr char kStx = '\x02';
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The commands PPLA writes after STX (label format, units, stored images, set-up, quantity).
constexpr std::string_view kPplaCommandLetters = "LnmfecIMOVKQ";
// How much of a file that is no label the preview shows.
constexpr std::size_t kPlainTextBytes = 4096;
constexpr std::size_t kHexDumpBytes = 512;
constexpr std::size_t kHexBytesPerLine = 16;
// A text file may hold a few control characters (a form feed, an escape), a binary one many.
constexpr std::size_t kControlBytesPerMilleOfText = 10;
constexpr std::string_view kEmptyFile = "O arquivo está vazio.";
constexpr std::string_view kTextWithoutCommands =
    "O arquivo é um texto sem comandos de etiqueta PPLA, PPLB ou ZPL.";
constexpr std::string_view kBinaryWithoutCommands =
    "O arquivo não é texto e não traz comandos de etiqueta PPLA, PPLB ou ZPL.";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view WithoutBom(std::string_view job) {
  if (job.substr(0, kUtf8Bom.size()) == kUtf8Bom) job.remove_prefix(kUtf8Bom.size());
  return job;
}

// ZPL: a format start anywhere, or a caret or tilde command first.
bool LooksLikeZpl(std::string_view job) {
  if (job.find("^XA") != std::string_view::npos) return true;
  const std::size_t first = job.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && first + 2 < job.size() &&
         (job[first] == '^' || job[first] == '~') && IsAlnum(job[first + 1]) &&
         IsAlnum(job[first + 2]);
}

// PPLA: STX and a command letter where a command starts (the file's start, a line's start, or
// right after another SOH or STX command).
bool LooksLikePpla(std::string_view job) {
  for (std::size_t at = job.find(kStx); at != std::string_view::npos; at = job.find(kStx, at + 1)) {
    if (at + 1 >= job.size() || kPplaCommandLetters.find(job[at + 1]) == std::string_view::npos) {
      continue;
    }
    if (at == 0 || job[at - 1] == '\r' || job[at - 1] == '\n') return true;
    if (at >= 2 && (job[at - 2] == kSoh || job[at - 2] == kStx)) return true;
  }
  return false;
}

// Where `count` groups of "<digits>," starting at `at` end; npos when they are not all there.
std::size_t AfterNumbers(std::string_view line, std::size_t at, int count) {
  for (int n = 0; n < count; ++n) {
    const std::size_t start = at;
    while (at < line.size() && IsDigit(line[at])) ++at;
    if (at == start || at >= line.size() || line[at] != ',') return std::string_view::npos;
    ++at;
  }
  return at;
}

bool Numbers(std::string_view line, std::size_t at, int count) {
  return AfterNumbers(line, at, count) != std::string_view::npos;
}

bool AllDigitsFrom(std::string_view line, std::size_t at) {
  return at < line.size() &&
         std::all_of(line.begin() + static_cast<std::ptrdiff_t>(at), line.end(), IsDigit);
}

// A PPLB command only a PPLB job writes: text, barcodes, lines, boxes, graphics, sizes.
bool StrongPplbLine(std::string_view line) {
  if (line.empty()) return false;
  switch (line[0]) {
    case 'A':
    case 'B': {  // x, y, then a rotation of 0 to 3
      const std::size_t at = AfterNumbers(line, 1, 2);
      return at != std::string_view::npos && at + 1 < line.size() && line[at] >= '0' &&
             line[at] <= '3' && line[at + 1] == ',';
    }
    case 'b':
    case 'X':
      return Numbers(line, 1, 2);
    case 'L':
      return line.size() > 2 && std::string_view("OEWS").find(line[1]) != std::string_view::npos &&
             Numbers(line, 2, 2);
    case 'G':
      return line.size() > 2 && line[1] == 'W' && Numbers(line, 2, 2);
    case 'q':
      return AllDigitsFrom(line, 1);
    case 'Q':
      return Numbers(line, 1, 1);
    default:
      return false;
  }
}

bool LooksLikePplb(std::string_view job) {
  bool clear = false, print = false;
  std::size_t start = 0;
  while (start < job.size()) {
    std::size_t end = job.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = job.size();
    std::string_view line = job.substr(start, end - start);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (StrongPplbLine(line)) return true;
    if (line == "N") clear = true;
    if (!line.empty() && line[0] == 'P' && (line.size() == 1 || AllDigitsFrom(line, 1))) {
      print = true;
    }
    if (clear && print) return true;
    start = end + 1;
  }
  return false;
}

bool IsText(std::string_view sample) {
  std::size_t control = 0;
  for (char c : sample) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) return false;
    if (b < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') ++control;
  }
  return control * 1000 <= sample.size() * kControlBytesPerMilleOfText;
}

// UTF-8 rather than a single-byte page: every sequence well formed, the last one perhaps cut by
// the sample's end. (The decoder then replaces what the lead bytes alone do not rule out.)
bool IsUtf8(std::string_view sample) {
  std::size_t i = 0;
  while (i < sample.size()) {
    const auto b = static_cast<unsigned char>(sample[i]);
    std::size_t extra = 0;
    if (b >= 0x80) {
      if (b >= 0xC2 && b < 0xE0) {
        extra = 1;
      } else if (b >= 0xE0 && b < 0xF0) {
        extra = 2;
      } else if (b >= 0xF0 && b < 0xF5) {
        extra = 3;
      } else {
        return false;
      }
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= sample.size()) return true;
      if ((static_cast<unsigned char>(sample[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

std::string HexDump(std::string_view bytes) {
  std::string out;
  char buffer[24];
  for (std::size_t line = 0; line < bytes.size(); line += kHexBytesPerLine) {
    std::snprintf(buffer, sizeof buffer, "%06zx", line);
    out += buffer;
    out += "  ";
    std::string ascii;
    for (std::size_t i = line; i < line + kHexBytesPerLine; ++i) {
      if (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::snprintf(buffer, sizeof buffer, "%02x ", b);
        out += buffer;
        ascii += b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
      } else {
        out += "   ";
      }
    }
    out += " |" + ascii + "|\n";
  }
  return out;
}

}  // namespace

Language DetectLanguage(std::string_view job) {
  job = WithoutBom(job);
  if (LooksLikeZpl(job)) return Language::Zpl;
  if (LooksLikePpla(job)) return Language::Ppla;
  if (LooksLikePplb(job)) return Language::Pplb;
  return Language::NotALabel;
}

std::string PlainView(std::string_view job) {
  const std::string_view sample = job.substr(0, kPlainTextBytes);
  if (!IsText(sample)) return HexDump(job.substr(0, kHexDumpBytes));
  return DecodeText(WithoutBom(sample), IsUtf8(sample) ? CodePage::Utf8 : CodePage::Windows1252);
}

std::string NotALabelReason(std::string_view job) {
  if (job.empty()) return std::string(kEmptyFile);
  if (IsText(job.substr(0, kPlainTextBytes))) return std::string(kTextWithoutCommands);
  return std::string(kBinaryWithoutCommands);
}

}  // namespace kalvero::render

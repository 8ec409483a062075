#include "settings/ini_file.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>
#include <utility>
#include <vector>

#include "support/ascii_text.h"
#include "support/plain_file.h"

namespace kalvero::ini {
namespace {

namespace fs = std::filesystem;

// Characters that would end the line (or, for the null, the value) they are written in.
constexpr std::string_view kLineBreaksAndNull{"\r\n\0", 3};
constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr char kCommentStart = ';';
constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';
constexpr char kKeyValueSeparator = '=';
constexpr char kDoubleQuote = '"';
constexpr char kSingleQuote = '\'';
constexpr std::string_view kCrLf = "\r\n";
// Line ending for files that have none yet to copy from.
constexpr std::string_view kDefaultLineEnding = "\n";
// Suffix of the new file that is written beside the old one and then renamed over it.
constexpr std::string_view kTempSuffix = ".tmp";
// A settings file holds two short values; anything near this is not one, and reading stops here.
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

bool IsWhitespace(char c) {
  return kProfileWhitespace.find(c) != std::string_view::npos;
}

bool IsQuote(char c) {
  return c == kDoubleQuote || c == kSingleQuote;
}

bool HasSurroundingQuotes(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

// One line of the text, as byte offsets: [begin, contentEnd) is its content, [contentEnd, end) its
// line ending ("\n", "\r\n" or nothing for a last line without one).
struct Line {
  std::size_t begin;
  std::size_t contentEnd;
  std::size_t end;
};

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto newline = text.find('\n', pos);
    if (newline == std::string_view::npos) {
      lines.push_back({pos, text.size(), text.size()});
      break;
    }
    const bool crlf = newline > pos && text[newline - 1] == '\r';
    lines.push_back({pos, crlf ? newline - 1 : newline, newline + 1});
    pos = newline + 1;
  }
  return lines;
}

enum class Kind { Blank, Comment, Section, Key };

struct ParsedLine {
  Kind kind = Kind::Blank;
  std::string_view name;       // section or key name, trimmed
  std::size_t valueStart = 0;  // key lines: offset in the line's bytes where the value begins
  bool hasSeparator = false;   // key lines: false for a bare key without '='
};

ParsedLine Parse(std::string_view text, const Line& line) {
  std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
  std::size_t skipped = 0;
  if (line.begin == 0 && content.starts_with(kUtf8ByteOrderMark))
    skipped = kUtf8ByteOrderMark.size();
  content.remove_prefix(skipped);

  ParsedLine parsed;
  const std::string_view trimmed = TrimProfileWhitespace(content);
  if (trimmed.empty()) return parsed;
  if (trimmed.front() == kCommentStart) {
    parsed.kind = Kind::Comment;
    return parsed;
  }
  if (trimmed.front() == kSectionOpen) {
    const auto close = trimmed.rfind(kSectionClose);
    if (close != std::string_view::npos) {
      parsed.kind = Kind::Section;
      parsed.name = TrimProfileWhitespace(trimmed.substr(1, close - 1));
      return parsed;
    }
  }
  parsed.kind = Kind::Key;
  const auto separator = content.find(kKeyValueSeparator);
  parsed.hasSeparator = separator != std::string_view::npos;
  parsed.name = TrimProfileWhitespace(content.substr(0, separator));
  if (parsed.hasSeparator) {
    const auto valueStart = content.find_first_not_of(kProfileWhitespace, separator + 1);
    parsed.valueStart = valueStart == std::string_view::npos ? content.size() : valueStart;
  } else {
    parsed.valueStart =
        static_cast<std::size_t>(parsed.name.data() - content.data()) + parsed.name.size();
  }
  parsed.valueStart += skipped;
  return parsed;
}

// Where the key and its section were found in the text.
struct Location {
  std::optional<std::size_t> section;  // line of the first matching section's header
  std::optional<std::size_t> key;      // line of the first matching key in that section
  std::size_t lastOfSection = 0;       // last key line of that section, or its header
};

Location Locate(std::string_view text, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
  Location found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ParsedLine parsed = Parse(text, lines[i]);
    if (parsed.kind == Kind::Section) {
      if (found.section) break;
      if (EqualsIgnoringAsciiCase(parsed.name, section)) found.section = found.lastOfSection = i;
    } else if (found.section && parsed.kind == Kind::Key) {
      found.lastOfSection = i;
      if (EqualsIgnoringAsciiCase(parsed.name, key)) {
        found.key = i;
        break;
      }
    }
  }
  return found;
}

bool IsStorableName(std::string_view name) {
  return !name.empty() && name.find_first_of(kLineBreaksAndNull) == std::string_view::npos &&
         !IsWhitespace(name.front()) && !IsWhitespace(name.back());
}

bool IsStorableKey(std::string_view key) {
  return IsStorableName(key) && key.find(kKeyValueSeparator) == std::string_view::npos &&
         key.front() != kCommentStart && key.front() != kSectionOpen;
}

// The value as written after '=': quoted when reading would otherwise drop some of it.
std::string EncodeValue(std::string_view value) {
  const bool needsQuotes =
      !value.empty() &&
      (IsWhitespace(value.front()) || IsWhitespace(value.back()) || HasSurroundingQuotes(value));
  if (!needsQuotes) return std::string(value);
  std::string quoted;
  quoted.reserve(value.size() + 2);
  quoted += kDoubleQuote;
  quoted += value;
  quoted += kDoubleQuote;
  return quoted;
}

std::string_view LineEndingOf(std::string_view text) {
  const auto newline = text.find('\n');
  if (newline == std::string_view::npos) return kDefaultLineEnding;
  return newline > 0 && text[newline - 1] == '\r' ? kCrLf : std::string_view("\n");
}

// A UTF-8 sequence's length from its lead byte (RFC 3629: C2-DF start two bytes, E0-EF three,
// F0-F4 four, each followed by bytes 80-BF), or 1 for a byte that starts no valid sequence.
std::size_t SequenceLength(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  }
  if (pos + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

// The characters of Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1, byte
// and code point alike. The undefined bytes map to the control characters of the same number.
constexpr char32_t kWindows1252From80To9F[] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
constexpr unsigned char kFirstByteOutsideAscii = 0x80;
constexpr unsigned char kFirstLatin1ByteAfterTable = 0xA0;
constexpr char32_t kLastLatin1 = 0xFF;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of the table is below U+10000.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the valid UTF-8 sequence at `pos`, with its length; nullopt when there is no
// valid sequence there (RFC 3629 table 3: the second byte's range depends on the lead byte, which
// rules out overlong forms, surrogates and code points above U+10FFFF).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return std::nullopt;
  }
  if (pos + length > text.size() || byte(1) < low || byte(1) > high) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte(i) & 0x3F);
  }
  return std::pair<char32_t, std::size_t>{c, length};
}

bool IsUtf8File(std::string_view bytes) {
  return bytes.starts_with(kUtf8ByteOrderMark) || IsValidUtf8(bytes);
}

// WithValue on a file's bytes taken as `encoding` says.
std::optional<std::string> WithValueIn(std::string_view bytes, std::string_view section,
                                       std::string_view key, std::string_view value,
                                       FileEncoding encoding) {
  if (encoding == FileEncoding::kUtf8 || IsUtf8File(bytes)) {
    return WithValue(bytes, section, key, value);
  }
  const auto sectionAnsi = Windows1252FromUtf8(section);
  const auto keyAnsi = Windows1252FromUtf8(key);
  const auto valueAnsi = Windows1252FromUtf8(value);
  if (sectionAnsi && keyAnsi && valueAnsi)
    return WithValue(bytes, *sectionAnsi, *keyAnsi, *valueAnsi);
  return WithValue(Utf8FromWindows1252(bytes), section, key, value);
}

// The file's bytes, read without following a link at its name into another user's file (see
// PlainFile::Links::FollowOwn) and up to kMaxFileBytes; nullopt with the reason when they cannot
// be read.
std::optional<std::string> ReadAll(const fs::path& file, std::error_code& error) {
  const PlainFile in =
      PlainFile::Open(file, PlainFile::Access::Read, error, PlainFile::Links::FollowOwn);
  if (!in) return std::nullopt;
  std::optional<std::string> content = in.ReadAt(0, kMaxFileBytes);
  if (!content) error = std::make_error_code(std::errc::io_error);
  return content;
}

fs::path TempPathBeside(const fs::path& file) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  constexpr unsigned kBitsPerHexDigit = 4;
  constexpr unsigned kHexDigitMask = 0xF;
  std::random_device entropy;
  const auto tag = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
  std::string name = "." + std::string(sizeof tag * CHAR_BIT / kBitsPerHexDigit, '0');
  for (std::size_t i = 1; i < name.size(); ++i) {
    name[i] = kHexDigits[(tag >> (kBitsPerHexDigit * (i - 1))) & kHexDigitMask];
  }
  fs::path temp = file;
  temp += name + std::string(kTempSuffix);
  return temp;
}

// Writes `content` to a new file beside `file` and renames it over `file`.
bool ReplaceFile(const fs::path& file, std::string_view content, std::optional<fs::perms> perms) {
  const fs::path temp = TempPathBeside(file);
  std::error_code ignored;
  {
    // A new file of its own: never a link someone put at the new name.
    std::error_code error;
    PlainFile out = PlainFile::Open(temp, PlainFile::Access::CreateNew, error);
    if (!out) return false;
    if (out.Append(content)) {
      out = PlainFile();
      fs::remove(temp, ignored);
      return false;
    }
  }
  if (perms) fs::permissions(temp, *perms, ignored);
  std::error_code error;
  fs::rename(temp, file, error);
  if (error) {
    fs::remove(temp, ignored);
    return false;
  }
  return true;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = DecodeUtf8(text, pos);
    if (!decoded) return false;
    pos += decoded->second;
  }
  return true;
}

std::string Utf8FromWindows1252(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= kFirstByteOutsideAscii && byte < kFirstLatin1ByteAfterTable) {
      AppendUtf8(utf8, kWindows1252From80To9F[byte - kFirstByteOutsideAscii]);
    } else {
      AppendUtf8(utf8, byte);
    }
  }
  return utf8;
}

std::optional<std::string> Windows1252FromUtf8(std::string_view text) {
  std::string ansi;
  ansi.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto decoded = DecodeUtf8(text, pos);
    if (!decoded) return std::nullopt;
    const char32_t c = decoded->first;
    pos += decoded->second;
    if (c < kFirstByteOutsideAscii || (c >= kFirstLatin1ByteAfterTable && c <= kLastLatin1)) {
      ansi += static_cast<char>(c);
      continue;
    }
    const auto* const end = std::end(kWindows1252From80To9F);
    const auto* const found = std::find(std::begin(kWindows1252From80To9F), end, c);
    if (found == end) return std::nullopt;
    ansi +=
        static_cast<char>(kFirstByteOutsideAscii + (found - std::begin(kWindows1252From80To9F)));
  }
  return ansi;
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const Location found = Locate(text, lines, section, key);
  if (!found.key) return std::nullopt;
  const Line& line = lines[*found.key];
  const ParsedLine parsed = Parse(text, line);
  std::string_view value =
      text.substr(line.begin + parsed.valueStart, line.contentEnd - line.begin - parsed.valueStart);
  value = TrimProfileWhitespace(value.substr(0, value.find('\0')));
  if (HasSurroundingQuotes(value)) value = value.substr(1, value.size() - 2);
  return std::string(value);
}

std::optional<std::string> WithValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value) {
  if (!IsStorableName(section) || !IsStorableKey(key) ||
      value.find_first_of(kLineBreaksAndNull) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::vector<Line> lines = SplitLines(text);
  const Location found = Locate(text, lines, section, key);
  const std::string_view lineEnding = LineEndingOf(text);
  const std::string encoded = EncodeValue(value);

  std::string result;
  result.reserve(text.size() + section.size() + key.size() + encoded.size() + 8);
  if (found.key) {
    // Keep the line's indentation, the key as spelled in the file and its spacing around '='.
    const Line& line = lines[*found.key];
    const ParsedLine parsed = Parse(text, line);
    result.append(text.substr(0, line.begin + parsed.valueStart));
    if (!parsed.hasSeparator) result += kKeyValueSeparator;
    result += encoded;
    result.append(text.substr(line.contentEnd));
  } else if (found.section) {
    const Line& after = lines[found.lastOfSection];
    result.append(text.substr(0, after.end));
    if (after.end == after.contentEnd) result += lineEnding;
    result.append(key).append(1, kKeyValueSeparator).append(encoded).append(lineEnding);
    result.append(text.substr(after.end));
  } else {
    result.append(text);
    if (!text.empty() && text.back() != '\n') result += lineEnding;
    if (!lines.empty() && Parse(text, lines.back()).kind != Kind::Blank) result += lineEnding;
    result.append(1, kSectionOpen).append(section).append(1, kSectionClose).append(lineEnding);
    result.append(key).append(1, kKeyValueSeparator).append(encoded).append(lineEnding);
  }
  return result;
}

std::string_view FirstChars(std::string_view text, std::size_t maxChars) {
  std::size_t pos = 0;
  for (std::size_t count = 0; pos < text.size() && count < maxChars; ++count) {
    pos += SequenceLength(text, pos);
  }
  return text.substr(0, pos);
}

std::string ReadValue(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::size_t maxChars, FileEncoding encoding) {
  std::error_code error;
  std::optional<std::string> content = ReadAll(file, error);
  if (!content) return {};
  if (encoding == FileEncoding::kUtf8OrWindows1252 && !IsUtf8File(*content)) {
    content = Utf8FromWindows1252(*content);
  }
  std::optional<std::string> value = FindValue(*content, section, key);
  if (!value) return {};
  value->resize(FirstChars(*value, maxChars).size());
  return std::move(*value);
}

bool WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value, FileEncoding encoding) noexcept {
  try {
    // Never written through a link at the name into the file it leads to (another user's, or any
    // file this user may write): the new file replaces the name itself. A link to a file of this
    // user's keeps its text; one to another user's file was never read and starts afresh.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    std::optional<std::string> old;
    std::optional<fs::perms> perms;
    if (fs::is_regular_file(status)) {
      if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return false;
      // Opening for update proves the file may be written, without changing it yet.
      if (!std::fstream(file, std::ios::in | std::ios::out | std::ios::binary)) return false;
      perms = status.permissions();
    } else if (fs::exists(status) && !fs::is_symlink(status)) {
      return false;
    } else if (error && error != std::errc::no_such_file_or_directory) {
      return false;
    }
    if (fs::exists(status)) {
      old = ReadAll(file, error);
      if (!old && error != PlainFileError::Link) return false;
    }
    const std::optional<std::string> updated =
        WithValueIn(old.value_or(std::string()), section, key, value, encoding);
    return updated && ReplaceFile(file, *updated, perms);
  } catch (const std::exception&) {
    return false;
  }
}

bool ReplaceContent(const std::filesystem::path& file, std::string_view content) noexcept {
  try {
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    return ReplaceFile(file, content,
                       fs::exists(status) ? std::optional(status.permissions()) : std::nullopt);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kalvero::ini

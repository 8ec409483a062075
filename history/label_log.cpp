#include "history/label_log.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "support/plain_file.h"

namespace kalvero {

namespace fs = std::filesystem;

namespace {

constexpr char kFieldSeparator = '\t';
constexpr char kLineEnd = '\n';
// Lines of earlier versions end after the reason; the label's name is the optional last field.
constexpr std::size_t kFieldCount = 5;
constexpr std::size_t kFieldCountWithLabel = 6;
constexpr std::size_t kLabelNameLength = 64;
// "2026-12-15 10:31:02"
constexpr std::size_t kTimeTextLength = 19;
constexpr std::string_view kNoSize = "-";
// A reason is a short sentence and a target a port or printer name; anything longer is a fault
// somewhere else and is cut so that one event never fills the record.
constexpr std::size_t kMaxFieldBytes = 1024;
// What replaces bytes that are not UTF-8 (U+FFFD REPLACEMENT CHARACTER).
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

struct OutcomeName {
  LogOutcome outcome;
  std::string_view word;
};
constexpr std::array<OutcomeName, 7> kOutcomeWords{{
    {LogOutcome::Printed, "impressa"},
    {LogOutcome::Failed, "erro"},
    {LogOutcome::Deferred, "adiada"},
    {LogOutcome::Refused, "recusada"},
    {LogOutcome::Vanished, "sumiu"},
    {LogOutcome::ProblemStarted, "problema"},
    {LogOutcome::ProblemEnded, "resolvido"},
}};

// Length of the well-formed UTF-8 sequence at the start of `text`, 0 when there is none.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string CleanRecordText(std::string_view text) {
  std::string clean;
  clean.reserve(std::min(text.size(), kMaxFieldBytes));
  while (!text.empty()) {
    const std::size_t length = Utf8SequenceLength(text);
    const std::string_view piece = length ? text.substr(0, length) : kReplacement;
    if (clean.size() + piece.size() > kMaxFieldBytes) break;
    clean += piece;
    text.remove_prefix(length ? length : 1);
  }
  return clean;
}

namespace {

void AppendEscaped(std::string& line, std::string_view text) {
  for (const char c : CleanRecordText(text)) {
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        line += "\\\\";
        break;
      case '\t':
        line += "\\t";
        break;
      case '\n':
        line += "\\n";
        break;
      case '\r':
        line += "\\r";
        break;
      default:
        if (code < 0x20 || code == 0x7F) {
          line += "\\x";
          line += kHexDigits[code >> 4];
          line += kHexDigits[code & 0xF];
        } else {
          line += c;
        }
    }
  }
}

std::optional<int> HexValue(char c) {
  const std::size_t at = kHexDigits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c));
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<int>(at);
}

// The field's text, or nothing when it holds a raw control character, a malformed escape or
// bytes that are not UTF-8: the writer never produces any of them.
std::optional<std::string> Unescape(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\':
        text += '\\';
        break;
      case 't':
        text += '\t';
        break;
      case 'n':
        text += '\n';
        break;
      case 'r':
        text += '\r';
        break;
      case 'x': {
        if (i + 2 >= field.size()) return std::nullopt;
        const auto high = HexValue(field[i + 1]);
        const auto low = HexValue(field[i + 2]);
        if (!high || !low) return std::nullopt;
        text += static_cast<char>(*high * 16 + *low);
        i += 2;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t length = Utf8SequenceLength(rest);
    if (length == 0) return std::nullopt;
    rest.remove_prefix(length);
  }
  return text;
}

std::optional<int> Digits(std::string_view text, std::size_t at, std::size_t count, int low,
                          int high) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

std::optional<LocalTime> ParseTime(std::string_view text) {
  if (text.size() != kTimeTextLength || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const auto year = Digits(text, 0, 4, 0, 9999);
  const auto month = Digits(text, 5, 2, 1, 12);
  const auto day = Digits(text, 8, 2, 1, 31);
  const auto hour = Digits(text, 11, 2, 0, 23);
  const auto minute = Digits(text, 14, 2, 0, 59);
  const auto second = Digits(text, 17, 2, 0, 60);  // 60: a leap second
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

bool IsLabelName(std::string_view text) {
  return text.size() == kLabelNameLength &&
         text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::optional<std::uintmax_t>> ParseSize(std::string_view text) {
  if (text == kNoSize) return std::optional<std::uintmax_t>{};
  std::uintmax_t value = 0;
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return std::optional<std::uintmax_t>{value};
}

// The last `limit` bytes of a file (all of it when smaller), and whether that is the whole file.
struct Tail {
  std::string bytes;
  bool whole = true;
};
Tail ReadTail(const fs::path& file, std::uintmax_t limit) {
  Tail tail;
  std::error_code error;
  // Another user's file put at the record's name is not shown as this program's history.
  const PlainFile in = PlainFile::Open(file, PlainFile::Access::Read, error);
  if (!in) return tail;
  const std::uintmax_t size = in.Size().value_or(0);
  if (size == 0) return tail;
  const std::uintmax_t start = size > limit ? size - limit : 0;
  tail.whole = start == 0;
  tail.bytes = in.ReadAt(start, static_cast<std::size_t>(size - start)).value_or(std::string());
  return tail;
}

// Newest first: walks the complete lines of `tail` from its end.
void TakeEntries(const Tail& tail, std::size_t count, std::vector<LogEntry>& entries) {
  std::string_view text = tail.bytes;
  // A last line without its end was cut short while being written.
  const std::size_t lastEnd = text.rfind(kLineEnd);
  if (lastEnd == std::string_view::npos) return;
  text = text.substr(0, lastEnd + 1);
  // A tail that starts inside the file starts inside a line.
  if (!tail.whole) text.remove_prefix(text.find(kLineEnd) + 1);
  while (!text.empty() && entries.size() < count) {
    text.remove_suffix(1);  // this line's end
    const std::size_t previousEnd = text.rfind(kLineEnd);
    const std::size_t start = previousEnd == std::string_view::npos ? 0 : previousEnd + 1;
    if (auto entry = ParseLogLine(text.substr(start))) entries.push_back(std::move(*entry));
    text = text.substr(0, start);
  }
}

bool EndsWithLineEnd(const PlainFile& file, std::uintmax_t size) {
  const std::optional<std::string> last = file.ReadAt(size - 1, 1);
  return !last || last->empty() || last->front() == kLineEnd;
}

// The record opened for appending; its folder is made first when it is missing (a new account's
// settings folder), so the first record is kept.
PlainFile OpenForAppend(const fs::path& file, std::error_code& error) {
  PlainFile opened = PlainFile::Open(file, PlainFile::Access::Append, error);
  if (!opened && error == std::errc::no_such_file_or_directory) {
    std::error_code ignored;
    fs::create_directories(file.parent_path(), ignored);
    opened = PlainFile::Open(file, PlainFile::Access::Append, error);
  }
  // A folder at the record's name says more as itself.
  std::error_code ignored;
  if (error == PlainFileError::NotRegular && fs::is_directory(fs::symlink_status(file, ignored))) {
    error = std::make_error_code(std::errc::is_a_directory);
  }
  return opened;
}

}  // namespace

fs::path LogFileBeside(const fs::path& settingsFile) {
  return settingsFile.parent_path() / std::string(kLogFileName);
}

std::string_view OutcomeWord(LogOutcome outcome) {
  for (const auto& name : kOutcomeWords) {
    if (name.outcome == outcome) return name.word;
  }
  return {};
}

std::optional<LogOutcome> OutcomeFromWord(std::string_view word) {
  for (const auto& name : kOutcomeWords) {
    if (name.word == word) return name.outcome;
  }
  return std::nullopt;
}

std::string FormatLogLine(const LogEntry& entry) {
  char time[kTimeTextLength + 1 + 32];
  std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", entry.time.year,
                entry.time.month, entry.time.day, entry.time.hour, entry.time.minute,
                entry.time.second);
  std::string line = time;
  line += kFieldSeparator;
  line += OutcomeWord(entry.outcome);
  line += kFieldSeparator;
  AppendEscaped(line, entry.target);
  line += kFieldSeparator;
  line += entry.size ? std::to_string(*entry.size) : std::string(kNoSize);
  line += kFieldSeparator;
  AppendEscaped(line, entry.reason);
  // Anything that is no label's name is left out rather than making a line no reader takes.
  if (IsLabelName(entry.label)) {
    line += kFieldSeparator;
    line += entry.label;
  }
  line += kLineEnd;
  return line;
}

std::optional<LogEntry> ParseLogLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::array<std::string_view, kFieldCountWithLabel> fields;
  std::size_t count = 0;
  for (;;) {
    if (count == fields.size()) return std::nullopt;
    const std::size_t end = line.find(kFieldSeparator);
    fields[count++] = line.substr(0, end);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  if (count < kFieldCount) return std::nullopt;
  const std::string_view label = count == kFieldCountWithLabel ? fields[5] : std::string_view();
  if (count == kFieldCountWithLabel && !IsLabelName(label)) return std::nullopt;
  const auto time = ParseTime(fields[0]);
  const auto outcome = OutcomeFromWord(fields[1]);
  auto target = Unescape(fields[2]);
  const auto size = ParseSize(fields[3]);
  auto reason = Unescape(fields[4]);
  if (!time || !outcome || !target || !size || !reason) return std::nullopt;
  return LogEntry{*time, *outcome,           std::move(*target),
                  *size, std::move(*reason), std::string(label)};
}

LabelLog::LabelLog(fs::path file, std::uintmax_t capBytes)
    : file_(std::move(file)), capBytes_(capBytes) {}

fs::path LabelLog::OlderFile() const {
  fs::path older = file_;
  older += std::string(kOlderLogSuffix);
  return older;
}

bool LabelLog::Append(const LogEntry& entry) noexcept {
  lastFailure_.clear();
  try {
    std::string line = FormatLogLine(entry);
    // A link at the record's name (or at its older generation's) is never written through: it
    // could lead into any file this user may write.
    PlainFile out = OpenForAppend(file_, lastFailure_);
    if (!out) return false;
    std::uintmax_t size = out.Size().value_or(0);
    if (size > 0 && size + line.size() > capBytes_) {
      // Closed first: Windows does not rename a file this program holds open.
      out = PlainFile();
      const fs::path older = OlderFile();
      std::error_code ignored;
      // Whatever is at the older name goes, a link as itself.
      fs::remove(older, ignored);
      std::error_code renameError;
      fs::rename(file_, older, renameError);
      if (renameError && size + line.size() > 2 * capBytes_) {
        // Something holds the full file so that it cannot be moved aside; the record stops at
        // twice its cap rather than growing without end.
        lastFailure_ = std::make_error_code(std::errc::file_too_large);
        return false;
      }
      out = OpenForAppend(file_, lastFailure_);
      if (!out) return false;
      size = out.Size().value_or(0);
    }
    // A line cut short by a crash must not swallow the next event.
    if (size > 0 && !EndsWithLineEnd(out, size)) line.insert(line.begin(), kLineEnd);
    lastFailure_ = out.Append(line);
    return !lastFailure_;
  } catch (...) {
    lastFailure_ = std::make_error_code(std::errc::io_error);
    return false;
  }
}

std::vector<LogEntry> LabelLog::ReadLatest(std::size_t count) const noexcept {
  std::vector<LogEntry> entries;
  try {
    for (const fs::path& file : {file_, OlderFile()}) {
      if (entries.size() >= count) break;
      TakeEntries(ReadTail(file, 2 * capBytes_), count, entries);
    }
  } catch (...) {
    // What was read so far is still good.
  }
  return entries;
}

}  // namespace kalvero

// Single values of INI files, read and written the way the Windows profile functions treat them,
// for platforms that lack those functions. Files are UTF-8 (an initial byte order mark is kept);
// the reader and writer can also take a file that is not UTF-8 as Windows-1252, the ANSI code page
// of a Portuguese Windows, since settings files are copied over from Windows desks.
//
// The file is a list of lines: "[name]" starts a section, "key=value" belongs to the section above
// it, a line whose first non-blank character is ';' is a comment. Section and key names compare
// ignoring ASCII case; only the first section of a name and its first key of a name count.
// Writing changes or adds one line (or appends one section) and leaves every other byte as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kalvero::ini {

// How ReadValue and WriteValue take the file's bytes.
enum class FileEncoding {
  // As they are: UTF-8, whatever the file holds.
  kUtf8,
  // UTF-8 when the file starts with the UTF-8 mark or is valid UTF-8 (a file of plain ASCII reads
  // the same either way), else Windows-1252, as the Windows profile functions read a file without
  // a mark under a Portuguese Windows. Values come and go in UTF-8 all the same.
  kUtf8OrWindows1252,
};

// True when `text` is valid UTF-8 (RFC 3629: no overlong forms, surrogates or cut sequences).
bool IsValidUtf8(std::string_view text);

// Windows-1252 text in UTF-8. The five bytes that code page leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) become the control characters of the same number, as Windows converts them, so no
// byte is lost.
std::string Utf8FromWindows1252(std::string_view text);

// UTF-8 text in Windows-1252; nullopt when it is not valid UTF-8 or holds a character that code
// page lacks.
std::optional<std::string> Windows1252FromUtf8(std::string_view text);

// The value of `key` in the first section called `section`, or nullopt when either is missing.
// As with GetPrivateProfileString, the value ends at a null byte, whitespace around it is dropped
// and then one pair of matching surrounding quotes (" or ') is dropped.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// `text` with `key` of `section` set to `value`: the first matching key line gets the new value,
// or a line is added after the last key of the first matching section, or the section is appended
// at the end. New lines use the text's first line ending (LF when it has none). A value that would
// lose characters on reading (surrounding whitespace, a pair of surrounding quotes) is written
// inside double quotes, so FindValue gives back exactly `value`. nullopt when the names or the
// value cannot be stored that way: line breaks or nulls anywhere, empty names, names with
// surrounding whitespace, or a key that holds '=' or starts with ';' or '['.
std::optional<std::string> WithValue(std::string_view text, std::string_view section,
                                     std::string_view key, std::string_view value);

// The first `maxChars` characters of UTF-8 `text`, never cutting a sequence in half. A byte that
// starts no valid sequence counts as one character, so the result is also bounded in bytes.
std::string_view FirstChars(std::string_view text, std::size_t maxChars);

// FindValue on the file's content, cut to `maxChars` characters. Empty when the file cannot be
// read or holds no such value. Only the file's first megabyte is read, and a link at its name only
// when it leads to a regular file of this user's or the system's (PlainFile::Links::FollowOwn).
std::string ReadValue(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::size_t maxChars,
                      FileEncoding encoding = FileEncoding::kUtf8);

// WithValue on the file (created when missing), written to a new file beside it and renamed over
// it, so the file holds either its old or its whole new content. False, with the file unchanged,
// when it cannot be written: its folder is missing or not writable, it is read-only (owner write
// permission off, like the Windows read-only attribute), it is not a regular file or cannot be
// read, or WithValue refuses the names or the value. A link at the name is replaced, never written
// through: the new file keeps the text of a file of this user's it led to, and only the new value
// when it led anywhere else.
// With kUtf8OrWindows1252, a Windows-1252 file stays in Windows-1252, the new line in that code
// page too, when the names and the value fit in it; otherwise the whole file is rewritten in UTF-8,
// its text unchanged, so that it still reads as one encoding (the Windows side likewise turns an
// ANSI file into Unicode only for a value outside the ANSI code page).
bool WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value, FileEncoding encoding = FileEncoding::kUtf8) noexcept;

// Replaces the file's whole content the same way: written to a new file beside it, which is then
// renamed over it with the old file's permissions. False, with the file unchanged, on failure.
bool ReplaceContent(const std::filesystem::path& file, std::string_view content) noexcept;

}  // namespace kalvero::ini

// Single values of INI files, read and written the way the Windows profile functions treat them,
// for platforms that lack those functions. Files are UTF-8 (an initial byte order mark is kept).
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
// read or holds no such value.
std::string ReadValue(const std::filesystem::path& file, std::string_view section,
                      std::string_view key, std::size_t maxChars);

// WithValue on the file (created when missing), written to a new file beside it and renamed over
// it, so the file holds either its old or its whole new content. False, with the file unchanged,
// when it cannot be written: its folder is missing or not writable, it is read-only (owner write
// permission off, like the Windows read-only attribute), it is not a regular file or cannot be
// read, or WithValue refuses the names or the value.
bool WriteValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value) noexcept;

// Replaces the file's whole content the same way: written to a new file beside it, which is then
// renamed over it with the old file's permissions. False, with the file unchanged, on failure.
bool ReplaceContent(const std::filesystem::path& file, std::string_view content) noexcept;

}  // namespace kalvero::ini

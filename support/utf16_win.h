// UTF-8 inside the program, UTF-16 at the Win32 boundary.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace kalvero {

inline std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), result.data(), size);
  return result;
}

inline std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), result.data(), size,
                      nullptr, nullptr);
  return result;
}

// The first `limit` UTF-16 units of `text`, never ending in half of a surrogate pair.
inline std::wstring CutToLength(std::wstring text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t length = limit;
  if (length > 0 && IS_HIGH_SURROGATE(text[length - 1])) --length;
  text.resize(length);
  return text;
}

// `text` into a buffer of `capacity` units that Windows lends with a request, cut to fit with its
// terminating null; nothing is written when there is no room even for the null.
inline void CopyCutToFit(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  const std::wstring fits = CutToLength(text, static_cast<std::size_t>(capacity) - 1);
  fits.copy(buffer, fits.size());
  buffer[fits.size()] = L'\0';
}

}  // namespace kalvero

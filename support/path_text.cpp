/*
 * Converts through std::u8string, because its char8_t type tells std::filesystem that the bytes
 * are UTF-8, not the native narrow encoding.
 */
#include "support/path_text.h"

namespace kalvero {

std::filesystem::path PathFromText(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextFromPath(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kalvero

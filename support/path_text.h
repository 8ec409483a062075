// The one conversion between the program's UTF-8 texts and paths.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvero {

// UTF-8 text <-> path, without passing through the ANSI code page on Windows.
std::filesystem::path PathFromText(std::string_view utf8);
std::string TextFromPath(const std::filesystem::path& path);

}  // namespace kalvero

// What the settings file needs of the platform: one value read or written per call.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kalvero::settings_platform {

// Where the settings file of the executable lives, given its place beside the executable
// (IniNameFor): that place on Windows; on Linux, that place or the user's configuration folder.
std::filesystem::path LocalDoIni(const std::filesystem::path& aoLadoDoExecutavel);

// The value of `key` in `section` of the INI file `ini` (a full path), at most
// kMaximoCaracteresValor characters; empty when there is none or the file cannot be read.
std::string LerValor(const std::filesystem::path& ini, std::string_view section,
                     std::string_view key);

// Stores `value` as `key` in `section` of the INI file `ini` (a full path); false when the
// platform reports failure.
bool GravarValor(const std::filesystem::path& ini, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace kalvero::settings_platform

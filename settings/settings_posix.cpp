// The settings file where there are no profile functions: the INI reader and writer of
// ini_file.h on a UTF-8 file.
#include <filesystem>

#include "settings/ini_file.h"
#include "settings/settings.h"
#include "settings/settings_platform.h"

namespace kalvero {

extern const std::string_view kSeparadoresDePasta = "/";

namespace settings_platform {

std::string LerValor(const std::filesystem::path& ini, std::string_view section,
                     std::string_view key) {
  return ini::ReadValue(ini, section, key, kMaximoCaracteresValor);
}

bool GravarValor(const std::filesystem::path& ini, std::string_view section, std::string_view key,
                 std::string_view value) {
  return ini::WriteValue(ini, section, key, value);
}

}  // namespace settings_platform
}  // namespace kalvero

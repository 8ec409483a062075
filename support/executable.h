// Facts about the running executable that more than one layer needs.
#pragma once

#include <filesystem>

namespace kalvero {

// The full path of the running executable. Throws std::system_error when the system cannot tell.
std::filesystem::path CaminhoDoExecutavel();

}  // namespace kalvero

#include <filesystem>

#include "support/executable.h"

namespace kalvero {

namespace {
// The kernel's link to the running executable.
constexpr const char* kLinkDoExecutavel = "/proc/self/exe";
}  // namespace

std::filesystem::path CaminhoDoExecutavel() {
  return std::filesystem::read_symlink(kLinkDoExecutavel);
}

}  // namespace kalvero

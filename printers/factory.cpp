#include "printers/factory.h"

#include <variant>

#include "support/path_text.h"

namespace kalvero {

PortaMeaning DescribePorta(std::string_view porta) {
  const ParsedPorta parsed = ParseSystemPorta(porta);
  if (!parsed.target) return {parsed.error, {}};
  return {{}, PrintTargetSentence(*parsed.target)};
}

std::optional<std::filesystem::path> PortaFile(std::string_view porta) {
  const ParsedPorta parsed = ParseSystemPorta(porta);
  if (!parsed.target) return std::nullopt;
  const auto* device = std::get_if<DeviceFile>(&*parsed.target);
  if (!device) return std::nullopt;
  return PathFromText(device->path);
}

}  // namespace kalvero

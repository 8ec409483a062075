#include "monitor/printer_factory.h"

namespace kalvero {

PortaMeaning DescribePorta(std::string_view porta) {
  const ParsedPorta parsed = ParseSystemPorta(porta);
  if (!parsed.target) return {parsed.error, {}};
  return {{}, PrintTargetSentence(*parsed.target)};
}

}  // namespace kalvero

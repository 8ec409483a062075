#include "program/label_window.h"

namespace kalvero {

namespace {

// The characters of the zoom keys: "=" is "+" without Shift on most keyboards, "−" the minus sign
// a keypad or an input method may send.
struct ZoomKey {
  char32_t character;
  ZoomCommand command;
};
constexpr ZoomKey kZoomKeys[] = {
    {U'+', ZoomCommand::In},       {U'=', ZoomCommand::In},  {U'-', ZoomCommand::Out},
    {U'\u2212', ZoomCommand::Out}, {U'0', ZoomCommand::Fit}, {U'1', ZoomCommand::Actual},
};

}  // namespace

std::optional<ZoomCommand> ZoomOfKey(char32_t character) {
  for (const ZoomKey& key : kZoomKeys) {
    if (key.character == character) return key.command;
  }
  return std::nullopt;
}

std::vector<std::string> FoundColumns(const FoundRow& row) {
  return {row.time, row.outcome, row.firstText};
}

}  // namespace kalvero

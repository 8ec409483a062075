#include "monitor/status.h"

#include <string>

namespace kalvero {

namespace {
constexpr std::string_view kTextoDormindo = "Dormindo";
constexpr std::string_view kTextoMonitorando = "Monitorando";
constexpr std::string_view kTextoImprimindo = "Imprimindo";
}  // namespace

std::optional<std::string_view> TextoSituacao(int code) {
  switch (code) {
    case sitDormindo:
      return kTextoDormindo;
    case sitMonitorando:
      return kTextoMonitorando;
    case sitImprimindo:
      return kTextoImprimindo;
    default:
      return std::nullopt;
  }
}

void StatusIndicator::AtualizarSituacao(int code) {
  if (auto text = TextoSituacao(code)) {
    view_.ShowStatusText(std::string(*text));
  } else {
    view_.RepaintNow();
  }
  ui_.ProcessMessages();
  ui_.Sleep(pause_);
}

}  // namespace kalvero

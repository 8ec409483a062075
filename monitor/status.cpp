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
  // The view belongs to the window's thread; the pass's worker only asks for the change.
  if (auto text = TextoSituacao(code)) {
    pass_.Show([&view = view_, text = std::string(*text)] { view.ShowStatusText(text); });
  } else {
    pass_.Show([&view = view_] { view.RepaintNow(); });
  }
  pass_.Pause(pause_);
}

}  // namespace kalvero

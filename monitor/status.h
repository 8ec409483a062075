// The status indicator: shows what the monitor is doing and sets its pace.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "monitor/pass_side.h"

namespace kalvero {

// Where the status text is shown (the status label of the main window).
class StatusView {
 public:
  virtual ~StatusView() = default;
  // Sets the text and paints it at once, not at the next idle paint.
  virtual void ShowStatusText(const std::string& text) = 0;
  // Paints pending changes at once, text unchanged.
  virtual void RepaintNow() = 0;
};

enum Situacao : int {
  sitDormindo = 1,
  sitMonitorando = 2,
  sitImprimindo = 3,
};

// The text shown for a status code; nothing for codes without one.
std::optional<std::string_view> TextoSituacao(int code);

// Every change of status is held this long so the operator can read it.
inline constexpr std::chrono::milliseconds kStatusPause{1000};

class StatusIndicator {
 public:
  StatusIndicator(StatusView& view, PassSide& pass, std::chrono::milliseconds pause = kStatusPause)
      : view_(view), pass_(pass), pause_(pause) {}

  // Called on the pass's worker: has the window show the status `code` (other codes leave the
  // text as it is and only repaint), then pauses here. The window's thread never waits for it.
  void AtualizarSituacao(int code);

 private:
  StatusView& view_;
  PassSide& pass_;
  std::chrono::milliseconds pause_;
};

}  // namespace kalvero

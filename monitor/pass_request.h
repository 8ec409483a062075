// What one pass is given, taken when the pass is asked for: a folder or printer chosen during a
// pass takes effect from the next pass, and nothing the pass reads is written by the window
// meanwhile.
#pragma once

#include <memory>
#include <string>

#include "printers/dispatcher.h"

namespace kalvero {

struct PassRequest {
  // The monitored folder's text as the settings hold it (trimmed by the pass).
  std::string folder;
  // The printer in force; null: no printer chosen yet. Shared: a dispatch given up at its deadline
  // may still run after its pass has ended and a printer chosen meanwhile has replaced it.
  std::shared_ptr<Dispatcher> dispatcher;
  // The printer's "Porta" text as the pass's records name it: the one its labels went to.
  std::string target;
};

}  // namespace kalvero

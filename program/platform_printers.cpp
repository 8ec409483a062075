#include "program/platform_printers.h"

#include "monitor/dispatch_wait.h"

namespace kalvero {

std::vector<PrinterChoice> PlatformPrinters::Available() {
  std::vector<PrinterChoice> choices;
  // The catalogs bound their own waits (Linux: the CUPS question); the copy timeout is only the
  // last resort. Written by the worker, read once it has been joined.
  RunWhileEventsRun(ui_, DispatchDeadlines{}, [&](std::stop_token) {
    choices = catalog_.Available();
    return DispatchResult{DispatchOutcome::Printed, {}};
  });
  return choices;
}

}  // namespace kalvero

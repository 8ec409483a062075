// What the label job needs of a printer: the contract every kind of printer in printers/ keeps.
// The label job and the dispatch runner know only this; the tests bring fakes.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>

#include "printers/deadline.h"

namespace kalvero {

// How a label file left the dispatch.
enum class DispatchOutcome {
  Printed,     // the copy to the port ended successfully
  Failed,      // the copy ran but did not succeed (port missing, stuck or aborted)
  NotStarted,  // the copy command could not be started
  Refused,     // the path cannot be handed to the command shell safely
  Deferred,    // the file is still being written: left for a later pass
  Gone,        // the file disappeared before the copy
};

// What a dispatch did with a label file, and why, in a short Brazilian Portuguese text that names
// the cause ("cmd.exe terminou com código 1"). The reason is what the user is shown and what the
// record keeps; it may be empty only for Printed.
struct DispatchResult {
  DispatchOutcome outcome = DispatchOutcome::Failed;
  std::string reason;
  bool operator==(const DispatchResult&) const = default;
};

// Told by a dispatcher, while it waits for its printer, of a condition the operator can fix
// before the deadline: a whole sentence ("a impressora \"X\" está sem papel"). Called on the
// thread the dispatch runs on, each condition once per label; it must not throw.
using PrinterNoticeSink = std::function<void(const std::string& text)>;

// Sends a label file's bytes, unchanged, to the label printer.
class Dispatcher {
 public:
  virtual ~Dispatcher() = default;
  // Returns once the printer has the whole file, or the label was given up: at once when `stop`
  // is requested, at the latest soon after `deadline` passes, with the reason naming which one
  // (Deadline::Late, Deadline::GiveUpReason). Blocks the calling thread, whichever it is.
  // A dispatch given up that does not return (a call inside a port driver that cannot be
  // interrupted) may still run after the dispatcher is gone: what it needs of the dispatcher is
  // copied when it starts.
  virtual DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                                  const Deadline& deadline) = 0;
  // Where to tell what holds the printer up while a label waits for it. A printer whose state
  // cannot be known tells nothing, and ignores it.
  virtual void SetPrinterNoticeSink(PrinterNoticeSink sink) { (void)sink; }
  // The printer as the reasons name it ("a porta COM3", "a impressora \"Argox\"").
  virtual std::string Subject() const { return "a impressora"; }
};

}  // namespace kalvero

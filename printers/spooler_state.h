// What a job handed to the Windows spooler is doing, judged from what the spooler shows of it.
// Accepted by the spooler is not printed: a USB label printer that is switched off, paused or out
// of labels keeps the job in its queue, and it comes out hours later on the wrong package. The
// dispatcher asks the spooler again and again; this decides, from what it saw, whether the label
// is printed, lost, or still worth waiting for, and what the operator should be told meanwhile.
// Portable (the values are the spooler's own bits), so every sequence is tested natively.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "printers/reasons.h"

namespace kalvero {

// A job's status bits, as the spooler's JOB_INFO_1/2 Status has them (winspool.h's values).
namespace spool_job {
inline constexpr std::uint32_t kPaused = 0x00000001;
inline constexpr std::uint32_t kError = 0x00000002;
inline constexpr std::uint32_t kDeleting = 0x00000004;
inline constexpr std::uint32_t kOffline = 0x00000020;
inline constexpr std::uint32_t kPaperOut = 0x00000040;
inline constexpr std::uint32_t kPrinted = 0x00000080;
inline constexpr std::uint32_t kDeleted = 0x00000100;
inline constexpr std::uint32_t kBlockedDevq = 0x00000200;
inline constexpr std::uint32_t kUserIntervention = 0x00000400;
inline constexpr std::uint32_t kComplete = 0x00001000;
}  // namespace spool_job

// A printer's status bits (PRINTER_INFO_2 Status) and the one attribute that matters here.
namespace spool_printer {
inline constexpr std::uint32_t kPaused = 0x00000001;
inline constexpr std::uint32_t kError = 0x00000002;
inline constexpr std::uint32_t kPaperJam = 0x00000008;
inline constexpr std::uint32_t kPaperOut = 0x00000010;
inline constexpr std::uint32_t kPaperProblem = 0x00000040;
inline constexpr std::uint32_t kOffline = 0x00000080;
inline constexpr std::uint32_t kNotAvailable = 0x00001000;
inline constexpr std::uint32_t kUserIntervention = 0x00100000;
inline constexpr std::uint32_t kDoorOpen = 0x00400000;
// PRINTER_ATTRIBUTE_DIRECT: "Imprimir diretamente na impressora": no job stays in the queue;
// the port has the bytes once EndDocPrinter returns.
inline constexpr std::uint32_t kAttributeDirect = 0x00000002;
// PRINTER_ATTRIBUTE_WORK_OFFLINE: "Usar impressora offline" in the printer's queue window.
inline constexpr std::uint32_t kAttributeWorkOffline = 0x00000400;
}  // namespace spool_printer

// One look at the spooler.
struct SpoolObservation {
  enum class Job {
    Listed,     // the spooler has the job: `jobStatus` tells how it goes
    NotListed,  // the spooler answered, and the job is not (or no longer) in its queue
    NoAnswer,   // the spooler did not answer at all (stopped, or the printer is gone)
  };
  Job job = Job::NoAnswer;
  std::uint32_t jobStatus = 0;
  // The printer's status bits and attributes, when the spooler gave them.
  std::optional<std::uint32_t> printerStatus;
  std::uint32_t printerAttributes = 0;
};

// Why a printer cannot take a job now, said of the printer ("está pausada"); empty when nothing
// stands in the way. Read before a job starts: a paused printer or one set to work offline would
// only queue the label for later.
std::string PrinterRefusal(std::uint32_t printerStatus, std::uint32_t printerAttributes);

// What the list of printers says beside a printer's name when it would keep a label in its queue:
// " (pausada)", " (offline)", " (pausada, offline)"; empty for a printer that prints.
std::string PrinterListState(std::uint32_t printerStatus, std::uint32_t printerAttributes);

// The verdict after one observation.
struct SpoolJobStep {
  enum class Verdict { Wait, Printed, Failed };
  Verdict verdict = Verdict::Wait;
  // Failed: why, a whole reason. Empty otherwise.
  std::string reason;
  // A condition the operator should see now, a whole sentence for the balloon ("a impressora
  // \"X\" está sem papel"); empty when there is nothing new to say. Each condition once per job.
  std::string notice;
};

// The first wait before looking again, and the longest: a job usually leaves a local queue within
// a fraction of a second, and one that waits minutes (a printer off) costs few questions.
inline constexpr std::chrono::milliseconds kSpoolJobPoll{25};
inline constexpr std::chrono::milliseconds kSpoolJobPollLimit{1000};

// Follows one job from the moment the spooler gave it a number until it is printed, leaves the
// queue, or is given up.
class SpoolJobFollower {
 public:
  // `shownPrinter` as the reasons name it, quoted: "\"Argox OS-214\"".
  explicit SpoolJobFollower(std::string shownPrinter,
                            std::chrono::milliseconds firstPoll = kSpoolJobPoll)
      : printer_(std::move(shownPrinter)), interval_(firstPoll), firstPoll_(firstPoll) {}

  SpoolJobStep Observe(const SpoolObservation& observation);

  // The wait before the next look: doubles each time, up to kSpoolJobPollLimit.
  std::chrono::milliseconds NextPoll() {
    const std::chrono::milliseconds now = interval_;
    interval_ = std::min(interval_ * 2, std::max(firstPoll_, kSpoolJobPollLimit));
    return now;
  }

  // Why the job was given up at its deadline. `late` says which deadline ("em 300 s", "em 10 s
  // depois do pedido para sair"); `cancelled` whether the spooler confirmed the job's deletion.
  std::string GiveUpReason(const std::string& late, bool cancelled) const;

 private:
  // What keeps the job waiting now, said of the printer or the job; empty when nothing is known
  // to be wrong.
  std::string Holdup(const SpoolObservation& observation) const;

  std::string printer_;
  std::chrono::milliseconds interval_;
  std::chrono::milliseconds firstPoll_;
  bool seen_ = false;
  bool deleting_ = false;
  bool noAnswer_ = false;
  std::string lastHoldup_;
  std::set<std::string> told_;
};

}  // namespace kalvero

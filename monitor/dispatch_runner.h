// The one way a label waits for its printer: the dispatch runs on a thread of the runner's own,
// bounded by the copy timeout and the end grace, and asked to stop when its time is over.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <thread>

#include "printers/deadline.h"
#include "printers/dispatcher.h"

namespace kalvero {

// How long a dispatch asked to stop may take to answer before its label is given up without it.
// A printer answers in milliseconds; a call that delivers to the port cannot answer at all.
inline constexpr std::chrono::milliseconds kStopAnswer{2000};

// Why a label is not sent while no printer has been chosen yet (before the settings are read).
inline constexpr char kReasonNoPrinterYet[] = "nenhuma impressora foi escolhida ainda";

struct DispatchLimits {
  std::chrono::milliseconds copyTimeout = kCopyTimeout;
  std::chrono::milliseconds endGrace = kEndGrace;
  std::chrono::milliseconds stopAnswer = kStopAnswer;
};

// Never two print jobs in flight: a job given up without its answer keeps the runner busy until
// it ends, and every label met meanwhile is Deferred, to be sent at a later pass, rather than pile
// up behind it.
class DispatchRunner {
 public:
  explicit DispatchRunner(DispatchLimits limits = {}) : limits_(limits) {}
  // A job still running is left to end by itself: the end of the program never waits for it.
  ~DispatchRunner();
  DispatchRunner(const DispatchRunner&) = delete;
  DispatchRunner& operator=(const DispatchRunner&) = delete;

  // Hands `file` to `dispatcher` (null: no printer chosen yet, the label is not sent) and waits for
  // it on the calling thread. Once `end` is requested the label gets the end grace from that
  // moment; when its time is over the dispatch is asked to stop, and its answer stands (a label
  // printed just then is printed). A dispatch that does not answer within the stop answer is given
  // up with a reason saying the label may still come out. An exception thrown by the dispatch
  // becomes a Failed result. The dispatch's thread holds `dispatcher` for as long as it runs, a job
  // given up included.
  DispatchResult Run(std::shared_ptr<Dispatcher> dispatcher, const std::filesystem::path& file,
                     std::stop_token end = {});

  // True while a job given up has not ended yet.
  bool Busy() const;

 private:
  struct Job;

  DispatchLimits limits_;
  // The job of the last label while its thread may still run.
  std::shared_ptr<Job> job_;
  std::thread thread_;
};

}  // namespace kalvero

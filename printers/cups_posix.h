// Sends a label as one raw job to a CUPS print queue and waits until the queue has printed it.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "printers/dispatcher.h"

namespace kalvero {

// How long the first wait for the job's state lasts: a raw label through a local queue usually
// completes within about 60 ms. Each later wait doubles, up to kJobStatePollLimit, so a job
// that waits minutes (a paused queue) costs few requests.
inline constexpr std::chrono::milliseconds kJobStatePoll{25};
inline constexpr std::chrono::milliseconds kJobStatePollLimit{1000};

// Each request to the print scheduler gives up after this long: a scheduler that hangs (rather
// than closing its socket) is noticed within the silence limit instead of holding the label until
// the copy timeout. A local request takes milliseconds.
inline constexpr std::chrono::milliseconds kSchedulerRequestTimeout{std::chrono::seconds(5)};

// A scheduler that has not answered for this long after the job was created is given up: the
// label goes to "Erro" saying it may have printed. Long enough for a scheduler restart (its jobs
// and their numbers survive it), short enough that the labels behind it do not wait minutes.
inline constexpr std::chrono::milliseconds kSchedulerSilenceLimit{std::chrono::seconds(30)};

struct CupsDispatcherOptions {
  std::string queue;
  // The print service, as CUPS_SERVER takes it; empty means the user's own.
  std::string server;
  // The first wait for the job's state.
  std::chrono::milliseconds jobStatePoll = kJobStatePoll;
  std::chrono::milliseconds requestTimeout = kSchedulerRequestTimeout;
  std::chrono::milliseconds schedulerSilenceLimit = kSchedulerSilenceLimit;
};

class CupsDispatcher final : public Dispatcher {
 public:
  explicit CupsDispatcher(CupsDispatcherOptions options) : options_(std::move(options)) {}

  // Sends the bytes unchanged (raw, no filter), then waits for the job to complete: a job the
  // queue accepted is not yet a printed label. Printed only when CUPS reports the job completed. A
  // scheduler that stops answering is asked again (it may be restarting; the job survives) until it
  // has been silent for the silence limit: then the label failed, and the reason says it may have
  // printed. A job still waiting when it is given up (a paused queue, a printer that does not
  // answer) is cancelled, so it cannot print later behind a label filed as failed. Every request to
  // the scheduler waits in short slices, so a stop is answered within one.
  DispatchResult Dispatch(const std::filesystem::path& file, std::stop_token stop,
                          const Deadline& deadline) override;
  std::string Subject() const override;

  // The print queue the labels go to.
  const std::string& Queue() const { return options_.queue; }

 private:
  CupsDispatcherOptions options_;
};

}  // namespace kalvero

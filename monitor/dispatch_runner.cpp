#include "monitor/dispatch_runner.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>

#include "printers/reasons.h"
#include "support/stop_wait.h"

namespace kalvero {

// What the waiting side and the dispatch's thread share; whichever ends last frees it.
struct DispatchRunner::Job {
  Job(std::chrono::milliseconds timeout, std::chrono::milliseconds endGrace)
      : deadline(timeout, endGrace) {}

  Deadline deadline;
  std::stop_source stop;
  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  bool done = false;
  DispatchResult result;
};

namespace {

DispatchResult Guarded(Dispatcher& dispatcher, const std::filesystem::path& file,
                       std::stop_token stop, const Deadline& deadline) {
  try {
    return dispatcher.Dispatch(file, std::move(stop), deadline);
  } catch (const std::exception& error) {
    return {DispatchOutcome::Failed, std::string(kReasonDispatchFault) + error.what()};
  } catch (...) {
    return {DispatchOutcome::Failed, kReasonUnknownDispatchFault};
  }
}

}  // namespace

DispatchRunner::~DispatchRunner() {
  if (!thread_.joinable()) return;
  if (Busy()) {
    // Inside a call that cannot be interrupted: the job holds its shared state and ends alone.
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool DispatchRunner::Busy() const {
  if (!job_) return false;
  const std::lock_guard lock(job_->mutex);
  return !job_->done;
}

DispatchResult DispatchRunner::Run(std::shared_ptr<Dispatcher> dispatcher,
                                   const std::filesystem::path& file, std::stop_token end) {
  if (thread_.joinable()) {
    if (Busy()) return {DispatchOutcome::Deferred, kReasonBusy};
    thread_.join();
    job_.reset();
  }
  if (!dispatcher) return {DispatchOutcome::NotStarted, kReasonNoPrinterYet};
  const std::string subject = dispatcher->Subject();
  auto job = std::make_shared<Job>(limits_.copyTimeout, limits_.endGrace);
  try {
    thread_ = std::thread([job, dispatcher = std::move(dispatcher), file] {
      DispatchResult result = Guarded(*dispatcher, file, job->stop.get_token(), job->deadline);
      {
        const std::lock_guard lock(job->mutex);
        job->result = std::move(result);
        job->done = true;
      }
      job->changed.notify_all();
    });
  } catch (const std::system_error&) {
    return {DispatchOutcome::NotStarted, kReasonJobNotStarted};
  }
  job_ = job;

  // The request to end cuts the deadline. It is looked at every stop slice, never heard
  // through a std::stop_callback: under MinGW (libstdc++ 12) one destroyed while the thread asking
  // to end still ran it waited on a semaphore whose wake-up could be lost (the atomic wait's
  // condition-variable fallback), for ever, and the pass with it.
  std::unique_lock lock(job->mutex);
  while (!job->done) {
    if (end.stop_requested()) job->deadline.RequestEnd();
    const Deadline::Clock::time_point at = job->deadline.At();
    const Deadline::Clock::time_point now = Deadline::Clock::now();
    if (now >= at) break;
    job->changed.wait_until(lock, std::min(at, now + kStopSlice));
  }
  if (!job->done) {
    lock.unlock();
    job->stop.request_stop();
    lock.lock();
    job->changed.wait_for(lock, limits_.stopAnswer, [&] { return job->done; });
  }
  if (!job->done) {
    // Still inside a call that delivers to the printer: nothing can be cancelled from here, and
    // the job keeps the runner until it ends.
    return {DispatchOutcome::Failed, subject + " " + std::string(kNoAnswer) + " " +
                                         job->deadline.Late() + kReasonJobNotCancelled};
  }
  DispatchResult result = std::move(job->result);
  lock.unlock();
  thread_.join();
  job_.reset();
  return result;
}

}  // namespace kalvero

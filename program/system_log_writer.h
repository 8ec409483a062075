// Hands the record's entries to the system's log on a thread of its own: the window's thread only
// queues them, so printing never waits for the journal or the event log's service. That the
// system's log did not take one is kept for the record, to be said there once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "history/label_log.h"
#include "history/system_log.h"

namespace kalvero {

// Entries waiting beyond this are dropped (and that is a failure like any other): a system's log
// that no longer answers must not make the program grow.
inline constexpr std::size_t kSystemLogQueueLimit = 256;
// How long the end waits for the entries still queued (the last label's among them), like any
// call that cannot be interrupted.
inline constexpr std::chrono::milliseconds kSystemLogEndGrace{2000};

class SystemLogWriter {
 public:
  // `log` null: nothing goes anywhere, and nothing fails.
  explicit SystemLogWriter(std::shared_ptr<SystemLog> log,
                           std::chrono::milliseconds endGrace = kSystemLogEndGrace);
  // Waits up to the end's grace for what is queued; a write still under way then is left to
  // finish on its own.
  ~SystemLogWriter();
  SystemLogWriter(const SystemLogWriter&) = delete;
  SystemLogWriter& operator=(const SystemLogWriter&) = delete;

  // Queues those of `entries` that go to the system's log (SystemLogEventOf); returns at once.
  void Write(std::span<const LogEntry> entries);
  // The record's line about the first entry the system's log did not take
  // (SystemLogNotWrittenText), once; nothing before that and ever after.
  std::optional<std::string> TakeFailure();
  // Nothing queued and nothing being written.
  bool Idle() const;

 private:
  // Shared with the thread, which may outlive the writer by a write the system does not return.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<SystemLogEvent> queue;
    bool writing = false;
    bool ending = false;
    std::optional<std::error_code> failure;
    bool failureTaken = false;
  };
  static void Run(std::shared_ptr<State> state, std::shared_ptr<SystemLog> log);

  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::chrono::milliseconds endGrace_;
  bool running_ = false;
};

}  // namespace kalvero

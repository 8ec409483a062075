#include "program/system_log_writer.h"

#include <thread>
#include <utility>

namespace kalvero {

SystemLogWriter::SystemLogWriter(std::shared_ptr<SystemLog> log, std::chrono::milliseconds endGrace)
    : endGrace_(endGrace) {
  if (!log) return;
  // Detached, not joined: at the end a write the system holds must not hold the program.
  std::thread(Run, state_, std::move(log)).detach();
  running_ = true;
}

SystemLogWriter::~SystemLogWriter() {
  if (!running_) return;
  std::unique_lock lock(state_->mutex);
  state_->wake.wait_for(lock, endGrace_, [&] { return state_->queue.empty() && !state_->writing; });
  state_->ending = true;
  state_->queue.clear();
  lock.unlock();
  state_->wake.notify_all();
}

void SystemLogWriter::Write(std::span<const LogEntry> entries) {
  if (!running_) return;
  bool queued = false;
  {
    const std::lock_guard lock(state_->mutex);
    for (const LogEntry& entry : entries) {
      std::optional<SystemLogEvent> event = SystemLogEventOf(entry);
      if (!event) continue;
      if (state_->queue.size() >= kSystemLogQueueLimit) {
        if (!state_->failure) state_->failure = std::make_error_code(std::errc::timed_out);
        continue;
      }
      state_->queue.push_back(std::move(*event));
      queued = true;
    }
  }
  if (queued) state_->wake.notify_all();
}

std::optional<std::string> SystemLogWriter::TakeFailure() {
  const std::lock_guard lock(state_->mutex);
  if (!state_->failure || state_->failureTaken) return std::nullopt;
  state_->failureTaken = true;
  return SystemLogNotWrittenText(*state_->failure);
}

bool SystemLogWriter::Idle() const {
  const std::lock_guard lock(state_->mutex);
  return state_->queue.empty() && !state_->writing;
}

void SystemLogWriter::Run(std::shared_ptr<State> state, std::shared_ptr<SystemLog> log) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->writing = false;
    state->wake.notify_all();
    state->wake.wait(lock, [&] { return state->ending || !state->queue.empty(); });
    if (state->ending) return;
    SystemLogEvent event = std::move(state->queue.front());
    state->queue.pop_front();
    state->writing = true;
    lock.unlock();
    const std::error_code failure = log->Write(event);
    lock.lock();
    if (failure && !state->failure) state->failure = failure;
  }
}

}  // namespace kalvero

#include "program/worker_thread.h"

#include <utility>

namespace kalvero {

// This system's part (worker_thread_win.cpp, worker_thread_posix.cpp).
// The calling thread's name for WakeThread, with whatever it needs to be woken made ready.
std::uint64_t PrepareThreadWake();
// Ends a wait of the thread `systemId` that ends on a message.
void WakeThread(std::uint64_t systemId);

void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
  if (duration <= std::chrono::milliseconds::zero()) return;
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // Nothing else wakes it: only the time or the stop request.
  wake.wait_for(lock, stop, duration, [] { return false; });
}

WorkerThread::WorkerThread() : thread_([this](std::stop_token stop) { Run(stop); }) {}

WorkerThread::~WorkerThread() {
  Stop();
}

void WorkerThread::Post(Task task) {
  {
    const std::lock_guard lock(mutex_);
    if (stopped_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerThread::Stop() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    tasks_.clear();
  }
  thread_.request_stop();
  std::uint64_t systemId = 0;
  {
    const std::lock_guard lock(mutex_);
    systemId = systemId_;
  }
  // A task waiting for a printer in a wait that only a message ends sees the stop at once.
  if (systemId != 0) WakeThread(systemId);
  if (thread_.joinable()) thread_.join();
}

bool WorkerThread::Idle() const {
  const std::lock_guard lock(mutex_);
  return !busy_ && tasks_.empty();
}

void WorkerThread::Run(std::stop_token stop) {
  {
    const std::uint64_t systemId = PrepareThreadWake();
    const std::lock_guard lock(mutex_);
    systemId_ = systemId;
  }
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      if (!wake_.wait(lock, stop, [&] { return !tasks_.empty(); })) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
    }
    try {
      task(stop);
    } catch (...) {
      // Nothing crosses the thread; a task that can fail reports it itself.
    }
  }
}

}  // namespace kalvero

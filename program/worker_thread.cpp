#include "program/worker_thread.h"

#include <utility>

namespace kalvero {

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
  // The idle worker wakes on the flag (see Run); the running task on its stop token.
  wake_.notify_all();
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

bool WorkerThread::Idle() const {
  const std::lock_guard lock(mutex_);
  return !busy_ && tasks_.empty();
}

void WorkerThread::Run(std::stop_token stop) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      wake_.wait(lock, [&] { return stopped_ || !tasks_.empty(); });
      if (stopped_) return;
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

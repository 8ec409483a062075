// One thread that runs the tasks it is given, one at a time and in order: the program's passes run
// on one, so the window's thread never waits for a printer, and the printer catalog on another.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kalvero {

class WorkerThread {
 public:
  // The stop token is requested once the worker is asked to stop: a task that may take long
  // returns soon after.
  using Task = std::function<void(std::stop_token stop)>;

  // Starts the thread, which waits for tasks.
  WorkerThread();
  // Stop().
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Queues `task` behind the tasks given before it; returns at once. Once the worker was asked to
  // stop, the task is dropped. What a task throws goes no further than the worker.
  void Post(Task task);
  // Drops the tasks not started yet, asks the running one to stop and waits for it to return.
  // Called again, it does nothing.
  void Stop();
  // No task running and none queued.
  bool Idle() const;

 private:
  void Run(std::stop_token stop);

  mutable std::mutex mutex_;
  // Waited on with stopped_, not with the stop token (see support/stop_wait.cpp).
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopped_ = false;
  // Last: the thread starts once the members above exist.
  std::jthread thread_;
};

}  // namespace kalvero

// One thread that runs the tasks it is given, one at a time and in order: the program's passes run
// on one, so the window's thread never waits for a printer, and the printer catalog on another.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kalvero {

// Holds the calling thread for `duration`, or until `stop` is requested when that comes first.
void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);

// Handles the messages waiting for the calling thread itself. On Windows a printer's wait on a
// worker also ends on a message (MsgWaitForMultipleObjects), which is how Stop wakes it; elsewhere
// there are none and this does nothing.
void RunThreadMessages();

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
  // The thread as the system names it, to wake it; 0 until it runs.
  std::uint64_t systemId_ = 0;
  std::condition_variable_any wake_;
  std::deque<Task> tasks_;
  bool busy_ = false;
  bool stopped_ = false;
  // Last: the thread starts once the members above exist.
  std::jthread thread_;
};

}  // namespace kalvero

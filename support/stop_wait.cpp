#include "support/stop_wait.h"

#include <condition_variable>
#include <mutex>

namespace kalvero {

void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
  if (duration <= std::chrono::milliseconds::zero()) return;
  // The stop is noted and notified under this wait's own mutex: condition_variable_any's own
  // stop-token wait once never returned under MinGW, and a join waited for ever.
  std::mutex mutex;
  std::condition_variable wake;
  bool stopped = false;
  const std::stop_callback onStop(stop, [&] {
    const std::lock_guard lock(mutex);
    stopped = true;
    wake.notify_all();
  });
  std::unique_lock lock(mutex);
  wake.wait_for(lock, duration, [&] { return stopped; });
}

}  // namespace kalvero

#include "support/stop_wait.h"

#include <thread>

namespace kalvero {

void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
  const auto until = std::chrono::steady_clock::now() + duration;
  for (auto now = std::chrono::steady_clock::now(); now < until && !stop.stop_requested();
       now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kStopSlice, until - now));
  }
}

}  // namespace kalvero

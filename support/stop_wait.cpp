#include "support/stop_wait.h"

#include <algorithm>
#include <thread>

namespace kalvero {

namespace {

// How often the pause looks at the stop request: what a stop waits for at most, besides.
constexpr std::chrono::milliseconds kStopLookInterval{5};

}  // namespace

void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop) {
  // The stop request is looked at in short steps, not heard through a stop_callback: under
  // MinGW (libstdc++ 12, Wine), a wait that a callback was to wake missed the request in about
  // one run in three of the program-layer tests, and the label's printer waited on with it.
  const auto until = std::chrono::steady_clock::now() + duration;
  for (auto now = std::chrono::steady_clock::now(); now < until && !stop.stop_requested();
       now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kStopLookInterval, until - now));
  }
}

}  // namespace kalvero

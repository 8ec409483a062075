// Asks for a stop from another thread while the test's own thread is held by the call it tests:
// the way a test shows that a wait nothing else would end answers the stop.
#pragma once

#include <chrono>
#include <stop_token>
#include <thread>

#include "support/stop_wait.h"

namespace kalvero::testing {

// Long enough for the call under test to be under way and held (a connection made, a port or a
// queue taken, cmd.exe started under Wine) before the stop comes.
inline constexpr std::chrono::milliseconds kWhileHeld{300};

// Requests a stop of `source` once `delay` has passed. Destroyed earlier (the call returned by
// itself, the test failed), it ends at once without requesting it.
[[nodiscard]] inline std::jthread StopAfter(std::stop_source source,
                                            std::chrono::milliseconds delay = kWhileHeld) {
  return std::jthread([source, delay](std::stop_token ended) mutable {
    WaitUnlessStopped(delay, ended);
    if (!ended.stop_requested()) source.request_stop();
  });
}

}  // namespace kalvero::testing

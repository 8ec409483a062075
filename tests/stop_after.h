// Asks for a stop from another thread while the test's own thread is held by the call it tests:
// the way a test shows that a wait nothing else would end answers the stop.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>
#include <utility>

#include "support/stop_wait.h"
#include "tests/patience.h"

namespace kalvero::testing {

// Where nothing tells that the call under test is under way and held: long enough for it to be
// (a port taken under Wine) before the stop comes.
inline constexpr std::chrono::milliseconds kWhileHeld{300};
// How often StopWhen looks at what it waits for.
inline constexpr std::chrono::milliseconds kHeldLook{5};

// Requests a stop of `source` once `delay` has passed. Destroyed earlier (the call returned by
// itself, the test failed), it ends at once without requesting it.
[[nodiscard]] inline std::jthread StopAfter(std::stop_source source,
                                            std::chrono::milliseconds delay = kWhileHeld) {
  return std::jthread([source, delay](std::stop_token ended) mutable {
    WaitUnlessStopped(delay, ended);
    if (!ended.stop_requested()) source.request_stop();
  });
}

// Requests a stop of `source` as soon as `held()` says the call under test is held where only the
// stop can end it (the connection waits at the listener, the FIFO holds bytes, the queue has the
// job, the copy runs), and at the latest after kPatience, so a test whose call never got there
// ends rather than hangs. Destroyed earlier, it ends at once without requesting it. `held` runs on
// the stopper's thread.
[[nodiscard]] inline std::jthread StopWhen(std::stop_source source, std::function<bool()> held) {
  return std::jthread([source, held = std::move(held)](std::stop_token ended) mutable {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!held() && std::chrono::steady_clock::now() < until) {
      WaitUnlessStopped(kHeldLook, ended);
      if (ended.stop_requested()) return;
    }
    if (!ended.stop_requested()) source.request_stop();
  });
}

}  // namespace kalvero::testing

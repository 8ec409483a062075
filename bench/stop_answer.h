// How soon a blocking dispatch answers a stop while its printer takes nothing: what the end of
// the program waits for at most, besides the end grace.
#pragma once

#include <chrono>
#include <stop_token>
#include <thread>

#include "printers/dispatcher.h"

namespace kalvero::bench {

struct StopAnswer {
  // From the stop request to the dispatch's return.
  double milliseconds = 0;
  DispatchResult result;
};

// Calls `dispatch` with a stop token that is requested `after` it started.
template <typename Dispatch>
StopAnswer TimeStopAnswer(Dispatch&& dispatch, std::chrono::milliseconds after) {
  using Clock = std::chrono::steady_clock;
  std::stop_source stop;
  Clock::time_point asked;
  std::thread stopper([&] {
    std::this_thread::sleep_for(after);
    asked = Clock::now();
    stop.request_stop();
  });
  StopAnswer answer;
  answer.result = dispatch(stop.get_token());
  const Clock::time_point returned = Clock::now();
  stopper.join();
  answer.milliseconds = std::chrono::duration<double, std::milli>(returned - asked).count();
  return answer;
}

}  // namespace kalvero::bench

// The one way this program waits for a stop: in slices, looking at the stop request between them.
// No wait is woken by a std::stop_callback: under MinGW (libstdc++ 12, Wine) a wait that a
// callback was to wake missed the request in about one run in three of the program-layer tests,
// and the label's printer waited on with it.
#pragma once

#include <algorithm>
#include <chrono>
#include <stop_token>

namespace kalvero {

// The longest any wait lasts before it looks at the stop again (and at its deadline, which the
// request to end may cut): what a stop waits for at most, besides the call in hand.
inline constexpr std::chrono::milliseconds kStopSlice{20};

// The next slice of a wait that has `remaining` left: kStopSlice at the most, never below zero.
constexpr std::chrono::milliseconds StopSlice(std::chrono::milliseconds remaining) {
  return std::clamp(remaining, std::chrono::milliseconds::zero(), kStopSlice);
}

// Holds the calling thread for `duration`, or until `stop` is requested when that comes first.
void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);

}  // namespace kalvero

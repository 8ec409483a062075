// A pause that ends early (within a few milliseconds) when a stop is requested.
#pragma once

#include <chrono>
#include <stop_token>

namespace kalvero {

// Holds the calling thread for `duration`, or until `stop` is requested when that comes first.
void WaitUnlessStopped(std::chrono::milliseconds duration, std::stop_token stop);

}  // namespace kalvero

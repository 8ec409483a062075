// Waking the worker elsewhere: its waits are bounded by the stop token itself, no message ends
// them.
#include <cstdint>

namespace kalvero {

// Any value but 0: there is nothing to name.
std::uint64_t PrepareThreadWake() {
  return 1;
}

void WakeThread(std::uint64_t) {}

void RunThreadMessages() {}

}  // namespace kalvero

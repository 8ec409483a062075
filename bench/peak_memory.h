// The process's peak memory so far (resident set on Linux, working set on Windows), for the
// benchmarks' figures.
#pragma once

#include <cstdint>

namespace kalvero::bench {

std::uint64_t PeakMemoryBytes();

}  // namespace kalvero::bench

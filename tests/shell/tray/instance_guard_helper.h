// The helper program of the instance guard tests: one more copy of "the program" in a process of
// its own.
//   instance_guard_helper <mutex name> <decided event> <release event>
// It applies the guard to the mutex, signals the "decided" event, and when refused waits (as the
// refused program waits while its warning is open) until the "release" event is signalled.
#pragma once

namespace kalvero::test {

inline constexpr int kHelperRuns = 0;
inline constexpr int kHelperRefused = 1;
inline constexpr int kHelperUsage = 2;

}  // namespace kalvero::test

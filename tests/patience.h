// How long a test waits for something that comes by itself. Reaching it means it never came, so it
// is far longer than anything takes on a busy machine; a test never waits it out when all is well.
#pragma once

#include <chrono>

namespace kalvero::testing {

// In milliseconds, since the Win32 waits and the probe tool's --timeout count in them.
inline constexpr std::chrono::milliseconds kPatience{std::chrono::seconds(20)};
// The window tests wait for whole passes that copy through cmd.exe under Wine, one after another
// on a machine shared with other builds: there the ordinary patience was seen to run out.
inline constexpr std::chrono::milliseconds kWindowPatience{std::chrono::seconds(60)};

}  // namespace kalvero::testing

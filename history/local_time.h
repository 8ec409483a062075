// The wall-clock time of this machine's time zone, to the second: what the operator reads on the
// clock beside the tray when a label is printed.
#pragma once

#include <compare>

namespace kalvero {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  auto operator<=>(const LocalTime&) const = default;
};

// Now, in the local time zone (platform file: local_time_win.cpp / local_time_posix.cpp).
LocalTime LocalNow();

}  // namespace kalvero

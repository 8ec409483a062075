#include <time.h>

#include "history/local_time.h"

namespace kalvero {

LocalTime LocalNow() {
  const time_t now = time(nullptr);
  struct tm parts {};
  // localtime_r, not localtime: the static buffer of the latter is shared with every thread.
  if (localtime_r(&now, &parts) == nullptr) return {};
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace kalvero

/*
 * Reads the Windows local clock into LocalTime, dropping weekday and milliseconds.
 */
#include <windows.h>

#include "history/local_time.h"

namespace kalvero {

LocalTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace kalvero

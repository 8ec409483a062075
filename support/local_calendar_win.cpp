#include "support/local_calendar.h"

namespace kalvero {

std::optional<std::tm> LocalCalendar(std::time_t moment) {
  std::tm parts{};
  if (localtime_s(&parts, &moment) != 0) return std::nullopt;
  return parts;
}

}  // namespace kalvero

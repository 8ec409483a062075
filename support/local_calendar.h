// A moment as the local calendar shows it. std::localtime hands every thread one shared result,
// and file times are formatted both on the pass's worker and on the window's thread.
#pragma once

#include <ctime>
#include <optional>

namespace kalvero {

std::optional<std::tm> LocalCalendar(std::time_t moment);

}  // namespace kalvero

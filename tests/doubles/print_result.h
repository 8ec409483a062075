// Lets GoogleTest show a dispatch result as text when an expectation fails.
#pragma once

#include <ostream>

#include "printers/dispatcher.h"

namespace kalvero {

inline void PrintTo(const DispatchResult& result, std::ostream* out) {
  *out << "{outcome " << static_cast<int>(result.outcome) << ", \"" << result.reason << "\"}";
}

}  // namespace kalvero

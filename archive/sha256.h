// SHA-256 of a byte string, by the platform's own library (sha256_posix.cpp: nettle;
// sha256_win.cpp: Windows' CNG), as 64 lowercase hex digits: the name of a kept label.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalvero {

// Nothing only when the system's library refuses (Windows' provider missing, out of memory).
std::optional<std::string> Sha256Hex(std::string_view bytes) noexcept;

}  // namespace kalvero

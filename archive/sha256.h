// SHA-256 of a byte string, by the platform's own library (sha256_posix.cpp: nettle;
// sha256_win.cpp: Windows' CNG), as 64 lowercase hex digits: the name of a kept label.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalvero {

// Nothing only when the system's library refuses (Windows' provider missing, out of memory).
std::optional<std::string> Sha256Hex(std::string_view bytes) noexcept;

// The digest's bytes as lowercase hex, for both platform files.
inline std::string LowercaseHex(std::span<const std::uint8_t> digest) {
  constexpr std::string_view kHexDigits = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const std::uint8_t byte : digest) {
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 0xF];
  }
  return hex;
}

}  // namespace kalvero

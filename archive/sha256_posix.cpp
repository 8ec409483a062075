// nettle (Debian's nettle-dev), the library GnuTLS is built on.
#include <nettle/sha2.h>

#include <array>
#include <cstdint>

#include "archive/sha256.h"

namespace kalvero {

namespace {
constexpr std::string_view kHexDigits = "0123456789abcdef";
}  // namespace

std::optional<std::string> Sha256Hex(std::string_view bytes) noexcept {
  try {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    std::string hex;
    hex.reserve(2 * digest.size());
    for (const std::uint8_t byte : digest) {
      hex += kHexDigits[byte >> 4];
      hex += kHexDigits[byte & 0xF];
    }
    return hex;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace kalvero

// nettle (Debian's nettle-dev), the library GnuTLS is built on.
#include <nettle/sha2.h>

#include <array>
#include <cstdint>

#include "archive/sha256.h"

namespace kalvero {

// The nettle calls return no status, so an empty result can come only from LowercaseHex failing to
// allocate.
std::optional<std::string> Sha256Hex(std::string_view bytes) noexcept {
  try {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    // 32 bytes, which become the 64 digits that IsLabelId demands.
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    return LowercaseHex(digest);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace kalvero

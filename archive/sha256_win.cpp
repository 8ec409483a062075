// Windows' CNG (bcrypt.dll, present since Windows Vista; MinGW ships its import library).
#include <windows.h>
// After <windows.h>: bcrypt.h uses its types.
#include <bcrypt.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "archive/sha256.h"

namespace kalvero {

namespace {

constexpr std::size_t kDigestBytes = 32;
// What one BCryptHashData takes at the most: its count is a ULONG.
constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

struct CloseProvider {
  void operator()(void* provider) const noexcept { BCryptCloseAlgorithmProvider(provider, 0); }
};
using Provider = std::unique_ptr<std::remove_pointer_t<BCRYPT_ALG_HANDLE>, CloseProvider>;

struct DestroyHash {
  void operator()(void* hash) const noexcept { BCryptDestroyHash(hash); }
};
using Hash = std::unique_ptr<std::remove_pointer_t<BCRYPT_HASH_HANDLE>, DestroyHash>;

bool Succeeded(NTSTATUS status) {
  return status >= 0;
}

}  // namespace

std::optional<std::string> Sha256Hex(std::string_view bytes) noexcept {
  try {
    BCRYPT_ALG_HANDLE rawProvider = nullptr;
    if (!Succeeded(
            BCryptOpenAlgorithmProvider(&rawProvider, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
      return std::nullopt;
    }
    const Provider provider(rawProvider);
    BCRYPT_HASH_HANDLE rawHash = nullptr;
    // No object buffer: since Windows 7 the provider allocates it.
    if (!Succeeded(BCryptCreateHash(provider.get(), &rawHash, nullptr, 0, nullptr, 0, 0))) {
      return std::nullopt;
    }
    const Hash hash(rawHash);
    while (!bytes.empty()) {
      const std::size_t part = std::min(bytes.size(), kMostPerCall);
      auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data()));
      if (!Succeeded(BCryptHashData(hash.get(), data, static_cast<ULONG>(part), 0))) {
        return std::nullopt;
      }
      bytes.remove_prefix(part);
    }
    std::array<UCHAR, kDigestBytes> digest{};
    if (!Succeeded(BCryptFinishHash(hash.get(), digest.data(), digest.size(), 0))) {
      return std::nullopt;
    }
    return LowercaseHex(digest);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace kalvero

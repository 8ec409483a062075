#include "monitor/claim.h"

#include <charconv>
#include <vector>

namespace kalvero {

namespace {

constexpr char kFieldSeparator = '.';
constexpr char kReplacement = '-';
// Stands for a computer whose name the system would not tell.
constexpr std::string_view kUnnamedComputer = "sem-nome";

bool KeptInName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ClaimComputerName(std::string_view computer) {
  std::string name;
  for (const char c : computer) name += KeptInName(c) ? c : kReplacement;
  return name.empty() ? std::string(kUnnamedComputer) : name;
}

std::string ClaimName(const ClaimOwner& owner, std::uint64_t sequence, std::string_view label) {
  std::string name(kClaimPrefix);
  name += ClaimComputerName(owner.computer);
  name += kFieldSeparator;
  name += std::to_string(owner.pid);
  name += kFieldSeparator;
  name += std::to_string(owner.start);
  name += kFieldSeparator;
  name += std::to_string(sequence);
  name += kFieldSeparator;
  name += label;
  return name;
}

std::optional<ClaimOwner> OwnerOfClaim(std::string_view fileName, std::string_view label) {
  if (!fileName.starts_with(kClaimPrefix) ||
      fileName.size() <= kClaimPrefix.size() + label.size() || !fileName.ends_with(label)) {
    return std::nullopt;
  }
  std::string_view fields = fileName.substr(kClaimPrefix.size());
  fields.remove_suffix(label.size());
  if (!fields.ends_with(kFieldSeparator)) return std::nullopt;
  fields.remove_suffix(1);

  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t dot = fields.find(kFieldSeparator, from);
    parts.push_back(fields.substr(from, dot == std::string_view::npos ? dot : dot - from));
    if (dot == std::string_view::npos) break;
    from = dot + 1;
  }
  if (parts.size() != 4 || parts[0].empty()) return std::nullopt;
  const auto pid = Number(parts[1]);
  const auto start = Number(parts[2]);
  if (!pid || !start || !Number(parts[3])) return std::nullopt;
  return ClaimOwner{std::string(parts[0]), *pid, *start};
}

}  // namespace kalvero

/*
 * Builds and reads back file names that tell which process on which computer claimed a label.
 * ClaimName joins a prefix, the computer with an optional machine id, three numbers and the
 * label's own name; OwnerOfClaim undoes this and returns nothing for a name of another shape.
 * ClaimComputerName and ClaimMachineId keep both separators out of the first field, which lets it
 * be split again. ClaimedOnThisComputer compares an owner with the running one.
 */
#include "monitor/claim.h"

#include <charconv>
#include <vector>

#include "support/ascii_text.h"

namespace kalvero {

namespace {

constexpr char kFieldSeparator = '.';
// Between the computer's name and the machine's identity: a character no computer's name keeps,
// so the name splits back without doubt.
constexpr char kMachineSeparator = '+';
constexpr char kReplacement = '-';
// How many hexadecimal digits of the machine id a claim keeps: 64 bits.
constexpr std::size_t kMachineIdDigits = 16;
// Stands for a computer whose name the system would not tell.
constexpr std::string_view kUnnamedComputer = "sem-nome";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool KeptInName(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

// The whole text must be decimal digits that fit 64 bits: empty text, a sign, "12a" or an overflow
// gives nothing.
std::optional<std::uint64_t> Number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string ClaimComputerName(std::string_view computer) {
  std::string name;
  // Works byte by byte, so a two-byte UTF-8 letter becomes two dashes.
  for (const char c : computer) name += KeptInName(c) ? c : kReplacement;
  return name.empty() ? std::string(kUnnamedComputer) : name;
}

std::string ClaimMachineId(std::string_view raw) {
  std::string id;
  for (const char c : raw) {
    if (id.size() == kMachineIdDigits) break;
    // Other characters are skipped, so dashes in an id do no harm, while "uninitialized" leaves
    // only "aed".
    if (IsHexDigit(c)) id += AsciiLower(c);
  }
  // Fewer digits is no identity ("uninitialized", as systemd writes before the first boot ends).
  return id.size() == kMachineIdDigits ? id : std::string();
}

bool ClaimedOnThisComputer(const ClaimOwner& owner, const ClaimOwner& self) {
  // An exact comparison: self needs the cleaned name and shortened id that a parsed owner carries.
  if (owner.computer != self.computer) return false;
  if (owner.machine.empty()) return true;
  return owner.machine == self.machine;
}

std::string ClaimName(const ClaimOwner& owner, std::uint64_t sequence, std::string_view label) {
  std::string name(kClaimPrefix);
  name += ClaimComputerName(owner.computer);
  const std::string machine = ClaimMachineId(owner.machine);
  if (!machine.empty()) {
    name += kMachineSeparator;
    name += machine;
  }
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
  // The size test keeps prefix and label from overlapping in a short name.
  if (!fileName.starts_with(kClaimPrefix) ||
      fileName.size() <= kClaimPrefix.size() + label.size() || !fileName.ends_with(label)) {
    return std::nullopt;
  }
  std::string_view fields = fileName.substr(kClaimPrefix.size());
  // The label is cut off before splitting because it may contain dots itself.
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
  // The sequence must be a number too, but is not returned.
  if (!pid || !start || !Number(parts[3])) return std::nullopt;

  std::string_view computer = parts[0];
  std::string machine;
  if (const std::size_t plus = computer.find(kMachineSeparator); plus != std::string_view::npos) {
    const std::string_view id = computer.substr(plus + 1);
    machine = ClaimMachineId(id);
    // An id with uppercase or extra digits changes when normalised and is refused.
    if (machine.empty() || machine != id) return std::nullopt;  // only what ClaimName writes
    computer = computer.substr(0, plus);
    if (computer.empty()) return std::nullopt;
  }
  return ClaimOwner{std::string(computer), *pid, *start, std::move(machine)};
}

}  // namespace kalvero

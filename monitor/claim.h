// Claimed labels. Before a label is printed it is renamed out of the writer's way into a working
// name inside the printed folder; the name says which running copy of the program holds it, so a
// copy on another computer (or in another session) watching the same shared folder leaves it
// alone, and a claim left behind by a run that was killed is found at the next start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kalvero {

// One running copy of the program: the computer it runs on, its process id and the time the
// process started (the id alone is reused by the system once the process has gone).
struct ClaimOwner {
  // The computer's name, as people know it.
  std::string computer;
  std::uint64_t pid = 0;
  std::uint64_t start = 0;
  // The installation's own identity (see ClaimMachineId): desks cloned from one image, or two
  // Wine prefixes on one host, share the computer's name but not this. Empty when the system
  // would not tell it, and in working names written before it was kept.
  std::string machine = {};
  bool operator==(const ClaimOwner&) const = default;
};

// What the label job needs to know about processes on this computer.
class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  // The running copy itself.
  virtual ClaimOwner Self() = 0;
  // True when a process with this id and start time runs on this computer, and also when that
  // cannot be told (a process of another user): a claim is only taken over when its owner is
  // surely gone.
  virtual bool IsRunning(std::uint64_t pid, std::uint64_t start) = 0;
};

// The processes of the computer the program runs on.
ProcessTable& SystemProcessTable();

// Marks a claimed label's name; a dot first keeps it out of sight in most file listings.
inline constexpr std::string_view kClaimPrefix = ".imprimindo.";

// The working name of `label` claimed by `owner` as its claim number `sequence` (one copy may hold
// several claims whose filing failed):
// ".imprimindo.<computer>+<machine>.<pid>.<start>.<sequence>.<label>", or without "+<machine>"
// when the machine's identity is unknown (as every working name was before it was kept).
// Characters of the computer's name that are not letters, digits, '-' or '_' become '-', so the
// name is safe in a path and for the command shell, and splits back at its dots.
std::string ClaimName(const ClaimOwner& owner, std::uint64_t sequence, std::string_view label);

// The owner named by a claimed label's working name, nullopt for any other file name.
std::optional<ClaimOwner> OwnerOfClaim(std::string_view fileName, std::string_view label);

// The computer's name as it appears in a claim name.
std::string ClaimComputerName(std::string_view computer);

// The machine's identity as it appears in a claim name: the first hexadecimal digits of the
// system's machine id (Windows MachineGuid, Linux /etc/machine-id), in lower case. Enough to tell
// two cloned desks apart while the whole working name stays short (the path of a claim must fit
// the Windows limit of 260 characters). Empty when `raw` holds fewer digits than that.
std::string ClaimMachineId(std::string_view raw);

// True when a claim of `owner` was made on the computer `self` runs on: the same computer's name
// and, where the claim names its machine, the same machine. A claim written before machines were
// named is judged by the computer's name alone; a claim that names a machine is never taken for
// this one's when this one's identity is unknown.
bool ClaimedOnThisComputer(const ClaimOwner& owner, const ClaimOwner& self);

}  // namespace kalvero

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
  std::string computer;
  std::uint64_t pid = 0;
  std::uint64_t start = 0;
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
// several claims whose filing failed): ".imprimindo.<computer>.<pid>.<start>.<sequence>.<label>".
// Characters of the computer's name that are
// not letters, digits, '-' or '_' become '-', so the name is safe in a path and for the command
// shell, and splits back at its dots.
std::string ClaimName(const ClaimOwner& owner, std::uint64_t sequence, std::string_view label);

// The owner named by a claimed label's working name, nullopt for any other file name.
std::optional<ClaimOwner> OwnerOfClaim(std::string_view fileName, std::string_view label);

// The computer's name as it appears in a claim name.
std::string ClaimComputerName(std::string_view computer);

}  // namespace kalvero

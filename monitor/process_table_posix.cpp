// Processes of this computer through /proc.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "monitor/claim.h"

namespace kalvero {

namespace {

// The installation's identity, written once when the system is installed (systemd and D-Bus keep
// it in one of these; the first that can be read counts).
constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};

std::string MachineId() {
  for (const char* file : kMachineIdFiles) {
    std::ifstream in(file);
    std::string line;
    if (std::getline(in, line)) {
      if (std::string id = ClaimMachineId(line); !id.empty()) return id;
    }
  }
  return {};
}

// The field of /proc/<pid>/stat that holds the process's start time (clock ticks since boot).
constexpr int kStartTimeField = 22;

// The start time of process `pid`, nullopt when it runs no more or cannot be read.
std::optional<std::uint64_t> StartTime(std::uint64_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  // The command name (field 2) is in parentheses and may hold spaces: count from after it.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  for (int index = 3; index <= kStartTimeField; ++index) {
    if (!(fields >> field)) return std::nullopt;
  }
  try {
    return std::stoull(field);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

class PosixProcessTable final : public ProcessTable {
 public:
  ClaimOwner Self() override {
    char name[256] = {};
    std::string computer;
    if (gethostname(name, sizeof(name) - 1) == 0) computer = name;
    const auto pid = static_cast<std::uint64_t>(getpid());
    return {ClaimComputerName(computer), pid, StartTime(pid).value_or(0), MachineId()};
  }

  bool IsRunning(std::uint64_t pid, std::uint64_t start) override {
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) {
      return false;
    }
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return false;
    const std::optional<std::uint64_t> started = StartTime(pid);
    return !started || *started == start;
  }
};

}  // namespace

ProcessTable& SystemProcessTable() {
  static PosixProcessTable table;
  return table;
}

}  // namespace kalvero

#include "monitor/dispatch_posix.h"

#include <fstream>
#include <vector>

namespace kalvero {

namespace {
constexpr std::size_t kChunkSize = 64 * 1024;
}

DispatchOutcome DeviceDispatcher::Dispatch(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return DispatchOutcome::Gone;
  // The device must exist already: a missing port is a failure, not a new file.
  if (!std::filesystem::exists(device_)) return DispatchOutcome::NotStarted;
  std::ofstream out(device_, std::ios::binary | std::ios::out);
  if (!out) return DispatchOutcome::NotStarted;
  std::vector<char> buffer(kChunkSize);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0) out.write(buffer.data(), in.gcount());
    if (!out) return DispatchOutcome::Failed;
  }
  if (!in.eof()) return DispatchOutcome::Failed;
  out.flush();
  return out ? DispatchOutcome::Printed : DispatchOutcome::Failed;
}

}  // namespace kalvero

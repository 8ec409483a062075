#include "monitor/dispatch_posix.h"

#include <fstream>
#include <vector>

#include "support/path_text.h"

namespace kalvero {

namespace {
constexpr std::size_t kChunkSize = 64 * 1024;
}  // namespace

DispatchResult DeviceDispatcher::Dispatch(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {DispatchOutcome::Gone, "a etiqueta sumiu antes da impressão"};
  // The device must exist already: a missing port is a failure, not a new file.
  if (!std::filesystem::exists(device_)) {
    return {DispatchOutcome::NotStarted, "o dispositivo " + TextFromPath(device_) + " não existe"};
  }
  std::ofstream out(device_, std::ios::binary | std::ios::out);
  if (!out) {
    return {DispatchOutcome::NotStarted,
            "não foi possível abrir o dispositivo " + TextFromPath(device_)};
  }
  std::vector<char> buffer(kChunkSize);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0) out.write(buffer.data(), in.gcount());
    if (!out) {
      return {DispatchOutcome::Failed,
              "o dispositivo " + TextFromPath(device_) + " recusou os dados"};
    }
  }
  if (!in.eof()) return {DispatchOutcome::Failed, "não foi possível ler a etiqueta"};
  out.flush();
  if (!out) {
    return {DispatchOutcome::Failed,
            "o dispositivo " + TextFromPath(device_) + " recusou os dados"};
  }
  return {DispatchOutcome::Printed, {}};
}

}  // namespace kalvero

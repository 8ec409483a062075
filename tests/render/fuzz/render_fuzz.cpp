// libFuzzer's entry point: any bytes as a label job, through detection, the interpreters and the
// raster core. The sanitizers of preset fuzz turn what would hurt into a failure.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "render/preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kalvero::render::Preview preview =
      kalvero::render::PreviewLabelJob(std::string_view(reinterpret_cast<const char*>(data), size));
  // Touch every picture so that a dot written out of bounds is read back under the sanitizers.
  unsigned sum = 0;
  for (const auto& label : preview.labels) {
    for (std::uint8_t dot : label.pixels) sum += dot;
  }
  return static_cast<int>(sum & 0);
}

// The raster core: one label format of the model drawn into a picture at the printer's
// resolution, with the texts and barcodes it shows, in reading order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/label_model.h"
#include "render/preview.h"

namespace kalvero::render {

// What a whole job may cost to draw, shared by its labels, so that no job (thousands of boxes
// the size of the label, hundreds of large 2D codes) takes more than about a second.
struct RenderBudget {
  // Dots painted, masked or rasterised: about 120 full pictures of the largest size.
  std::int64_t dots = 1'200'000'000;
  // Bytes of barcode data handed to the encoder (the 2D encoders take milliseconds a kilobyte).
  std::int64_t barcodeBytes = 256 * 1024;
};

// What went wrong while drawing is added to `problems` (Portuguese, without repeats).
LabelPicture RenderLabel(const LabelFormat& format, RenderBudget& budget,
                         std::vector<std::string>& problems);

void AddProblem(std::vector<std::string>& problems, std::string problem);

}  // namespace kalvero::render

// The three label languages' interpreters: a job's bytes in, the label model out. Each reads the
// whole job (every label format in it), never throws on bad input, and stays within the bounds
// below: a job that asks for more is cut there and the cut is named in `problems`.
#pragma once

#include <cstddef>
#include <string_view>

#include "render/label_model.h"

namespace kalvero::render {

// Bounds every interpreter keeps, whatever the job says.
inline constexpr std::size_t kMaxItemsPerLabel = 20'000;
inline constexpr std::size_t kMaxLabelsPerJob = 500;
inline constexpr std::size_t kMaxTextBytes = 4'096;         // one field's data
inline constexpr std::size_t kMaxBarcodeDataBytes = 8'192;  // one barcode's data
// One graphic's dots (a stored graphic the size of the largest label: 4.25 in x 30 in).
inline constexpr std::size_t kMaxGraphicDots =
    static_cast<std::size_t>(kMaxWidthDots) * static_cast<std::size_t>(kMaxLengthDots);
// The largest copy count a label reports (the languages allow up to 99 999 999).
inline constexpr int kMaxCopies = 99'999'999;

Interpretation ReadZpl(std::string_view job);
Interpretation ReadPplb(std::string_view job);
Interpretation ReadPpla(std::string_view job);

}  // namespace kalvero::render

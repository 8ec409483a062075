// Stands in for the PPL interpreters until they land: a job reads as no labels.
#include "render/interpreters.h"

namespace kalvero::render {

Interpretation ReadPplb(std::string_view) { return {Language::Pplb, {}, {}, {}}; }
Interpretation ReadPpla(std::string_view) { return {Language::Ppla, {}, {}, {}}; }

}  // namespace kalvero::render

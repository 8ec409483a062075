// Stands in for the interpreters until they land: a job reads as no labels.
#include "render/interpreters.h"

namespace kalvero::render {

Interpretation ReadZpl(std::string_view) {
  return {Language::Zpl, {}, {}, {}};
}
Interpretation ReadPplb(std::string_view) {
  return {Language::Pplb, {}, {}, {}};
}
Interpretation ReadPpla(std::string_view) {
  return {Language::Ppla, {}, {}, {}};
}

}  // namespace kalvero::render

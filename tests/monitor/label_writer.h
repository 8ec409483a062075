// What label_writer.exe writes as label k: "label k", then a tail whose length varies with k, so a
// label cut short, lost or printed twice shows in what the port received.
#pragma once

#include <cstddef>
#include <string>

namespace kalvero::testing {

inline std::string WriterLabelText(int k) {
  return "label " + std::to_string(k) + " " +
         std::string(static_cast<std::size_t>(k * 37 % 500), '#') + "\r\n";
}

}  // namespace kalvero::testing

// What the preview says about a file that is no label job: why, and what its start looks like.
#pragma once

#include <string>
#include <string_view>

namespace kalvero::render {

// The start of the file as text when it is text, else as a hex dump.
std::string PlainView(std::string_view job);
// Why the file is not a label job, in Portuguese.
std::string NotALabelReason(std::string_view job);

}  // namespace kalvero::render

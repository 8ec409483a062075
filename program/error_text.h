// The message shown in the standard error box.
#pragma once

#include <string>
#include <string_view>

namespace kalvero {

// Adds a full stop when the message is not empty and its last character's code is above that of
// "." (a message ending in ".", "!", ")" or "," stays as it is; one ending in a letter gets one).
std::string ErrorBoxText(std::string_view message);

}  // namespace kalvero

#include "program/error_text.h"

namespace kalvero {

std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned: the last byte of a UTF-8 letter (above 127) counts as above ".".
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace kalvero

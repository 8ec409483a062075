// The code pages label jobs write their text in, decoded to UTF-8. Brazilian programs write
// Windows-1252 where the job names no code page; the printers' own tables are the IBM PC pages
// (437, 850, 860 Portugal), chosen by PPLB's I command or ZPL's ^CI; ZPL's ^CI28 is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kalvero::render {

enum class CodePage { Windows1252, Cp437, Cp850, Cp860, Utf8 };

// The bytes as UTF-8. A byte the page leaves undefined, or a broken UTF-8 sequence, reads as
// U+FFFD; nothing is dropped, so the text keeps one character per printed cell.
std::string DecodeText(std::string_view bytes, CodePage page);

}  // namespace kalvero::render

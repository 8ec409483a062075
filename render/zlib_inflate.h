// Inflating zlib streams (ZPL's Z64 graphics) into a buffer of bounded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kalvero::render {

// The inflated bytes of a zlib stream (with its two-byte header, or a bare deflate stream), or
// false when the stream is broken or inflates to more than `limit` bytes.
bool InflateZlib(std::string_view compressed, std::size_t limit, std::vector<std::uint8_t>& out);

}  // namespace kalvero::render

// stb_image's zlib decoder, and nothing else of it: every image format is left out and its
// functions are static to this file, so another part of the renderer may compile stb_image for
// its own use without a clash.
#include "render/zlib_inflate.h"

#include <climits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_JPEG
#define STBI_NO_PNG
#define STBI_NO_BMP
#define STBI_NO_PSD
#define STBI_NO_TGA
#define STBI_NO_GIF
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_LINEAR
#define STBI_SUPPORT_ZLIB
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace kalvero::render {

bool InflateZlib(std::string_view compressed, std::size_t limit, std::vector<std::uint8_t>& out) {
  out.clear();
  if (compressed.empty() || limit == 0 || compressed.size() > static_cast<std::size_t>(INT_MAX) ||
      limit > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  out.resize(limit);
  const int in = static_cast<int>(compressed.size());
  const int room = static_cast<int>(limit);
  char* buffer = reinterpret_cast<char*>(out.data());
  int n = stbi_zlib_decode_buffer(buffer, room, compressed.data(), in);
  if (n < 0) {
    n = stbi_zlib_decode_noheader_buffer(buffer, room, compressed.data(), in);
  }
  if (n < 0) {
    out.clear();
    return false;
  }
  out.resize(static_cast<std::size_t>(n));
  return true;
}

}  // namespace kalvero::render

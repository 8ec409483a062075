#include <fstream>
#include <string>

#include "render/preview.h"
#include "support/path_text.h"

// stb_image_write is a single header; its functions are compiled here, once, private to this
// file, and without its own file handling (the file is written through a path, which on Windows
// is a wide one).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace kalvero::render {
namespace {

constexpr std::string_view kEmptyPicture = "a imagem da etiqueta está vazia";
constexpr std::string_view kNotEncoded = "não foi possível montar a imagem PNG";
constexpr std::string_view kNotWritten = "não foi possível gravar ";

void Append(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

bool WritePng(const LabelPicture& picture, const std::filesystem::path& file, std::string& error) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() !=
          static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    error = kEmptyPicture;
    return false;
  }
  std::string png;
  if (!stbi_write_png_to_func(Append, &png, picture.width, picture.height, 1, picture.pixels.data(),
                              picture.width)) {
    error = kNotEncoded;
    return false;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  if (!out) {
    error = std::string(kNotWritten) + TextFromPath(file);
    return false;
  }
  return true;
}

}  // namespace kalvero::render

// Independent barcode decoders from Debian read the renderer's pictures back: zxing-cpp for
// every symbology it knows, zbar for EAN and UPC.
#pragma once

// zbar's C++ classes first: zxing-cpp defines macros named like some of them.
#include <zbar.h>

#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/preview.h"

namespace kalvero::render::test {

struct Decoded {
  ZXing::BarcodeFormat format = ZXing::BarcodeFormat::None;
  std::string text;
};

// The one symbol of the picture, of the format looked for (looking for several, zxing-cpp 1.4
// fails an assertion of its own when it compares two readings of an EAN-13). pure: the picture
// holds the symbol alone (zxing-cpp reads MaxiCode only so); code39Check: a Code 39's last
// character is its check digit, verified and removed.
// A white margin around the picture: a code the job puts at the label's edge still gets the
// quiet zone the decoders look for.
inline LabelPicture WithMargin(const LabelPicture& p, int margin = 20) {
  LabelPicture out;
  out.width = p.width + 2 * margin;
  out.height = p.height + 2 * margin;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
  for (int y = 0; y < p.height; ++y) {
    std::copy_n(p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * p.width, p.width,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(y + margin) * out.width + margin);
  }
  return out;
}

inline std::vector<Decoded> ReadWithZxing(const LabelPicture& picture, ZXing::BarcodeFormat format,
                                          bool pure = false, bool code39Check = false) {
  const LabelPicture p = WithMargin(picture);
  ZXing::DecodeHints hints;
  hints.setFormats(format);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  hints.setIsPure(pure);
  hints.setValidateCode39CheckSum(code39Check);
  hints.setMaxNumberOfSymbols(1);
  const ZXing::ImageView image(p.pixels.data(), p.width, p.height, ZXing::ImageFormat::Lum);
  std::vector<Decoded> out;
  for (const ZXing::Result& r : ZXing::ReadBarcodes(image, hints)) {
    if (r.isValid()) out.push_back({r.format(), r.text()});
  }
  return out;
}

// The picture turned back by a clockwise `turn`: zxing-cpp reads MaxiCode, and Data Matrix
// reliably, only from an upright symbol alone in its picture. Turning by quarters moves whole
// dots, so what it reads is what was drawn.
inline LabelPicture Upright(const LabelPicture& p, Rotation turn) {
  if (turn == Rotation::R0) return p;
  LabelPicture out = p;
  const bool across = turn == Rotation::R90 || turn == Rotation::R270;
  out.width = across ? p.height : p.width;
  out.height = across ? p.width : p.height;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      int nx = x, ny = y;
      if (turn == Rotation::R90) nx = y, ny = p.width - 1 - x;
      if (turn == Rotation::R180) nx = p.width - 1 - x, ny = p.height - 1 - y;
      if (turn == Rotation::R270) nx = p.height - 1 - y, ny = x;
      out.pixels[static_cast<std::size_t>(ny) * out.width + nx] =
          p.pixels[static_cast<std::size_t>(y) * p.width + x];
    }
  }
  return out;
}

// zbar's names for what it read: "EAN-13 5901234123457".
struct ZbarScannerDeleter {
  void operator()(zbar::zbar_image_scanner_t* s) const { zbar::zbar_image_scanner_destroy(s); }
};
struct ZbarImageDeleter {
  void operator()(zbar::zbar_image_t* i) const { zbar::zbar_image_destroy(i); }
};

inline std::vector<std::string> ReadWithZbar(const LabelPicture& p) {
  const std::unique_ptr<zbar::zbar_image_scanner_t, ZbarScannerDeleter> owner(
      zbar::zbar_image_scanner_create());
  zbar::zbar_image_scanner_t* scanner = owner.get();
  zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  for (auto symbology : {zbar::ZBAR_EAN13, zbar::ZBAR_EAN8, zbar::ZBAR_UPCA, zbar::ZBAR_UPCE}) {
    zbar::zbar_image_scanner_set_config(scanner, symbology, zbar::ZBAR_CFG_ENABLE, 1);
  }
  const std::unique_ptr<zbar::zbar_image_t, ZbarImageDeleter> imageOwner(zbar::zbar_image_create());
  zbar::zbar_image_t* image = imageOwner.get();
  zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
  zbar::zbar_image_set_size(image, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height));
  zbar::zbar_image_set_data(image, p.pixels.data(), p.pixels.size(), nullptr);
  std::vector<std::string> out;
  if (zbar::zbar_scan_image(scanner, image) > 0) {
    for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s;
         s = zbar::zbar_symbol_next(s)) {
      out.push_back(std::string(zbar::zbar_get_symbol_name(zbar::zbar_symbol_get_type(s))) + " " +
                    zbar::zbar_symbol_get_data(s));
    }
  }
  return out;
}

}  // namespace kalvero::render::test

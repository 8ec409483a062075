// A label job's preview: the language detected, each label format drawn at the printer's
// resolution, what the labels say (texts and barcodes, in reading order) and what the renderer
// could not draw. Portable: no platform header, no toolkit.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "render/label_model.h"

namespace kalvero::render {

// A job larger than this is not read past it (the rest is reported as cut).
inline constexpr std::size_t kMaxJobBytes = 64ull * 1024 * 1024;

struct FoundContent {
  enum class Kind { Text, Barcode } kind = Kind::Text;
  std::string text;                          // UTF-8: a text's words, or a barcode's data
  Symbology symbology = Symbology::Code128;  // for a barcode
  int x = 0;  // where it sits on the picture (top-left of its box), for reading order
  int y = 0;
};

struct LabelPicture {
  int width = 0;   // dots
  int height = 0;  // dots
  // One byte per dot, rows top to bottom: 0 black, 255 white.
  std::vector<std::uint8_t> pixels;
  int copies = 1;
  bool sizeFromJob = false;  // false: the printer's width and the length the drawing needs
  bool clipped = false;      // something lay beyond the label or the picture's maximum length
  std::vector<FoundContent> contents;  // in reading order: top to bottom, then left to right
};

struct Preview {
  Language language = Language::NotALabel;
  std::string notALabelReason;  // Portuguese, when language is NotALabel
  std::string plainView;        // the start of a job that is no label: its text, or a hex view
  std::vector<LabelPicture> labels;
  std::vector<std::string> skipped;   // commands not drawn, each once
  std::vector<std::string> problems;  // Portuguese, each once
};

Language DetectLanguage(std::string_view job);
Preview PreviewLabelJob(std::string_view job);

// The picture as a grey PNG file; false with the reason (Portuguese) in `error`.
bool WritePng(const LabelPicture& picture, const std::filesystem::path& file, std::string& error);

// Names for people: "PPLA", "PPLB", "ZPL"; "Code 128", "QR Code", …
std::string_view LanguageName(Language language);
std::string_view SymbologyName(Symbology symbology);

}  // namespace kalvero::render

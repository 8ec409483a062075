// A one-line summary of each item an interpreter produced, so that a table of jobs can list the
// items it expects in a few readable strings instead of field-by-field checks.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "render/label_model.h"

namespace kalvero::render::testing {

inline std::string AnchorName(Anchor anchor) {
  switch (anchor) {
    case Anchor::ContentTopLeft:
      return "tl";
    case Anchor::ContentBottomLeft:
      return "bl";
    case Anchor::BaselineLeft:
      return "base";
    case Anchor::RotatedBoxTopLeft:
      return "box";
  }
  return "?";
}

inline std::string InkName(Ink ink) {
  switch (ink) {
    case Ink::Black:
      return "";
    case Ink::White:
      return " white";
    case Ink::Xor:
      return " xor";
  }
  return "?";
}

inline std::string SymbologyCode(Symbology symbology) {
  static const char* const kNames[] = {
      "Code39",  "Code39Check", "Code93", "Code128",    "Code128A", "Code128B", "Code128C",
      "GS1-128", "EAN13",       "EAN8",   "UPCA",       "UPCE",     "I2of5",    "I2of5Check",
      "ITF14",   "Codabar",     "QR",     "DataMatrix", "PDF417",   "MaxiCode"};
  return kNames[static_cast<int>(symbology)];
}

inline std::string PlaceName(const Placement& at) {
  return std::to_string(at.x) + "," + std::to_string(at.y) + " " + AnchorName(at.anchor) + " r" +
         std::to_string(static_cast<int>(at.rotation) * 90);
}

inline std::string Summary(const Item& item) {
  struct Visitor {
    std::string operator()(const TextItem& t) const {
      std::string font;
      if (const auto* cell = std::get_if<CellFont>(&t.font)) {
        font = "cell " + std::to_string(cell->cellWidth) + "x" + std::to_string(cell->cellHeight) +
               (cell->upperCaseOnly ? " upper" : "") + " " + std::to_string(t.widthMultiplier) +
               "x" + std::to_string(t.heightMultiplier);
      } else {
        const auto& scalable = std::get<ScalableFont>(t.font);
        font = "scalable " + std::to_string(scalable.height) + "/" + std::to_string(scalable.width);
      }
      return "text " + PlaceName(t.at) + " " + font + (t.reverse ? " reverse" : "") +
             InkName(t.ink) + " \"" + t.text + "\"";
    }
    std::string operator()(const BarcodeItem& b) const {
      char ratio[16];
      std::snprintf(ratio, sizeof ratio, "%.1f", b.ratio);
      std::string extra;
      if (b.eccLevel || b.rows || b.columns || b.mode) {
        extra = " ecc" + std::to_string(b.eccLevel) + " " + std::to_string(b.rows) + "x" +
                std::to_string(b.columns) + " mode" + std::to_string(b.mode);
      }
      return "code " + SymbologyCode(b.symbology) + " " + PlaceName(b.at) + " m" +
             std::to_string(b.module) + " r" + ratio + " h" + std::to_string(b.height) +
             (b.humanReadable ? " hr" : "") + extra + " \"" + b.data + "\"";
    }
    std::string operator()(const LineItem& l) const {
      return "line " + std::to_string(l.x1) + "," + std::to_string(l.y1) + "-" +
             std::to_string(l.x2) + "," + std::to_string(l.y2) + " t" +
             std::to_string(l.thickness) + InkName(l.ink);
    }
    std::string operator()(const BoxItem& b) const {
      return "box " + PlaceName(b.at) + " " + std::to_string(b.width) + "x" +
             std::to_string(b.height) + " t" + std::to_string(b.thickness) + InkName(b.ink);
    }
    std::string operator()(const EllipseItem& e) const {
      return "ellipse " + PlaceName(e.at) + " " + std::to_string(e.width) + "x" +
             std::to_string(e.height);
    }
    std::string operator()(const BitmapItem& b) const {
      std::string hex;
      for (std::size_t i = 0; i < std::min<std::size_t>(b.bits.size(), 8); ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02X", b.bits[i]);
        hex += byte;
      }
      return "bitmap " + PlaceName(b.at) + " " + std::to_string(b.width) + "x" +
             std::to_string(b.height) + " mag" + std::to_string(b.magnifyX) + "x" +
             std::to_string(b.magnifyY) + InkName(b.ink) + " " + hex;
    }
  };
  return std::visit(Visitor{}, item);
}

inline std::vector<std::string> Summaries(const LabelFormat& label) {
  std::vector<std::string> out;
  for (const Item& item : label.items) out.push_back(Summary(item));
  return out;
}

inline bool Has(const std::vector<std::string>& list, const std::string& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

}  // namespace kalvero::render::testing

#include "render/zpl_graphic.h"

#include <algorithm>
#include <array>

#include "render/interpreters.h"
#include "render/zlib_inflate.h"

namespace kalvero::render::zpl {
namespace {

constexpr std::string_view kZ64 = ":Z64:";
constexpr std::string_view kB64 = ":B64:";
// Repeat letters: G..Y count 1..19, g..z count 20..400 in steps of 20.
constexpr int kRepeatStep = 20;
constexpr std::size_t kMaxGraphicBytes = kMaxGraphicDots / 8;

bool IsSpace(char c) {
  return c == '\r' || c == '\n' || c == ' ' || c == '\t';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) return false;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
    }
  }
  return true;
}

class NibbleWriter {
 public:
  NibbleWriter(std::vector<std::uint8_t>& bytes, std::size_t bytesPerRow)
      : bytes_(bytes), perRow_(bytesPerRow * 2), total_(bytes.size() * 2) {}

  bool Full() const { return n_ >= total_; }
  bool Complete() const { return n_ >= total_; }

  void Put(int value, std::size_t times) {
    const std::size_t end = std::min(total_, n_ + times);
    if (value == 0) {
      n_ = end;
      return;
    }
    for (; n_ < end; ++n_) Set(n_, value);
  }
  void ZerosToRowEnd() { n_ = std::min(total_, RowEnd()); }
  void OnesToRowEnd() { Put(0xF, RowEnd() - n_); }
  void CopyPreviousRow() {
    const std::size_t end = std::min(total_, RowEnd());
    if (n_ < perRow_) {
      n_ = end;
      return;
    }
    for (; n_ < end; ++n_) Set(n_, Get(n_ - perRow_));
  }

 private:
  std::size_t RowEnd() const { return (n_ / perRow_ + 1) * perRow_; }
  void Set(std::size_t n, int value) {
    std::uint8_t& b = bytes_[n / 2];
    b = (n % 2 == 0) ? static_cast<std::uint8_t>((b & 0x0F) | (value << 4))
                     : static_cast<std::uint8_t>((b & 0xF0) | value);
  }
  int Get(std::size_t n) const { return (n % 2 == 0) ? bytes_[n / 2] >> 4 : bytes_[n / 2] & 0x0F; }

  std::vector<std::uint8_t>& bytes_;
  std::size_t perRow_;
  std::size_t total_;
  std::size_t n_ = 0;
};

void DecodeHex(std::string_view data, std::size_t bytesPerRow, DecodedGraphic& result) {
  NibbleWriter writer(result.bytes, bytesPerRow);
  std::size_t repeat = 0;
  const std::size_t repeatCap = result.bytes.size() * 2 + 1;
  for (char c : data) {
    const int hex = HexValue(c);
    if (hex >= 0) {
      if (writer.Full()) {
        result.sizeMismatch = true;
        break;
      }
      writer.Put(hex, repeat == 0 ? 1 : repeat);
      repeat = 0;
    } else if (c >= 'G' && c <= 'Y') {
      repeat = std::min(repeatCap, repeat + static_cast<std::size_t>(c - 'G' + 1));
    } else if (c >= 'g' && c <= 'z') {
      repeat = std::min(repeatCap, repeat + static_cast<std::size_t>(c - 'g' + 1) * kRepeatStep);
    } else if (c == ',') {
      repeat = 0;
      writer.ZerosToRowEnd();
    } else if (c == '!') {
      repeat = 0;
      writer.OnesToRowEnd();
    } else if (c == ':') {
      repeat = 0;
      writer.CopyPreviousRow();
    }
    // Anything else (line breaks, spaces, stray letters) carries no dots.
  }
  if (!writer.Complete()) result.sizeMismatch = true;
}

void DecodeZb64(std::string_view data, bool deflated, DecodedGraphic& result) {
  const std::size_t total = result.bytes.size();
  const std::string_view rest = data.substr(kZ64.size());
  const std::size_t colon = rest.find(':');
  const std::string_view text = rest.substr(0, colon);
  if (colon != std::string_view::npos) {
    std::string_view crcText = rest.substr(colon + 1);
    while (!crcText.empty() && IsSpace(crcText.back())) crcText.remove_suffix(1);
    if (crcText.size() >= 4) {
      std::uint32_t said = 0;
      bool hex = true;
      for (char c : crcText.substr(0, 4)) {
        const int v = HexValue(c);
        hex = hex && v >= 0;
        said = (said << 4) | static_cast<std::uint32_t>(v < 0 ? 0 : v);
      }
      std::string compact;
      compact.reserve(text.size());
      for (char c : text) {
        if (!IsSpace(c)) compact.push_back(c);
      }
      if (!hex || said != ZebraCrc16(compact)) result.crcMismatch = true;
    }
  }
  std::vector<std::uint8_t> raw;
  if (!DecodeBase64(text, raw)) {
    result.broken = true;
    return;
  }
  std::vector<std::uint8_t> picture;
  if (deflated) {
    const std::string_view packed(reinterpret_cast<const char*>(raw.data()), raw.size());
    if (!InflateZlib(packed, total, picture)) {
      // Either broken or larger than declared: a second look with room for the largest
      // graphic a label holds tells them apart without inflating without bound.
      std::vector<std::uint8_t> probe;
      if (total >= kMaxGraphicBytes || !InflateZlib(packed, kMaxGraphicBytes, probe)) {
        result.broken = true;
        return;
      }
      result.sizeMismatch = true;
      picture = std::move(probe);
    }
  } else {
    picture = std::move(raw);
  }
  if (picture.size() != total) result.sizeMismatch = true;
  std::copy_n(picture.begin(), std::min(total, picture.size()), result.bytes.begin());
}

bool StartsZb64(std::string_view data, bool& deflated) {
  while (!data.empty() && IsSpace(data.front())) data.remove_prefix(1);
  if (data.substr(0, kZ64.size()) == kZ64) {
    deflated = true;
    return true;
  }
  if (data.substr(0, kB64.size()) == kB64) {
    deflated = false;
    return true;
  }
  return false;
}

std::string_view TrimFront(std::string_view data) {
  while (!data.empty() && IsSpace(data.front())) data.remove_prefix(1);
  return data;
}

}  // namespace

std::uint16_t ZebraCrc16(std::string_view text) {
  std::uint16_t crc = 0;
  for (char c : text) {
    crc = static_cast<std::uint16_t>(crc ^ (static_cast<std::uint8_t>(c) << 8));
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

DecodedGraphic DecodeAsciiGraphic(std::string_view data, std::size_t bytesPerRow,
                                  std::size_t totalBytes) {
  DecodedGraphic result;
  result.bytes.assign(totalBytes, 0);
  if (totalBytes == 0 || bytesPerRow == 0) return result;
  bool deflated = false;
  if (StartsZb64(data, deflated)) {
    DecodeZb64(TrimFront(data), deflated, result);
  } else {
    DecodeHex(data, bytesPerRow, result);
  }
  return result;
}

DecodedGraphic DecodeBinaryGraphic(std::string_view data, std::size_t bytesPerRow,
                                   std::size_t totalBytes, bool compressed) {
  if (compressed) {
    bool deflated = false;
    const bool ascii =
        StartsZb64(data, deflated) || std::all_of(data.begin(), data.end(), [](char c) {
          return HexValue(c) >= 0 || (c >= 'G' && c <= 'Z') || (c >= 'g' && c <= 'z') || c == ',' ||
                 c == '!' || c == ':' || IsSpace(c);
        });
    if (ascii) return DecodeAsciiGraphic(data, bytesPerRow, totalBytes);
  }
  DecodedGraphic result;
  result.bytes.assign(totalBytes, 0);
  if (data.size() != totalBytes) result.sizeMismatch = true;
  std::copy_n(reinterpret_cast<const std::uint8_t*>(data.data()), std::min(totalBytes, data.size()),
              result.bytes.begin());
  return result;
}

}  // namespace kalvero::render::zpl

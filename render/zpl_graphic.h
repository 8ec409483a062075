// ZPL's graphic data: the ASCII hex of ^GF and ~DG with its compression letters, their
// ZB64 forms (:B64: and :Z64:, with a CRC), and ^GF's binary form, decoded into the bytes of the
// picture (rows of whole bytes, most significant bit first, 1 = black).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kalvero::render::zpl {

struct DecodedGraphic {
  std::vector<std::uint8_t> bytes;  // always the size asked for, padded with white
  bool sizeMismatch = false;        // the data held fewer or more bytes than the job declared
  bool crcMismatch = false;         // a ZB64 form whose CRC does not match its text
  bool broken = false;              // base64 or deflate data that does not decode
};

// `data` as ^GF A or ~DG send it; `totalBytes` a whole number of rows of `bytesPerRow`.
DecodedGraphic DecodeAsciiGraphic(std::string_view data, std::size_t bytesPerRow,
                                  std::size_t totalBytes);
// ^GF B: the bytes as they are. ^GF C: Zebra names no compression for it other than the ASCII
// one and ZB64, so data in those alphabets is read as such, anything else as plain bytes.
DecodedGraphic DecodeBinaryGraphic(std::string_view data, std::size_t bytesPerRow,
                                   std::size_t totalBytes, bool compressed);

// CRC-16/XMODEM (polynomial 0x1021, start 0), the check ZB64 carries over its base64 text.
std::uint16_t ZebraCrc16(std::string_view text);

}  // namespace kalvero::render::zpl

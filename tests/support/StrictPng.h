#pragma once
// A PNG read as a strict reader reads it, as Python's zlib or ImageMagick do
// where libpng, libvips and browsers let faults pass: every chunk's CRC, the
// header first and the end last, and the IDAT data one zlib stream whose
// Adler-32 checksum is right, that ends where the data ends and that holds
// exactly the filtered rows of an 8-bit gray picture of the header's size.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// What is wrong with the PNG file's Bytes, or "" when nothing is.
inline std::string Strict_Png_Faults(const std::string& Bytes) {
  const auto* at = reinterpret_cast<const unsigned char*>(Bytes.data());
  const auto be32 = [&](std::size_t i) {
    return std::uint32_t{at[i]} << 24 | std::uint32_t{at[i + 1]} << 16 |
           std::uint32_t{at[i + 2]} << 8 | at[i + 3];
  };
  if (Bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return "no PNG signature";
  std::string idat, first, last;
  std::uint32_t width = 0, height = 0;
  for (std::size_t i = 8; i < Bytes.size();) {
    if (Bytes.size() - i < 12) return "a chunk cut short";
    const std::uint32_t length = be32(i);
    if (Bytes.size() - i - 12 < length) return "a chunk longer than the file";
    const std::string type = Bytes.substr(i + 4, 4);
    const auto crc = static_cast<std::uint32_t>(crc32(0, at + i + 4, length + 4));
    if (crc != be32(i + 8 + length)) return type + ": wrong CRC";
    if (first.empty()) first = type;
    if (type == "IHDR" && length == 13) {
      width = be32(i + 8);
      height = be32(i + 12);
      if (at[i + 16] != 8 || at[i + 17] != 0 || at[i + 20] != 0) return "IHDR: not 8-bit gray";
    }
    if (type == "IDAT") idat.append(Bytes, i + 8, length);
    last = type;
    i += 12 + length;
  }
  if (first != "IHDR" || last != "IEND") return "does not begin with IHDR and end with IEND";
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "zlib would not start";
  std::vector<unsigned char> rows(std::size_t{height} * (width + 1) + 1);
  z.next_in = reinterpret_cast<unsigned char*>(idat.data());
  z.avail_in = static_cast<uInt>(idat.size());
  z.next_out = rows.data();
  z.avail_out = static_cast<uInt>(rows.size());
  const int done = inflate(&z, Z_FINISH);
  const std::string message = z.msg != nullptr ? z.msg : "";
  const std::size_t left_in = z.avail_in, out = z.total_out;
  inflateEnd(&z);
  if (done != Z_STREAM_END) return "zlib: " + (message.empty() ? "stream not ended" : message);
  if (left_in != 0) return "data after the end of the zlib stream";
  if (out != rows.size() - 1) return "zlib stream of " + std::to_string(out) + " bytes";
  return {};
}

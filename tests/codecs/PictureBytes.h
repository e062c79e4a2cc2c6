#pragma once
// Pictures written byte by byte, for what the formats' own libraries will not
// write: headers that claim more than the file holds, chunks out of place.

#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline void Put_Big_32(std::string& Out, std::uint32_t V) {
  for (int shift = 24; shift >= 0; shift -= 8) Out.push_back(char(V >> shift));
}
inline void Put_Little(std::string& Out, std::uint32_t V, int Bytes) {
  for (int i = 0; i < Bytes; ++i) Out.push_back(char(V >> (8 * i)));
}

inline std::string Deflated(const std::string& Bytes) {
  uLongf size = compressBound(uLong(Bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size,
           reinterpret_cast<const Bytef*>(Bytes.data()), uLong(Bytes.size()));
  out.resize(size);
  return out;
}

inline std::string Png_Chunk(const std::string& Type, const std::string& Data) {
  std::string chunk;
  Put_Big_32(chunk, std::uint32_t(Data.size()));
  const std::string body = Type + Data;
  chunk += body;
  Put_Big_32(chunk, std::uint32_t(
                        crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  return chunk;
}

inline std::string Png_Signature() { return "\x89PNG\r\n\x1a\n"; }

inline std::string Png_Header(std::uint32_t Width, std::uint32_t Height, int Depth, int Type,
                              bool Interlaced) {
  std::string data;
  Put_Big_32(data, Width);
  Put_Big_32(data, Height);
  data += {char(Depth), char(Type), 0, 0, char(Interlaced ? 1 : 0)};
  return Png_Chunk("IHDR", data);
}

// A PNG of the chunks given after its header, and its end unless Ended is false.
inline std::string Png_Bytes(const std::string& Header, const std::string& Chunks,
                             bool Ended = true) {
  return Png_Signature() + Header + Chunks + (Ended ? Png_Chunk("IEND", "") : "");
}

// One entry of a TIFF's directory: SHORT (3) or LONG (4) values, out of line
// when they do not fit the entry.
struct TTiff_Entry {
  std::uint16_t Tag;
  std::uint16_t Type;
  std::vector<std::uint32_t> Values;
};

// A little-endian TIFF: its header, then Data at offset 8 (where the strips
// or tiles the entries name are), then the directory and what it holds.
inline std::string Tiff_Bytes(const std::vector<TTiff_Entry>& Entries, const std::string& Data) {
  std::string out = "II*";
  out.push_back('\0');
  std::string data = Data;
  if (data.size() % 2 != 0) data.push_back('\0');
  const std::uint32_t directory = 8 + std::uint32_t(data.size());
  Put_Little(out, directory, 4);
  out += data;
  std::uint32_t beyond = directory + 2 + 12 * std::uint32_t(Entries.size()) + 4;
  std::string entries, values;
  Put_Little(entries, std::uint32_t(Entries.size()), 2);
  for (const TTiff_Entry& e : Entries) {
    const int size = e.Type == 3 ? 2 : 4;
    Put_Little(entries, e.Tag, 2);
    Put_Little(entries, e.Type, 2);
    Put_Little(entries, std::uint32_t(e.Values.size()), 4);
    std::string held;
    for (std::uint32_t v : e.Values) Put_Little(held, v, size);
    if (held.size() <= 4) {
      held.resize(4, '\0');
      entries += held;
    } else {
      Put_Little(entries, beyond + std::uint32_t(values.size()), 4);
      values += held;
    }
  }
  Put_Little(entries, 0, 4);
  return out + entries + values;
}

inline void Write_Bytes(const std::filesystem::path& File, const std::string& Bytes) {
  std::ofstream(File, std::ios::binary) << Bytes;
}

inline std::string File_Bytes(const std::filesystem::path& File) {
  std::ifstream in(File, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

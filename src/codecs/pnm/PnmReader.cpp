/*
 * Reads a binary PGM or PPM from its start into gray cells, row by row from the top. The three
 * header numbers settle the size of a row and the width of a sample; each row is then read whole,
 * turned gray and put into the row that the cells hand out next. Any damage ends the reading
 * through Unreadable.
 */
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "Readers.h"

namespace {

// One number of the header, after blanks and comments.
std::uint64_t Header_Number(std::FILE* File) {
  int c = std::fgetc(File);
  // At the file's end both loops stop: EOF is neither a blank nor '#', and the check for a digit
  // then reports the header as truncated.
  while (c == '#' || std::isspace(c)) {
    if (c == '#')
      while (c != '\n' && c != EOF) c = std::fgetc(File);
    c = std::fgetc(File);
  }
  if (!std::isdigit(c))
    Unreadable(c == EOF ? "truncated PGM/PPM header" : "PGM/PPM header damaged");
  std::uint64_t value = 0;
  for (; std::isdigit(c); c = std::fgetc(File)) {
    value = value * 10 + std::uint64_t(c - '0');
    // Tested after each digit, so value is below 2^32 before the next multiplication by ten and
    // cannot overflow 64 bits.
    if (value > 0xFFFFFFFFu) Unreadable("PGM/PPM header number too large");
  }
  // One blank ends the number; the last one before the samples.
  if (!std::isspace(c)) Unreadable("PGM/PPM header damaged");
  return value;
}

}  // namespace

void Read_Pnm(std::FILE* File, const TPicture_Reading& Reading) {
  char magic[2] = {};
  if (std::fread(magic, 1, 2, File) != 2 || magic[0] != 'P' || (magic[1] != '5' && magic[1] != '6'))
    Unreadable("PGM/PPM other than binary (P5, P6)");
  const int samples = magic[1] == '5' ? 1 : 3;
  const std::uint64_t width = Header_Number(File);
  const std::uint64_t height = Header_Number(File);
  const std::uint64_t maximum = Header_Number(File);
  if (maximum < 1 || maximum > 65535) Unreadable("PGM/PPM with a maximum outside 1 to 65535");
  // A maximum of 255 still means one byte a sample; 256 means two.
  const bool words = maximum > 255;
  const TGray_Samples gray(samples, std::uint32_t(maximum));
  if (width == 0 || height == 0) Unreadable("PGM/PPM of no cells");
  TGray_Rows cells(Reading, std::int64_t(width), std::int64_t(height));
  const std::size_t row_samples = std::size_t(width) * samples;
  std::vector<std::uint8_t> row(row_samples * (words ? 2 : 1));
  std::vector<std::uint16_t> values(words ? row_samples : 0);
  for (std::uint64_t y = 0; y < height; ++y) {
    if (std::fread(row.data(), 1, row.size(), File) != row.size())
      Unreadable(std::ferror(File) ? "PGM/PPM could not be read"
                                   : "truncated PGM/PPM: the file ends before the picture");
    if (!words) {
      gray.From_Bytes(row.data(), std::int64_t(width), cells.Next_Row());
      continue;
    }
    // Words are stored high byte first: the bytes 1 and 2 make 258.
    for (std::size_t i = 0; i < row_samples; ++i)
      values[i] = std::uint16_t(row[2 * i] << 8 | row[2 * i + 1]);
    gray.From_Words(values.data(), std::int64_t(width), cells.Next_Row());
  }
  cells.Finish();
}

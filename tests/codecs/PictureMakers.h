/*
 * Makes pictures in memory and writes them out as PNG, JPEG, PNM, TIFF, WebP and BMP. Pattern or
 * Smooth fills a TStored, a writer takes it with the path to write, and a test can then compare
 * what a reader gives with the same TStored. The PNG, JPEG, PNM and TIFF writers get their bytes a
 * row at a time from Row_Bytes, while the WebP and BMP writers take the samples straight from the
 * TStored. The writers do not convert between sample counts or depths, so the caller picks a
 * combination that the format can hold.
 */
#pragma once
// Pictures made by the tests through the formats' own libraries, of a side
// and a pattern that the tests know cell by cell.

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Samples of a picture, rows from the top, Samples per pixel, 8 or 16 bits.
struct TStored {
  std::int32_t Width;
  std::int32_t Height;
  int Samples;
  int Bits;
  // Width * Height * Samples entries, the samples of a pixel side by side. A sample of 8 bits
  // takes a whole entry too and stays within 0 to 255.
  std::vector<std::uint16_t> Values;
  std::uint16_t At(std::int32_t X, std::int32_t Y, int S) const {
    // Y is widened first so that the product is made in std::size_t. With Width 4 and Samples 3,
    // At(1, 2, 1) is entry (2 * 4 + 1) * 3 + 1 = 28.
    return Values[(std::size_t(Y) * Width + X) * Samples + S];
  }
};

// A pattern with every level, steps and slopes, distinct in each sample.
inline TStored Pattern(std::int32_t Width, std::int32_t Height, int Samples, int Bits) {
  TStored p{Width, Height, Samples, Bits, {}};
  for (std::int32_t y = 0; y < Height; ++y)
    for (std::int32_t x = 0; x < Width; ++x)
      for (int s = 0; s < Samples; ++s) {
        // The unsigned factors make the sums wrap instead of overflowing, and the mask keeps the
        // low bits. In 8 bits, x 10, y 20, s 1 gives 40 + 180 + 85 = 305, kept as 49.
        const std::uint32_t v = Bits == 16 ? (x * 1031u + y * 977u + s * 30011u) & 0xFFFFu
                                           : (x * (3u + s) + y * (7u + 2 * s) + s * 85u) & 0xFFu;
        p.Values.push_back(std::uint16_t(v));
      }
  return p;
}

// A smooth pattern, which JPEG keeps closely.
inline TStored Smooth(std::int32_t Width, std::int32_t Height, int Samples) {
  TStored p{Width, Height, Samples, 8, {}};
  // The slopes are scaled by the longer side, so the first sample stays below 255. Later samples
  // start 40 higher each and are capped: with side 100, the corner 99, 99 of sample 1 gives 535 *
  // 255 / 500 = 272, stored as 255.
  const std::int32_t side = std::max(Width, Height);
  for (std::int32_t y = 0; y < Height; ++y)
    for (std::int32_t x = 0; x < Width; ++x)
      for (int s = 0; s < Samples; ++s)
        p.Values.push_back(std::uint16_t(
            std::min(255, (x * (2 + s) + y * (3 - s % 3) + 40 * s) * 255 / (side * 5))));
  return p;
}
inline TStored Smooth(std::int32_t Side, int Samples) { return Smooth(Side, Side, Samples); }

// Row Y as packed bytes without padding. Big_Endian matters at 16 bits only: 0x1234 becomes 12 34
// when it is true and 34 12 when not. PNG and PNM want the high byte first; libtiff takes samples
// in the machine's own order, for which Write_Tiff passes false.
inline std::vector<unsigned char> Row_Bytes(const TStored& P, std::int32_t Y, bool Big_Endian) {
  std::vector<unsigned char> row;
  for (std::int32_t i = 0; i < P.Width * P.Samples; ++i) {
    const std::uint16_t v = P.Values[std::size_t(Y) * P.Width * P.Samples + i];
    if (P.Bits == 8) {
      row.push_back(static_cast<unsigned char>(v));
    } else if (Big_Endian) {
      row.push_back(static_cast<unsigned char>(v >> 8));
      row.push_back(static_cast<unsigned char>(v));
    } else {
      row.push_back(static_cast<unsigned char>(v));
      row.push_back(static_cast<unsigned char>(v >> 8));
    }
  }
  return row;
}

inline void Write_Png(const std::filesystem::path& File, const TStored& P,
                      bool Interlaced = false) {
  std::FILE* out = std::fopen(File.c_str(), "wb");
  // No handlers are given, so libpng's own apply: with no jump set, an error ends the process
  // rather than returning here.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  // Indexed by Samples - 1, so Samples must be 1 to 4: two samples are gray with alpha, four are
  // colour with alpha.
  static const int types[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                              PNG_COLOR_TYPE_RGB_ALPHA};
  png_set_IHDR(png, info, P.Width, P.Height, P.Bits, types[P.Samples - 1],
               Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The rows are all held at once because Adam7 goes over the picture in several passes. The
  // pointers lead into these vectors, which must live until png_write_image returns.
  std::vector<std::vector<unsigned char>> rows;
  std::vector<png_bytep> pointers;
  for (std::int32_t y = 0; y < P.Height; ++y) rows.push_back(Row_Bytes(P, y, true));
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

// An APP1 segment's body of EXIF that says Orientation, in Intel's order or Motorola's.
inline std::vector<unsigned char> Exif_Segment(int Orientation, bool Big_Endian) {
  // The six bytes of the identifier come before the TIFF header. Offsets inside the EXIF count
  // from the byte order mark after them, not from the start of the segment.
  std::vector<unsigned char> e = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (Big_Endian) e.push_back((unsigned char)(v >> 8));
    e.push_back((unsigned char)v);
    if (!Big_Endian) e.push_back((unsigned char)(v >> 8));
  };
  // Both the order of the two halves and the order of bytes within each half turn with Big_Endian.
  auto u32 = [&](unsigned v) {
    if (Big_Endian)
      u16(v >> 16), u16(v & 0xFFFF);
    else
      u16(v & 0xFFFF), u16(v >> 16);
  };
  e.push_back(Big_Endian ? 'M' : 'I');
  e.push_back(Big_Endian ? 'M' : 'I');
  // The directory's offset is 8, the length of this header, so the entries follow at once.
  u16(42), u32(8);
  // Two entries: a resolution unit first, then the orientation.
  u16(2);
  // Each entry is 12 bytes: tag, type 3 (SHORT), count 1 and a field of four bytes. A SHORT lies
  // in the first two of them in either byte order, so the zero filler comes after the value.
  u16(0x0128), u16(3), u32(1), u16(2), u16(0);
  u16(0x0112), u16(3), u32(1), u16(unsigned(Orientation)), u16(0);
  u32(0);
  return e;
}

// Samples 1 (gray), 3 (RGB) or 4 (CMYK as Adobe stores it, 255 for no ink,
// written as CMYK or, when Ycck, as YCCK); an EXIF orientation when given.
inline void Write_Jpeg(const std::filesystem::path& File, const TStored& P, int Orientation = 0,
                       bool Ycck = false) {
  std::FILE* out = std::fopen(File.c_str(), "wb");
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = P.Width;
  info.image_height = P.Height;
  info.input_components = P.Samples;
  // Must be set before jpeg_set_defaults, which picks the file's colour space from it.
  info.in_color_space = P.Samples == 1 ? JCS_GRAYSCALE : P.Samples == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  // Comes after the defaults, which would otherwise set the colour space again.
  if (P.Samples == 4) jpeg_set_colorspace(&info, Ycck ? JCS_YCCK : JCS_CMYK);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (Orientation > 0) {
    // An even orientation is written in Motorola's order and an odd one in Intel's, so a test that
    // goes through 1 to 8 meets both. The marker has to come after jpeg_start_compress and before
    // the first row.
    const std::vector<unsigned char> exif = Exif_Segment(Orientation, Orientation % 2 == 0);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), unsigned(exif.size()));
  }
  for (std::int32_t y = 0; y < P.Height; ++y) {
    std::vector<unsigned char> row = Row_Bytes(P, y, true);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

// Maximum is only declared: the samples are written as stored and not scaled to it. Above 255 the
// format has two bytes a sample, so P.Bits must then be 16. The remark in the header makes a
// reader skip it.
inline void Write_Pnm(const std::filesystem::path& File, const TStored& P, int Maximum) {
  std::ofstream out(File, std::ios::binary);
  out << (P.Samples == 1 ? "P5" : "P6") << "\n# made by a test\n"
      << P.Width << " " << P.Height << "\n"
      << Maximum << "\n";
  for (std::int32_t y = 0; y < P.Height; ++y) {
    const std::vector<unsigned char> row = Row_Bytes(P, y, true);
    out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
  }
}

// Tiles of Tile_Side, or strips of Rows_Per_Strip rows when Tile_Side is 0;
// two or four samples are gray or colour with unassociated alpha, unless
// Extra_Sample says otherwise.
inline void Write_Tiff(const std::filesystem::path& File, const TStored& P, int Tile_Side,
                       int Rows_Per_Strip = 5,
                       std::uint16_t Compression = COMPRESSION_ADOBE_DEFLATE,
                       std::uint16_t Orientation = ORIENTATION_TOPLEFT,
                       std::uint16_t Extra_Sample = EXTRASAMPLE_UNASSALPHA) {
  TIFF* tiff = TIFFOpen(File.c_str(), "w");
  if (P.Samples == 2 || P.Samples == 4) TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &Extra_Sample);
  // Only the tag changes; the rows are written in their stored order whatever it says.
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, Orientation);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(P.Width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(P.Height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(P.Samples));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(P.Bits));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               P.Samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, Compression);
  if (Tile_Side > 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(Tile_Side));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(Tile_Side));
    // The size comes from the tile, sample and depth fields, so these must be set before it is
    // asked for.
    std::vector<unsigned char> tile(std::size_t(TIFFTileSize(tiff)));
    const std::size_t pixel = std::size_t(P.Samples) * P.Bits / 8;
    for (std::int32_t top = 0; top < P.Height; top += Tile_Side)
      for (std::int32_t left = 0; left < P.Width; left += Tile_Side) {
        // A tile is written whole even where it hangs over the picture's edge. Clearing the shared
        // buffer keeps the last tile's cells out of that margin.
        std::fill(tile.begin(), tile.end(), 0);
        for (std::int32_t y = top; y < std::min(P.Height, top + Tile_Side); ++y) {
          const std::vector<unsigned char> row = Row_Bytes(P, y, false);
          // With Width 20 and tiles of 16, the second tile takes only 4 pixels of each row.
          const std::int32_t n = std::min(Tile_Side, P.Width - left);
          std::copy_n(row.begin() + std::ptrdiff_t(left * pixel), n * pixel,
                      tile.begin() + std::ptrdiff_t((y - top) * Tile_Side * pixel));
        }
        TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0);
      }
  } else {
    // Has to be set before the first row is written. Twelve rows with 5 to a strip make strips of
    // 5, 5 and 2.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(Rows_Per_Strip));
    for (std::int32_t y = 0; y < P.Height; ++y) {
      std::vector<unsigned char> row = Row_Bytes(P, y, false);
      TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    }
  }
  TIFFClose(tiff);
}

// Lossless WebP of 3 (RGB) or 4 (RGBA) samples of 8 bits.
inline void Write_Webp(const std::filesystem::path& File, const TStored& P) {
  std::vector<std::uint8_t> samples(P.Values.begin(), P.Values.end());
  std::uint8_t* out = nullptr;
  // The stride is in bytes. The simple encoder may change the colour of pixels whose alpha is 0,
  // so only their alpha is sure to come back.
  const std::size_t size =
      P.Samples == 4 ? WebPEncodeLosslessRGBA(samples.data(), P.Width, P.Height, P.Width * 4, &out)
                     : WebPEncodeLosslessRGB(samples.data(), P.Width, P.Height, P.Width * 3, &out);
  std::ofstream(File, std::ios::binary)
      .write(reinterpret_cast<const char*>(out), std::streamsize(size));
  // The encoder allocated this buffer, so the library's own function frees it.
  WebPFree(out);
}

// A BMP written byte by byte: 24 bits (3 samples) or 32 bits with alpha (4
// samples) as blue, green, red (and alpha), rows from the bottom unless
// Top_Down; Header_Size 40, or 124 with the masks said.
inline void Write_Bmp(const std::filesystem::path& File, const TStored& P, bool Top_Down,
                      std::uint32_t Header_Size = 40) {
  const int bits = P.Samples * 8;
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes, and (120 + 31) /
  // 32 * 4 gives 16.
  const std::uint32_t row = std::uint32_t((P.Width * bits + 31) / 32 * 4);
  std::string b;
  auto u16 = [&](std::uint32_t v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const std::uint32_t at = 14 + Header_Size;
  b += "BM", u32(at + row * std::uint32_t(P.Height)), u32(0), u32(at);
  // A negative height, in two's complement, tells the reader that the top row comes first.
  u32(Header_Size), u32(std::uint32_t(P.Width)),
      u32(Top_Down ? std::uint32_t(-P.Height) : std::uint32_t(P.Height)), u16(1),
      u16(std::uint32_t(bits));
  // Compression 3 says that the masks below describe the pixels; 0 is plain uncompressed data.
  u32(Header_Size > 40 && bits == 32 ? 3 : 0), u32(row * std::uint32_t(P.Height)), u32(2835),
      u32(2835), u32(0), u32(0);
  if (Header_Size > 40) {
    // Red, green, blue and alpha masks. Read as a little-endian number, they match the blue,
    // green, red, alpha bytes written below. The rest of the header is zeros up to the pixel data.
    u32(0xFF0000), u32(0xFF00), u32(0xFF), u32(0xFF000000u);
    b.resize(at, '\0');
  }
  for (std::int32_t i = 0; i < P.Height; ++i) {
    const std::int32_t y = Top_Down ? i : P.Height - 1 - i;
    std::string line;
    for (std::int32_t x = 0; x < P.Width; ++x) {
      line += char(P.At(x, y, 2)), line += char(P.At(x, y, 1)), line += char(P.At(x, y, 0));
      if (P.Samples == 4) line += char(P.At(x, y, 3));
    }
    line.resize(row, '\0');
    b += line;
  }
  std::ofstream(File, std::ios::binary) << b;
}

// A palette BMP of Bits (1, 4 or 8) a cell: the indices of P's one sample,
// each entry I of the palette of Colours entries (I * 7, 255 - I, I * 3)
// as red, green, blue.
inline void Write_Bmp_Palette(const std::filesystem::path& File, const TStored& P, int Bits,
                              std::uint32_t Colours) {
  const std::uint32_t row = std::uint32_t((P.Width * Bits + 31) / 32 * 4);
  std::string b;
  auto u16 = [&](std::uint32_t v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
  const std::uint32_t at = 14 + 40 + 4 * Colours;
  b += "BM", u32(at + row * std::uint32_t(P.Height)), u32(0), u32(at);
  u32(40), u32(std::uint32_t(P.Width)), u32(std::uint32_t(P.Height)), u16(1),
      u16(std::uint32_t(Bits));
  u32(0), u32(0), u32(2835), u32(2835), u32(Colours), u32(0);
  // The file holds a colour as blue, green, red and a zero: entry 10 is 30, 245, 70, 0.
  for (std::uint32_t i = 0; i < Colours; ++i)
    b += char((i * 3) & 0xFF), b += char((255 - i) & 0xFF), b += char((i * 7) & 0xFF), b += '\0';
  for (std::int32_t y = P.Height - 1; y >= 0; --y) {
    std::string line(row, '\0');
    for (std::int32_t x = 0; x < P.Width; ++x) {
      // The leftmost cell takes the highest bits. With 4 bits, x 0 shifts by 4 and x 1 by 0. An
      // index must be below 2 to the power of Bits, or it would spill into its neighbour's bits.
      const int shift = 8 - Bits * (x % (8 / Bits) + 1);
      line[std::size_t(x * Bits / 8)] =
          char(line[std::size_t(x * Bits / 8)] | P.At(x, y, 0) << shift);
    }
    b += line;
  }
  std::ofstream(File, std::ios::binary) << b;
}

#pragma once
// Pictures made by the tests through the formats' own libraries, of a side
// and a pattern that the tests know cell by cell.

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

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
  std::vector<std::uint16_t> Values;
  std::uint16_t At(std::int32_t X, std::int32_t Y, int S) const {
    return Values[(std::size_t(Y) * Width + X) * Samples + S];
  }
};

// A pattern with every level, steps and slopes, distinct in each sample.
inline TStored Pattern(std::int32_t Width, std::int32_t Height, int Samples, int Bits) {
  TStored p{Width, Height, Samples, Bits, {}};
  for (std::int32_t y = 0; y < Height; ++y)
    for (std::int32_t x = 0; x < Width; ++x)
      for (int s = 0; s < Samples; ++s) {
        const std::uint32_t v = Bits == 16 ? (x * 1031u + y * 977u + s * 30011u) & 0xFFFFu
                                           : (x * (3u + s) + y * (7u + 2 * s) + s * 85u) & 0xFFu;
        p.Values.push_back(std::uint16_t(v));
      }
  return p;
}

// A smooth pattern, which JPEG keeps closely.
inline TStored Smooth(std::int32_t Side, int Samples) {
  TStored p{Side, Side, Samples, 8, {}};
  for (std::int32_t y = 0; y < Side; ++y)
    for (std::int32_t x = 0; x < Side; ++x)
      for (int s = 0; s < Samples; ++s)
        p.Values.push_back(std::uint16_t((x * (2 + s) + y * (3 - s) + 40 * s) * 255 / (Side * 5)));
  return p;
}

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
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, P.Width, P.Height, P.Bits,
               P.Samples == 1 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
               Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<std::vector<unsigned char>> rows;
  std::vector<png_bytep> pointers;
  for (std::int32_t y = 0; y < P.Height; ++y) rows.push_back(Row_Bytes(P, y, true));
  for (auto& row : rows) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(out);
}

inline void Write_Jpeg(const std::filesystem::path& File, const TStored& P) {
  std::FILE* out = std::fopen(File.c_str(), "wb");
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = P.Width;
  info.image_height = P.Height;
  info.input_components = P.Samples;
  info.in_color_space = P.Samples == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (std::int32_t y = 0; y < P.Height; ++y) {
    std::vector<unsigned char> row = Row_Bytes(P, y, true);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&info, &pointer, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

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

// Tiles of Tile_Side, or strips of Rows_Per_Strip rows when Tile_Side is 0.
inline void Write_Tiff(const std::filesystem::path& File, const TStored& P, int Tile_Side,
                       int Rows_Per_Strip = 5,
                       std::uint16_t Compression = COMPRESSION_ADOBE_DEFLATE) {
  TIFF* tiff = TIFFOpen(File.c_str(), "w");
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(P.Width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(P.Height));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(P.Samples));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(P.Bits));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               P.Samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, Compression);
  if (Tile_Side > 0) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, std::uint32_t(Tile_Side));
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, std::uint32_t(Tile_Side));
    std::vector<unsigned char> tile(std::size_t(TIFFTileSize(tiff)));
    const std::size_t pixel = std::size_t(P.Samples) * P.Bits / 8;
    for (std::int32_t top = 0; top < P.Height; top += Tile_Side)
      for (std::int32_t left = 0; left < P.Width; left += Tile_Side) {
        std::fill(tile.begin(), tile.end(), 0);
        for (std::int32_t y = top; y < std::min(P.Height, top + Tile_Side); ++y) {
          const std::vector<unsigned char> row = Row_Bytes(P, y, false);
          const std::int32_t n = std::min(Tile_Side, P.Width - left);
          std::copy_n(row.begin() + std::ptrdiff_t(left * pixel), n * pixel,
                      tile.begin() + std::ptrdiff_t((y - top) * Tile_Side * pixel));
        }
        TIFFWriteTile(tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0);
      }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(Rows_Per_Strip));
    for (std::int32_t y = 0; y < P.Height; ++y) {
      std::vector<unsigned char> row = Row_Bytes(P, y, false);
      TIFFWriteScanline(tiff, row.data(), std::uint32_t(y), 0);
    }
  }
  TIFFClose(tiff);
}

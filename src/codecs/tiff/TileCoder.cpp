#include "TileCoder.h"

#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <libdeflate.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// TIFF's horizontal predictor for 8-bit cells: each cell less its left
// neighbour, modulo 256, from the right end of each row.
void Difference_Rows(TCell* Rows) {
  for (std::int32_t y = 0; y < Tile_Side; ++y) {
    TCell* row = Rows + std::int64_t{y} * Tile_Side;
    for (std::int32_t x = Tile_Side - 1; x > 0; --x) row[x] = TCell(row[x] - row[x - 1]);
  }
}

}  // namespace

// libjpeg's compressor for gray 256 x 256 tiles, its output into a buffer
// the caller gives, and its errors thrown after the longjmp out of libjpeg.
struct TTile_Coder::TJpeg {
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  jpeg_destination_mgr Destination{};
  std::jmp_buf Failed{};
  std::vector<unsigned char>* Grown = nullptr;  // the tables' stream, which has no bound

  explicit TJpeg(int Quality) {
    Info.err = jpeg_std_error(&Errors);
    Errors.error_exit = [](j_common_ptr Info) {
      std::longjmp(reinterpret_cast<TJpeg*>(Info->client_data)->Failed, 1);
    };
    Info.client_data = this;
    if (setjmp(Failed) != 0) throw std::runtime_error("libjpeg could not start");
    jpeg_create_compress(&Info);
    Destination.init_destination = [](j_compress_ptr) {};
    Destination.empty_output_buffer = [](j_compress_ptr Info) -> boolean {
      auto& jpeg = *static_cast<TJpeg*>(Info->client_data);
      if (jpeg.Grown == nullptr) std::longjmp(jpeg.Failed, 1);
      const std::size_t used = jpeg.Grown->size();
      jpeg.Grown->resize(used * 2);
      Info->dest->next_output_byte = jpeg.Grown->data() + used;
      Info->dest->free_in_buffer = used;
      return TRUE;
    };
    Destination.term_destination = [](j_compress_ptr) {};
    Info.dest = &Destination;
    Info.image_width = Tile_Side;
    Info.image_height = Tile_Side;
    Info.input_components = 1;
    Info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality, TRUE);
  }
  ~TJpeg() { jpeg_destroy_compress(&Info); }
};

TTile_Coder::TTile_Coder(TTiff_Compression Compression, int Quality, int Deflate_Level)
    : Compression(Compression) {
  if (Compression == TTiff_Compression::Deflate) {
    Deflater = libdeflate_alloc_compressor(Deflate_Level);
    if (Deflater == nullptr) throw std::bad_alloc();
  }
  if (Compression == TTiff_Compression::Jpeg) Jpeg = std::make_unique<TJpeg>(Quality);
}

TTile_Coder::~TTile_Coder() {
  if (Deflater != nullptr) libdeflate_free_compressor(Deflater);
}

std::int64_t TTile_Coder::Bound() const {
  switch (Compression) {
    case TTiff_Compression::Deflate:
      return static_cast<std::int64_t>(libdeflate_zlib_compress_bound(Deflater, Tile_Cells));
    case TTiff_Compression::Jpeg:
      // Above what a baseline stream of 8-bit cells can take: every
      // coefficient with the longest code and bits (26 bits), every byte
      // of them stuffed, and the markers.
      return Tile_Cells * 7 + 4096;
    case TTiff_Compression::None:
      break;
  }
  return Tile_Cells;
}

std::int64_t TTile_Coder::Code(TCell* Rows, bool Predictor, unsigned char* Out) {
  switch (Compression) {
    case TTiff_Compression::None:
      std::memcpy(Out, Rows, Tile_Cells);
      return Tile_Cells;
    case TTiff_Compression::Deflate: {
      if (Predictor) Difference_Rows(Rows);
      const std::size_t n = libdeflate_zlib_compress(Deflater, Rows, Tile_Cells, Out,
                                                     static_cast<std::size_t>(Bound()));
      if (n == 0) throw std::runtime_error("libdeflate could not compress a tile");
      return static_cast<std::int64_t>(n);
    }
    case TTiff_Compression::Jpeg:
      break;
  }
  TJpeg& jpeg = *Jpeg;
  jpeg.Grown = nullptr;
  jpeg.Destination.next_output_byte = Out;
  jpeg.Destination.free_in_buffer = static_cast<std::size_t>(Bound());
  if (setjmp(jpeg.Failed) != 0) {
    jpeg_abort_compress(&jpeg.Info);
    throw std::runtime_error("libjpeg could not compress a tile");
  }
  // The tables are the JPEGTables tag's, once for the whole file.
  jpeg_suppress_tables(&jpeg.Info, TRUE);
  jpeg_start_compress(&jpeg.Info, FALSE);
  while (jpeg.Info.next_scanline < jpeg.Info.image_height) {
    JSAMPROW row = Rows + std::int64_t{jpeg.Info.next_scanline} * Tile_Side;
    jpeg_write_scanlines(&jpeg.Info, &row, 1);
  }
  jpeg_finish_compress(&jpeg.Info);
  return Bound() - static_cast<std::int64_t>(jpeg.Destination.free_in_buffer);
}

std::vector<unsigned char> TTile_Coder::Jpeg_Tables() {
  if (!Jpeg) return {};
  TJpeg& jpeg = *Jpeg;
  std::vector<unsigned char> tables(1024);
  jpeg.Grown = &tables;
  jpeg.Destination.next_output_byte = tables.data();
  jpeg.Destination.free_in_buffer = tables.size();
  if (setjmp(jpeg.Failed) != 0) throw std::runtime_error("libjpeg could not write its tables");
  jpeg_write_tables(&jpeg.Info);
  tables.resize(tables.size() - jpeg.Destination.free_in_buffer);
  jpeg.Grown = nullptr;
  return tables;
}

/*
 * Codes a layer and its averaged coarser layers as tiles, as zlib streams or as JPEG. Both
 * functions build the pyramid and a tile order first; the workers then cut and code one tile at a
 * time into room taken from the ordered output and commit its size under the tile's index. Coders
 * and tile buffers belong to a worker index, so workers share none of them. Write comes last,
 * after the parallel run.
 */
#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "FloorJobs.h"
#include "FloorParts.h"

namespace floors {

namespace {

// libjpeg writing one abbreviated tile stream into a buffer of known room.
class TJpeg_Tiles {
public:
  TJpeg_Tiles(int Quality, bool Optimised) {
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_compress(&Info);
    Destination.init_destination = [](j_compress_ptr) {};
    // The room is above what a tile can take.
    Destination.empty_output_buffer = [](j_compress_ptr) -> boolean { std::abort(); };
    Destination.term_destination = [](j_compress_ptr) {};
    Info.dest = &Destination;
    Info.image_width = Info.image_height = Tile;
    Info.input_components = 1;
    Info.in_color_space = JCS_GRAYSCALE;
    // The defaults follow from the colour space set above and reset quality and optimize_coding,
    // so those two are set after them.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality, TRUE);
    Info.optimize_coding = Optimised ? TRUE : FALSE;
  }
  ~TJpeg_Tiles() { jpeg_destroy_compress(&Info); }

  std::size_t Code(const unsigned char* Rows, unsigned char* Out, std::size_t Room) {
    Destination.next_output_byte = Out;
    Destination.free_in_buffer = Room;
    // The quantisation table is the file's; the Huffman tables, made for
    // this tile when optimised, are written with it.
    jpeg_suppress_tables(&Info, TRUE);
    // FALSE leaves the tables marked as sent; TRUE would clear the marks and repeat the
    // quantisation table in each tile.
    jpeg_start_compress(&Info, FALSE);
    while (Info.next_scanline < Info.image_height) {
      JSAMPROW row = const_cast<JSAMPROW>(Rows + std::size_t(Info.next_scanline) * Tile);
      jpeg_write_scanlines(&Info, &row, 1);
    }
    jpeg_finish_compress(&Info);
    // Read after the finish, which still flushes the last bits: a Room of 5000 with 4200 left free
    // means 800 bytes.
    return Room - Destination.free_in_buffer;
  }

private:
  // Info keeps the addresses of the two members below, so an object must stay where it was built.
  jpeg_compress_struct Info{};
  jpeg_error_mgr Errors{};
  jpeg_destination_mgr Destination{};
};

}  // namespace

void Tiff_Deflate(const std::string& Layer, std::int32_t L, const std::vector<int>& Levels,
                  const std::string& Output) {
  const TRaster_Pyramid pyramid = Read_And_Average(Layer, L);
  const std::vector<TTile_Place> order = Tiff_Tile_Order(L);
  TOrdered_Output output(std::int64_t(order.size()));
  struct TWorker {
    std::vector<libdeflate_compressor*> Compressors;
    std::vector<unsigned char> Tile = std::vector<unsigned char>(Tile_Cells);
  };
  std::vector<TWorker> workers(static_cast<std::size_t>(Cores()));
  for (TWorker& worker : workers)
    for (const int level : Levels) worker.Compressors.push_back(libdeflate_alloc_compressor(level));
  Parallel(std::int64_t(order.size()), [&](std::int64_t i, int w) {
    TWorker& worker = workers[std::size_t(w)];
    const TTile_Place& place = order[std::size_t(i)];
    // The finest layer takes the first level, each coarser one the next, and the last serves the
    // rest: with Levels {6, 1}, layer L gets 6, L - 1 and below get 1. Levels must not be empty,
    // or size() - 1 wraps.
    libdeflate_compressor* compressor =
        worker.Compressors[std::min<std::size_t>(std::size_t(L - place.K), Levels.size() - 1)];
    Cut_Tile(pyramid, place, true, worker.Tile.data());
    // With this much room the compressor cannot run out, which it would report as a size of 0.
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor, Tile_Cells);
    unsigned char* room = output.Room(w, bound);
    output.Commit(
        w, i, libdeflate_zlib_compress(compressor, worker.Tile.data(), Tile_Cells, room, bound));
  });
  for (TWorker& worker : workers)
    for (libdeflate_compressor* compressor : worker.Compressors)
      libdeflate_free_compressor(compressor);
  output.Write(Output);
}

void Tiff_Jpeg(const std::string& Layer, std::int32_t L, int Quality, bool Optimised,
               const std::string& Output) {
  const TRaster_Pyramid pyramid = Read_And_Average(Layer, L);
  const std::vector<TTile_Place> order = Tiff_Tile_Order(L);
  TOrdered_Output output(std::int64_t(order.size()));
  struct TWorker {
    std::unique_ptr<TJpeg_Tiles> Coder;
    std::vector<unsigned char> Tile = std::vector<unsigned char>(Tile_Cells);
  };
  std::vector<TWorker> workers(static_cast<std::size_t>(Cores()));
  // Fixed for all tiles, whatever the quality; a tile that outgrew it would end the program in
  // empty_output_buffer.
  constexpr std::size_t Room = std::size_t{Tile_Cells} * 7 + 4096;
  Parallel(std::int64_t(order.size()), [&](std::int64_t i, int w) {
    TWorker& worker = workers[std::size_t(w)];
    if (!worker.Coder) worker.Coder = std::make_unique<TJpeg_Tiles>(Quality, Optimised);
    Cut_Tile(pyramid, order[std::size_t(i)], false, worker.Tile.data());
    unsigned char* room = output.Room(w, Room);
    output.Commit(w, i, worker.Coder->Code(worker.Tile.data(), room, Room));
  });
  output.Write(Output);
}

}  // namespace floors

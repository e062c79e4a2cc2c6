/*
 * Writes a layer and its averaged coarser layers as PNG tiles, in one subfolder per layer. The
 * calling thread makes the subfolders and lists the tiles; the workers then encode each tile
 * straight from the pyramid's memory and create its file relative to the open subfolder. A
 * worker's zlib stream and buffers are reused, so an encoded tile must be written out before the
 * same worker encodes the next.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "FloorJobs.h"
#include "FloorParts.h"

namespace floors {

namespace {

// Deep Zoom layers up to this one are one tile each.
constexpr std::int32_t One_Tile_Layer = 8;

void Put_32(unsigned char* At, std::uint32_t Value) {
  for (int b = 0; b < 4; ++b) At[b] = static_cast<unsigned char>(Value >> (24 - 8 * b));
}

// A chunk of Length bytes of data already at Chunk + 8: its length, type and CRC.
std::size_t Seal(unsigned char* Chunk, const char* Type, std::size_t Length) {
  Put_32(Chunk, static_cast<std::uint32_t>(Length));
  std::memcpy(Chunk + 4, Type, 4);
  // The CRC covers type and data but not the length, so the type has to be in place first. The 12
  // bytes around the data are length, type and CRC: an IHDR of 13 takes 25.
  Put_32(Chunk + 8 + Length, static_cast<std::uint32_t>(crc32(0, Chunk + 4, uInt(Length + 4))));
  return Length + 12;
}

struct TWorker {
  // zlib's state points back at this stream, so a worker must not move; hence the deleted copies
  // and the unique_ptr in Tiles_Png.
  z_stream Z{};
  std::vector<unsigned char> Filtered;
  std::vector<unsigned char> File;
  TWorker() {
    if (deflateInit2(&Z, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) throw std::bad_alloc();
    Filtered.resize(std::size_t(Tile + 1) * Tile);
    // The 64 covers all but the compressed data: signature 8, IHDR 25, IDAT's frame 12 and IEND 12
    // make 57.
    File.resize(64 + deflateBound(&Z, uLong(Filtered.size())));
  }
  ~TWorker() { deflateEnd(&Z); }
  TWorker(const TWorker&) = delete;
  TWorker& operator=(const TWorker&) = delete;

  // The PNG of a tile of Side rows of Side cells (Stride apart) into File.
  std::size_t Encode(const unsigned char* Rows, std::int64_t Stride, std::int32_t Side) {
    for (std::int32_t y = 0; y < Side; ++y) {
      const unsigned char* row = Rows + y * Stride;
      unsigned char* out = Filtered.data() + std::size_t(y) * (Side + 1);
      out[0] = 2;  // up
      // Above the first row PNG counts zeros, so the differences are the cells themselves. Further
      // down they wrap modulo 256: 3 below 5 gives 254.
      if (y == 0)
        std::memcpy(out + 1, row, std::size_t(Side));
      else
        for (std::int32_t x = 0; x < Side; ++x)
          out[1 + x] = static_cast<unsigned char>(row[x] - row[x - Stride]);
    }
    static constexpr std::array<unsigned char, 8> Signature = {0x89, 'P',  'N',  'G',
                                                               '\r', '\n', 0x1A, '\n'};
    unsigned char* at = File.data();
    std::memcpy(at, Signature.data(), 8);
    at += 8;
    Put_32(at + 8, std::uint32_t(Side));
    Put_32(at + 12, std::uint32_t(Side));
    at[16] = 8;
    at[17] = at[18] = at[19] = at[20] = 0;
    at += Seal(at, "IHDR", 13);
    // Keeps the stream's memory and settings but zeroes total_out, which becomes the IDAT length
    // below.
    deflateReset(&Z);
    Z.next_in = Filtered.data();
    Z.avail_in = uInt(std::size_t(Side) * (Side + 1));
    Z.next_out = at + 8;
    // The 16 held back are IDAT's CRC and the whole IEND chunk.
    Z.avail_out = uInt(File.size() - std::size_t(at + 8 - File.data()) - 16);
    if (deflate(&Z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    at += Seal(at, "IDAT", Z.total_out);
    at += Seal(at, "IEND", 0);
    return std::size_t(at - File.data());
  }
};

}  // namespace

void Tiles_Png(const std::string& Layer, std::int32_t L, const std::string& Folder) {
  const TRaster_Pyramid pyramid = Read_And_Average(Layer, L);
  if (mkdir(Folder.c_str(), 0755) != 0)
    throw std::system_error(errno, std::generic_category(), Folder);
  std::vector<int> folders;
  std::vector<TTile_Place> tiles;
  for (std::int32_t k = 0; k <= L; ++k) {
    const std::string name = Folder + "/" + std::to_string(k);
    mkdir(name.c_str(), 0755);
    folders.push_back(open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Layer 10 is 4 tiles across, 16 in all. This count fits the layer's side only while Tile is 1
    // << One_Tile_Layer.
    const std::int32_t across = k <= One_Tile_Layer ? 1 : std::int32_t{1} << (k - One_Tile_Layer);
    for (std::int32_t r = 0; r < across; ++r)
      for (std::int32_t c = 0; c < across; ++c) tiles.push_back({k, c, r});
  }
  std::vector<std::unique_ptr<TWorker>> workers(static_cast<std::size_t>(Cores()));
  Parallel(std::int64_t(tiles.size()), [&](std::int64_t i, int w) {
    std::unique_ptr<TWorker>& worker = workers[std::size_t(w)];
    if (!worker) worker = std::make_unique<TWorker>();
    const TTile_Place& tile = tiles[std::size_t(i)];
    const std::int64_t side = std::int64_t{1} << tile.K;
    const std::int32_t tile_side = std::int32_t(std::min<std::int64_t>(side, Tile));
    // Rows of a tile lie a whole layer's side apart. With a Tile of 256, column 2, row 1 of layer
    // 10 starts at 256 * 1024 + 512 = 262656.
    const unsigned char* rows = pyramid.Layers[std::size_t(tile.K)] +
                                std::int64_t{tile.Row} * Tile * side +
                                std::int64_t{tile.Column} * Tile;
    const std::size_t bytes = worker->Encode(rows, side, tile_side);
    const std::string name = std::to_string(tile.Column) + "_" + std::to_string(tile.Row) + ".png";
    const int fd = openat(folders[std::size_t(tile.K)], name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A short write counts as a failure too, and O_EXCL makes an existing file one.
    if (fd < 0 || write(fd, worker->File.data(), bytes) != ssize_t(bytes) || close(fd) != 0)
      throw std::system_error(errno, std::generic_category(), name);
  });
  // The workers' openat calls need these descriptors, so they stay open until the run is over.
  for (const int fd : folders) close(fd);
}

}  // namespace floors

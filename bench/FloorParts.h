#pragma once
// What the compression floors share: every core the process may run on, a
// whole file read into fresh huge-page memory on all of them, a layer
// averaged down in raster order, the 256 x 256 tiles cut from it, and bytes
// written to a new file. Nothing of Orvane's passes or file layer: a floor
// is the least a program doing the same job must do.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace floors {

// The cores this process may run on (its affinity), at least 1.
int Cores();

// Runs Work(i, worker) for i in 0 .. Count - 1 on Cores() threads (worker
// 0 .. Cores() - 1), each taking the next i when free.
void Parallel(std::int64_t Count, const std::function<void(std::int64_t, int)>& Work);

// Fresh memory aligned to 2 MiB and marked for huge pages, not yet touched.
struct TFree {
  void operator()(unsigned char* Block) const;
};
using TBlock = std::unique_ptr<unsigned char[], TFree>;
TBlock Fresh(std::size_t Bytes);

// A whole file, read by slices on every core (each slice faulted in by the
// core that reads it). Size is set to the file's size.
TBlock Read_File(const std::string& Name, std::size_t& Size);

// Writes the pieces, in order, to a new file Name (an old one is removed
// first): one ordered write of everything.
struct TPiece {
  const void* Bytes;
  std::size_t Count;
};
void Write_File(const std::string& Name, const std::vector<TPiece>& Pieces);

// A layer and every coarser one in raster order, each cell of a coarser
// layer the rounded mean of its four, averaged on every core. Layers[k] is
// layer k (side 2^k); the finest is the one read.
struct TRaster_Pyramid {
  std::vector<unsigned char*> Layers;
  std::vector<TBlock> Held;
};
TRaster_Pyramid Average_Down(TBlock Finest, std::int32_t L);
// The layer file Layer, which must hold layer L, read and averaged down.
TRaster_Pyramid Read_And_Average(const std::string& Layer, std::int32_t L);

constexpr std::int32_t Tile = 256;
constexpr std::int32_t Tile_Cells = Tile * Tile;

// The tiles of layers L down to 0 in the order a cloud-optimised TIFF holds
// them: the coarsest layer first, each row by row.
struct TTile_Place {
  std::int32_t K;
  std::int32_t Column;
  std::int32_t Row;
};
std::vector<TTile_Place> Tiff_Tile_Order(std::int32_t L);

// Tile Place's 256 x 256 cells in rows into Out; a layer under one tile is
// padded with its last column and row, as a TIFF tile must be whole.
// Differenced: each cell less its left neighbour (TIFF's predictor).
void Cut_Tile(const TRaster_Pyramid& Pyramid, const TTile_Place& Place, bool Differenced,
              unsigned char* Out);

// Output bytes made on the workers, each worker's in blocks of its own,
// then written in the order of the pieces' numbers.
class TOrdered_Output {
public:
  explicit TOrdered_Output(std::int64_t Count);
  // Room on Worker's blocks for piece Index of at most Bound bytes; then
  // Commit with the length used, on the same worker.
  unsigned char* Room(int Worker, std::size_t Bound);
  void Commit(int Worker, std::int64_t Index, std::size_t Used);
  std::size_t Total() const;
  void Write(const std::string& Name) const;

private:
  struct TStore {
    std::vector<TBlock> Blocks;
    std::size_t Used = 0;  // of the last block
    std::size_t Size = 0;  // of the last block
  };
  std::vector<TPiece> Pieces;
  std::vector<TStore> Stores;
};

}  // namespace floors

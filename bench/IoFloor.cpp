/*
 * Performs just the memory and file work of a conversion or a load, without computing any cell.
 * The caller's TFloor_Buffers owns the blocks and frees them when it is destroyed.
 */
#include "IoFloor.h"

#include <cstring>

#include "FileLayer.h"
#include "Heap.h"
#include "SaveFile.h"

TFloor_Buffers::~TFloor_Buffers() {
  for (TCell* block : Blocks) Free_Mem(block);
}

TCell* TFloor_Buffers::Hold(TCell* Block) {
  Blocks.push_back(Block);
  return Block;
}

void Conversion_Floor(const std::string& Layer_File, std::int32_t L, const std::string& Output_File,
                      TFloor_Buffers& Held) {
  const TLayer_Geometry g = Layer_Geometry(L);
  TCell* layer = Held.Hold(Get_Zeroed_Mem(g.Cells));
  TRead_File input(Layer_File);
  // Reads the file's whole size, so the file must not exceed the g.Cells of layer L.
  input.Read(layer, input.Size());
  input.Close();
  TCell* pyramid = Held.Hold(Get_Zeroed_Mem(g.Pyramid_Cells));
  // Writes each byte once, so the floor includes the cost of filling the pyramid.
  std::memset(pyramid, 0, static_cast<std::size_t>(g.Pyramid_Cells));
  TSave_File output(Output_File);
  output.Write(pyramid, g.Pyramid_Cells);
  output.Commit();
}

void Loading_Floor(const std::string& Pyramid_File, TFloor_Buffers& Held) {
  TRead_File input(Pyramid_File);
  const std::int64_t size = input.Size();
  input.Read(Held.Hold(Get_Zeroed_Mem(size)), size);
  input.Close();
}

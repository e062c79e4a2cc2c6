#pragma once
// What a conversion or a load cannot avoid, done with the same heap and file
// layer as the commands: the file read in one read() into a fresh buffer, and
// for a conversion a fresh buffer of the pyramid's size written in one write()
// to a new file, saved the same way. The pyramid's buffer is filled once before
// its write, as a conversion must fill it: writing pages never touched makes
// the kernel map them one by one inside the write, which here costs more than
// touching them first and would flatter every ratio to this floor.

#include <cstdint>
#include <string>
#include <vector>

#include "DefinePyramidUnit.h"

// The floor's buffers, released when it goes, so that timing can leave the
// release out as it leaves out the commands' Free_Pyramid.
class TFloor_Buffers {
public:
  TFloor_Buffers() = default;
  ~TFloor_Buffers();
  TFloor_Buffers(const TFloor_Buffers&) = delete;
  TFloor_Buffers& operator=(const TFloor_Buffers&) = delete;
  TCell* Hold(TCell* Block);

private:
  std::vector<TCell*> Blocks;
};

void Conversion_Floor(const std::string& Layer_File, std::int32_t L, const std::string& Output_File,
                      TFloor_Buffers& Held);
void Loading_Floor(const std::string& Pyramid_File, TFloor_Buffers& Held);

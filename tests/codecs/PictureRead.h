#pragma once
// A picture read through Read_Gray_Picture into cells of the tests' own.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "PictureReaders.h"

// What a reading gave: the size it was told and the cells it wrote.
struct TRead {
  std::int64_t Width = -1, Height = -1;
  std::vector<TCell> Cells;
};

inline TRead Read(const std::filesystem::path& File, TCell Background = 0) {
  TRead read;
  Read_Gray_Picture(File.string(), {.Background = Background,
                                    .Sized =
                                        [&](std::int64_t Width, std::int64_t Height) {
                                          read.Width = Width;
                                          read.Height = Height;
                                          // Cells never written stay apart from any picture's.
                                          read.Cells.assign(std::size_t(Width * Height), 0x5A);
                                          return read.Cells.data();
                                        },
                                    .Progress = {}});
  return read;
}

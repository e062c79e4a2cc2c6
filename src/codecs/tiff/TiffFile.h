#pragma once
// libtiff opened in one place: a picture's open file read, or a file in
// memory written. libtiff's first error message for the file is kept for the
// failure that is raised; its warnings are dropped, and nothing is printed.

#include <tiffio.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// libtiff's file in memory: a growing block.
struct TTiff_Memory {
  std::vector<unsigned char>* Bytes = nullptr;
  std::uint64_t At = 0;
};

// libtiff's file read through a descriptor at a place of its own (pread), so
// that several can read one file at once.
struct TTiff_Reading {
  int Fd = -1;
  std::uint64_t At = 0;
};

// A tag's value in the current directory, or libtiff's default for it.
template <typename T>
T Tiff_Field(TIFF* Tiff, ttag_t Tag) {
  T value{};
  TIFFGetFieldDefaulted(Tiff, Tag, &value);
  return value;
}

class TTiff_File {
public:
  // File, read from its start; libtiff is given a copy of its descriptor.
  // Raises the file layer's EInOutError when there is none to give.
  explicit TTiff_File(std::FILE* File);
  // Bytes, a little-endian file written from its start: a BigTIFF when Big.
  TTiff_File(std::vector<unsigned char>& Bytes, bool Big);
  // The regular file open as Fd (which stays open), read from its start at
  // a place of its own, as one of several readers of it on the workers.
  explicit TTiff_File(int Fd);
  ~TTiff_File();
  TTiff_File(const TTiff_File&) = delete;
  TTiff_File& operator=(const TTiff_File&) = delete;

  // Null when libtiff could not open the file.
  TIFF* Tiff() const { return Handle; }
  // libtiff's first error message, or empty.
  const std::string& Reason() const { return First_Error; }
  // Raises EPicture_Unreadable with that message ("damaged" without one).
  [[noreturn]] void Raise_Unreadable() const;

private:
  std::string First_Error;
  TTiff_Memory Memory;
  TTiff_Reading Reading;
  TIFF* Handle = nullptr;
};

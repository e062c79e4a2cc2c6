#include "PyramidSource.h"

#include <cpl_error.h>

#include <utility>

bool File_Size(VSILFILE* File, std::uint64_t& Size) {
  // Over /vsicurl/ the size is the one the open learnt: no request is made.
  if (VSIFSeekL(File, 0, SEEK_END) != 0) return false;
  Size = VSIFTellL(File);
  return true;
}

TPyramid_Source::TPyramid_Source(VSILFILE* File, std::string Name, std::uint64_t Size)
    : File(File), Name(std::move(Name)), Size(Size) {}

TPyramid_Source::~TPyramid_Source() { VSIFCloseL(File); }

bool TPyramid_Source::Unchanged() {
  std::uint64_t now = 0;
  if (!File_Size(File, now)) {
    CPLError(CE_Failure, CPLE_FileIO, "%s: the size of the pyramid file cannot be read",
             Name.c_str());
    return false;
  }
  if (now == Size) return true;
  CPLError(CE_Failure, CPLE_FileIO,
           "%s: the pyramid file changed size since it was opened (%llu bytes then, %llu now): "
           "open it again",
           Name.c_str(), static_cast<unsigned long long>(Size),
           static_cast<unsigned long long>(now));
  return false;
}

bool TPyramid_Source::Read(std::uint64_t Offset, std::size_t Count, void* Buffer) {
  if (VSIFSeekL(File, Offset, SEEK_SET) == 0 && VSIFReadL(Buffer, 1, Count, File) == Count)
    return true;
  // A file cut short since its size was checked says so.
  if (Unchanged())
    CPLError(CE_Failure, CPLE_FileIO,
             "%s: %zu bytes at byte %llu of the pyramid file cannot be read", Name.c_str(), Count,
             static_cast<unsigned long long>(Offset));
  return false;
}

/*
 * Keeps a pyramid file open and reads runs of bytes from it, through the handle taken over or
 * through further handles on the same file for several threads at once. The handles stand in one
 * list: Readers sizes it, Read_Quietly opens an entry on its first use, and Close_Readers cuts it
 * back to the first. So Readers has to come before a read by any reader above 0.
 */
#include "PyramidSource.h"

#include <cpl_error.h>

#include <utility>

#include "FileNames.h"

bool File_Size(VSILFILE* File, std::uint64_t& Size) {
  // Over /vsicurl/ the size is the one the open learnt: no request is made.
  if (VSIFSeekL(File, 0, SEEK_END) != 0) return false;
  Size = VSIFTellL(File);
  return true;
}

TPyramid_Source::TPyramid_Source(VSILFILE* File, std::string Name, std::uint64_t Size)
    : Files{File}, Name(std::move(Name)), Size(Size) {}

TPyramid_Source::~TPyramid_Source() {
  for (VSILFILE* file : Files)
    if (file != nullptr) VSIFCloseL(file);
}

// Moves the first handle to the file's end, so it must not run while a thread reads through reader
// 0. Later reads don't mind, as each seeks first.
bool TPyramid_Source::Unchanged() {
  std::uint64_t now = 0;
  if (!File_Size(Files[0], now)) {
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
  if (Read_Quietly(0, Offset, Count, Buffer)) return true;
  Report_Failed_Read(Offset, Count);
  return false;
}

int TPyramid_Source::Readers(int Wanted) {
  if (Wanted <= 1) return 1;
  if (Files.size() == 1) {
    // The file the first handle holds, whatever now has its name (a
    // pyramid renamed over it, say): opened again through the descriptor's
    // own link.
    void* descriptor = VSIFGetNativeFileDescriptorL(Files[0]);
    if (descriptor == nullptr || !VSIIsLocal(Name.c_str())) return 1;
    Again = Descriptor_Path(static_cast<int>(reinterpret_cast<std::uintptr_t>(descriptor)));
  }
  if (Again.empty()) return 1;
  // Grown here, before the threads start: a resize during reads would move the entries that
  // Read_Quietly holds by reference.
  if (Files.size() < std::size_t(Wanted)) Files.resize(std::size_t(Wanted), nullptr);
  return Wanted;
}

void TPyramid_Source::Close_Readers() {
  for (std::size_t i = 1; i < Files.size(); ++i)
    if (Files[i] != nullptr) VSIFCloseL(Files[i]);
  Files.resize(1);
}

bool TPyramid_Source::Read_Quietly(int Reader, std::uint64_t Offset, std::size_t Count,
                                   void* Buffer) {
  // A reference, so that a handle opened here stays in the list for the reader's next blocks.
  VSILFILE*& file = Files[static_cast<std::size_t>(Reader)];
  if (file == nullptr) file = VSIFOpenL(Again.c_str(), "rb");
  // Fewer bytes than asked for count as a failure too.
  return file != nullptr && VSIFSeekL(file, Offset, SEEK_SET) == 0 &&
         VSIFReadL(Buffer, 1, Count, file) == Count;
}

// When Unchanged returns false it has reported the reason itself, so the caller gets one error,
// not two.
void TPyramid_Source::Report_Failed_Read(std::uint64_t Offset, std::size_t Count) {
  // A file cut short since its size was checked says so.
  if (Unchanged())
    CPLError(CE_Failure, CPLE_FileIO,
             "%s: %zu bytes at byte %llu of the pyramid file cannot be read", Name.c_str(), Count,
             static_cast<unsigned long long>(Offset));
}

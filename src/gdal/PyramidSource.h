#pragma once
// A pyramid file opened through GDAL's virtual file layer, shared by the
// dataset of its finest layer and those of its overviews. Its readers check
// that the file still has the size it was opened with, once for each request
// of theirs: a file cut or rewritten meanwhile gives one error, not cells of
// another layout.

#include <cpl_vsi.h>

#include <cstdint>
#include <string>
#include <vector>

class TPyramid_Source {
public:
  // Takes over File, opened on Name and found to hold Size bytes.
  TPyramid_Source(VSILFILE* File, std::string Name, std::uint64_t Size);
  ~TPyramid_Source();
  TPyramid_Source(const TPyramid_Source&) = delete;
  TPyramid_Source& operator=(const TPyramid_Source&) = delete;

  // Whether the file still has its size; when not, the reason is reported
  // through CPLError.
  bool Unchanged();
  // Reads Count bytes from Offset on into Buffer in one request; false, with
  // the reason reported through CPLError, when that cannot be done.
  bool Read(std::uint64_t Offset, std::size_t Count, void* Buffer);

  // How many readers, up to Wanted, may read at once, each through a handle
  // of its own (reader 0 is the one of Read): one where the file is not
  // local (a URL: a second handle would be a second connection and cache).
  // A reader's handle is opened on its first read and kept until
  // Close_Readers, so that an open dataset holds one descriptor between reads.
  int Readers(int Wanted);
  void Close_Readers();
  // Read's request through reader Reader (below Readers' count), which no
  // other thread uses meanwhile; reports nothing, so any thread may ask.
  bool Read_Quietly(int Reader, std::uint64_t Offset, std::size_t Count, void* Buffer);
  // Reports through CPLError why Count bytes at Offset could not be read.
  void Report_Failed_Read(std::uint64_t Offset, std::size_t Count);

private:
  std::vector<VSILFILE*> Files;  // the readers' handles, the one taken over first
  std::string Again;             // a name for the file the first handle holds, or empty
  const std::string Name;
  const std::uint64_t Size;
};

// The size of the file File, which is left at its end; false where it cannot be told.
bool File_Size(VSILFILE* File, std::uint64_t& Size);

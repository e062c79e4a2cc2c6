#pragma once
// A picture being written to a file: its bytes are gathered into large
// writes, and the file is replaced only once Commit has written all of them.
// Destroyed before that, it leaves the old file as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "PictureSink.h"
#include "SaveFile.h"

class TPicture_File final : public TPicture_Sink {
public:
  explicit TPicture_File(const std::string& Name);

  void Write(const void* Bytes, std::int64_t Count) override;
  void Commit();

private:
  void Flush();

  TSave_File File;
  std::vector<char> Buffer;
};

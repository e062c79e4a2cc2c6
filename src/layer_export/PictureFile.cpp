#include "PictureFile.h"

#include <cstring>

namespace {

// Large enough that the calls cost nothing beside the bytes they move. A
// piece of a quarter of that or more (a band of a large layer) goes straight
// to the file: copying it first would cost more than the call saved.
constexpr std::size_t Buffer_Size = std::size_t{1} << 20;
constexpr std::size_t Direct_Size = Buffer_Size / 4;

}  // namespace

TPicture_File::TPicture_File(const std::string& Name) : File(Name) { Buffer.reserve(Buffer_Size); }

void TPicture_File::Write(const void* Bytes, std::int64_t Count) {
  const auto count = static_cast<std::size_t>(Count);
  if (count >= Direct_Size || Buffer.size() + count > Buffer_Size) Flush();
  if (count >= Direct_Size) return File.Write(Bytes, Count);
  const auto* bytes = static_cast<const char*>(Bytes);
  Buffer.insert(Buffer.end(), bytes, bytes + count);
}

void TPicture_File::Commit() {
  Flush();
  File.Commit();
}

void TPicture_File::Flush() {
  if (!Buffer.empty()) File.Write(Buffer.data(), static_cast<std::int64_t>(Buffer.size()));
  Buffer.clear();
}

// A picture file gathers small pieces and passes large ones straight on: the
// bytes arrive in order, and only once committed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PictureFile.h"

namespace {

TEST(Picture_File, PiecesOfEverySizeArriveInOrderOnlyOnCommit) {
  const std::string name = testing::TempDir() + "orvane-picture-file.pgm";
  std::ofstream(name) << "old";
  std::string expected;
  {
    TPicture_File file(name);
    // Small pieces, a quarter of the buffer, more than the buffer, and small
    // ones again, each of its own byte.
    const std::size_t sizes[] = {15, 4096, 1 << 18, 3, (1 << 20) + 5, 1 << 19, 7, (1 << 20) - 9, 1};
    char fill = 'a';
    for (const std::size_t size : sizes) {
      const std::string piece(size, fill++);
      file.Write(piece.data(), static_cast<std::int64_t>(piece.size()));
      expected += piece;
    }
    std::ifstream before(name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");
    file.Commit();
  }
  std::ifstream after(name, std::ios::binary);
  const std::string written(std::istreambuf_iterator<char>(after), {});
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  std::filesystem::remove(name);
}

}  // namespace

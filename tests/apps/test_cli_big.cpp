// The largest layer through the whole road: a ".32K" layer file converted,
// exported as a pyramidal TIFF and imported back to the same bytes. Run on
// its own (it holds 1.5 GB of pyramid and writes 4 GB to the disk).
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"

namespace {

constexpr std::int64_t Side = 32768;

// Shading in steps, which deflate takes at about its usual rate.
void Write_Layer(const std::string& File) {
  std::ofstream out(File, std::ios::binary);
  std::vector<char> row(Side);
  for (std::int64_t y = 0; y < Side; ++y) {
    for (std::int64_t x = 0; x < Side; ++x)
      row[std::size_t(x)] = char((x * 3 + y * 5) / 64 + ((x >> 9) ^ (y >> 7)));
    out.write(row.data(), Side);
  }
}

bool Same_Bytes(const std::string& A, const std::string& B) {
  std::ifstream a(A, std::ios::binary), b(B, std::ios::binary);
  std::vector<char> x(1 << 20), y(1 << 20);
  while (a && b) {
    a.read(x.data(), std::streamsize(x.size()));
    b.read(y.data(), std::streamsize(y.size()));
    if (a.gcount() != b.gcount() || !std::equal(x.begin(), x.begin() + a.gcount(), y.begin()))
      return false;
  }
  return a.eof() && b.eof();
}

// The room the run needs, or why it cannot run.
std::string Missing_Room(const std::string& Folder) {
  struct statvfs disk {};
  if (statvfs(Folder.c_str(), &disk) == 0 &&
      std::uint64_t(disk.f_bavail) * disk.f_frsize < (std::uint64_t{5} << 30))
    return "less than 5 GiB free in " + Folder;
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::uint64_t kib = 0;
  while (meminfo >> key >> kib)
    if (key == "MemAvailable:")
      return kib < (std::uint64_t{3} << 20) ? "less than 3 GiB of memory available" : "";
  return "";
}

class Cli_Big : public Cli {};

TEST_F(Cli_Big, A32KLayerComesBackThroughTiffExportAndImport) {
  if (const std::string why = Missing_Room(Folder); !why.empty()) GTEST_SKIP() << why;
  Write_Layer(Path("big.32K"));
  ASSERT_EQ(Run({"convert", Path("big.32K")}).Status, 0);
  const Cli_Result exported = Run({"export", Path("big.PYR"), "15", Path("big.tif")});
  ASSERT_EQ(exported.Status, 0) << exported.Err;
  std::filesystem::remove(Path("big.PYR"));
  const Cli_Result imported = Run({"import", Path("big.tif"), Path("back.32K")});
  ASSERT_EQ(imported.Status, 0) << imported.Err;
  EXPECT_TRUE(Same_Bytes(Path("big.32K"), Path("back.32K")));
}

}  // namespace

/*
 * Supplies benchmarks with layer files of repeatable noise and tells them beforehand whether a
 * conversion has room to run. The files live in one temporary folder shared by the whole process.
 * Synthetic_Layer_File creates each on first request and returns the remembered name afterwards.
 */
#include "BenchFiles.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PseudoRandom.h"
#include "TempFolder.h"

namespace {

void Fill_Pseudo_Random(std::vector<char>& bytes, std::uint64_t seed) {
  TPseudo_Random random(seed);
  // Fills whole words of 8 bytes, lowest byte first; up to 7 bytes left at the end keep their
  // value, so 20 bytes get 16 filled.
  for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    const std::uint64_t word = random.Next();
    for (int b = 0; b < 8; ++b) bytes[i + b] = static_cast<char>(word >> (8 * b));
  }
}

std::int64_t Available_Memory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key, unit;
  std::int64_t kib = 0;
  while (meminfo >> key >> kib) {
    // The figure is in KiB, hence the factor of 1024.
    if (key == "MemAvailable:") return kib * 1024;
    // Skips the rest of the line, so that the next read starts at a key and not at the unit.
    std::getline(meminfo, unit);
  }
  return 0;
}

std::int64_t Available_Disk(const std::string& folder) {
  struct statvfs fs {};
  // A folder that cannot be queried counts as having no room, which makes the caller skip the run.
  if (statvfs(folder.c_str(), &fs) != 0) return 0;
  return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

}  // namespace

const std::string& Bench_Folder() {
  // Static, so the folder lasts until the program exits and the returned reference stays valid.
  static const TTemp_Folder folder("orvane-bench");
  static const std::string path = folder.Path.string() + "/";
  return path;
}

const std::string& Synthetic_Layer_File(std::int32_t L) {
  static std::map<std::int32_t, std::string> files;
  if (const auto it = files.find(L); it != files.end()) return it->second;
  const std::string name = Bench_Folder() + "synthetic" + std::string(Layer_Extensions[L]);
  std::vector<char> bytes(static_cast<std::size_t>(Layer_Geometry(L).Cells));
  // The seed depends only on L: a layer has the same cells in each run, and different layers start
  // from different seeds.
  Fill_Pseudo_Random(bytes, 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(L));
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // its name is handed out.
  std::ofstream(name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // References into a std::map survive later insertions, so names returned earlier stay valid.
  return files.emplace(L, name).first->second;
}

std::string Missing_Room_For(std::int32_t L) {
  const TLayer_Geometry g = Layer_Geometry(L);
  // Both buffers of the conversion, with some room for everything else.
  const std::int64_t memory = std::int64_t{g.Cells} + g.Pyramid_Cells + (std::int64_t{512} << 20);
  // The layer file, the pyramid file and the floor's file of the same size.
  const std::int64_t disk =
      std::int64_t{g.Cells} + 2 * std::int64_t{g.Pyramid_Cells} + (std::int64_t{512} << 20);
  if (Available_Memory() < memory)
    return "skipped: needs " + std::to_string(memory >> 20) + " MiB of free memory, " +
           std::to_string(Available_Memory() >> 20) + " MiB available";
  if (Available_Disk(Bench_Folder()) < disk)
    return "skipped: needs " + std::to_string(disk >> 20) + " MiB of free disk in " +
           Bench_Folder() + ", " + std::to_string(Available_Disk(Bench_Folder()) >> 20) +
           " MiB available";
  return {};
}

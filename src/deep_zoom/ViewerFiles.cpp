#include "ViewerFiles.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "FileLayer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Viewer_Script = "openseadragon.min.js";

fs::path Viewer_Files() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path at = program.parent_path();
  for (const fs::path& candidate : {at / Viewer_Folder, at / "../share/orvane" / Viewer_Folder})
    if (fs::is_regular_file(candidate / Viewer_Script, error)) return candidate.lexically_normal();
  throw std::runtime_error("OpenSeadragon not found in " + (at / Viewer_Folder).string() + " or " +
                           (at / "../share/orvane" / Viewer_Folder).lexically_normal().string());
}

// One file's bytes, through the file layer, whose errors name the file and
// keep the system's reason.
std::string Read_Whole(const fs::path& File) {
  TRead_File file(File.string());
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  file.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  file.Close();
  return bytes;
}

}  // namespace

void Copy_Viewer(const TSave_Folder& Folder) {
  const fs::path from = Viewer_Files();
  const std::string name = Viewer_Folder;
  Folder.Make_Folder(name);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const std::string to = name + "/" + fs::relative(entry.path(), from).string();
    if (entry.is_directory()) {
      Folder.Make_Folder(to);
    } else {
      const std::string bytes = Read_Whole(entry.path());
      Folder.Write_File(to, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
  }
}

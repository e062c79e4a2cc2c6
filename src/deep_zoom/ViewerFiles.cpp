#include "ViewerFiles.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "FileLayer.h"

namespace {

namespace fs = std::filesystem;

// Where Name is: beside the program, else in the data folder above it.
fs::path Shared_Files(const std::string& Name) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path at = program.parent_path();
  for (const fs::path& candidate : {at / Name, at / "../share/orvane" / Name})
    if (fs::exists(candidate, error)) return candidate.lexically_normal();
  throw std::runtime_error(Name + " not found in " + at.string() + " or " +
                           (at / "../share/orvane").lexically_normal().string());
}

}  // namespace

void Copy_Shared_Files(const TSave_Folder& Folder, const std::string& Name) {
  const fs::path from = Shared_Files(Name);
  if (!fs::is_directory(from)) {
    const std::string bytes = Read_Whole_File(from.string());
    Folder.Write_File(Name, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return;
  }
  Folder.Make_Folder(Name);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
    const std::string to = Name + "/" + fs::relative(entry.path(), from).string();
    if (entry.is_directory()) {
      Folder.Make_Folder(to);
    } else {
      const std::string bytes = Read_Whole_File(entry.path().string());
      Folder.Write_File(to, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
  }
}

void Copy_Viewer(const TSave_Folder& Folder) { Copy_Shared_Files(Folder, Viewer_Folder); }

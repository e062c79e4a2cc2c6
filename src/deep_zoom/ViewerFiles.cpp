/*
 * Finds files that come with the program and puts them beside a page. The constructor lists a
 * folder once, sorted by relative name; both ways of copying walk that list and read each file's
 * bytes only then. Copy_Into fills a new folder, Bring_Up_To_Date one already there.
 */
#include "ViewerFiles.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "FileLayer.h"
#include "FilesBeneath.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

fs::path Shared_Files(const std::string& Name) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  // A program in /usr/bin gives /usr/share/orvane: the ".." is taken out of the text without
  // asking the disk.
  const fs::path at = program.parent_path(), data = (at / "../share/orvane").lexically_normal();
  for (const fs::path& candidate : {at / Name, data / Name})
    if (fs::exists(candidate, error)) return candidate.lexically_normal();
  throw std::runtime_error(Name + " not found in " + at.string() + " or " + data.string());
}

TViewer_Files::TViewer_Files(const std::string& Name)
    : Folder_Name(Name), From(Shared_Files(Name)) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(From))
    Listed.push_back({fs::relative(entry.path(), From).string(), entry.is_directory()});
  // A folder's name comes before the names of what it holds.
  std::sort(Listed.begin(), Listed.end(),
            [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
}

void TViewer_Files::Copy_Into(const TSave_Folder& Folder, const std::string& Name) const {
  // Listed leaves out the folder itself, so it is made here before its entries.
  Folder.Make_Folder(Name);
  for (const TEntry& entry : Listed) {
    const std::string to = Name + "/" + entry.Name;
    if (entry.Folder) {
      Folder.Make_Folder(to);
    } else {
      const std::string bytes = Read_Whole_File((From / entry.Name).string());
      Folder.Write_File(to, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
  }
}

void TViewer_Files::Bring_Up_To_Date(const TSave_Folder& Folder, const fs::path& Shown) const {
  for (const TEntry& entry : Listed) {
    const std::string to = Folder_Name + "/" + entry.Name;
    // Read outside Naming_File, so that a failure to read the source is not reported under the
    // destination's name.
    const std::string bytes = entry.Folder ? "" : Read_Whole_File((From / entry.Name).string());
    Naming_File((Shown / entry.Name).string(), [&] {
      if (entry.Folder)
        Make_Folder_Beneath(Folder.Folder(), to);
      else
        Save_File_Beneath(Folder.Folder(), to, bytes);
    });
  }
}

/*
 * Hands the page's bytes, its two shared folders and the check of its name to
 * Save_With_Shared_Folders, which orders the checks, writes and commit.
 */
#include "PyramidPage.h"

#include "FileLayer.h"
#include "OwnOutputs.h"
#include "SharedFolderSave.h"

std::vector<std::string> Write_Pyramid_Page(const std::string& Folder) {
  // Both folders are listed and the page read before the save begins, so a missing one raises with
  // nothing made.
  const TViewer_Files viewer, scripts(Page_Folder);
  const std::string page = Read_Whole_File(Shared_Files(Page_Name).string());
  const std::string shown_page = (std::filesystem::path(Folder) / Page_Name).string();
  return Save_With_Shared_Folders({
      .Folder = Folder,
      .Shown_Folder = Folder,
      .Shared = {&viewer, &scripts},
      .Check = [&](TChecked_Names& Checked) { Check_Text(Folder, shown_page, Page_Name, Checked); },
      .Write =
          [&](const TSave_Folder& Save) {
            Save.Write_File(Page_Name, page.data(), static_cast<std::int64_t>(page.size()));
          },
      .First = {},
      .Page = Page_Name,
  });
}

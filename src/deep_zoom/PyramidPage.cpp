#include "PyramidPage.h"

#include <filesystem>
#include <stdexcept>

#include "FileLayer.h"
#include "OwnOutputs.h"
#include "SaveFolder.h"
#include "StopSignals.h"
#include "ViewerFiles.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<std::string> Write_Pyramid_Page(const std::string& Folder) {
  const fs::path folder(Folder);
  const auto shown = [&](const std::string& Name) { return (folder / Name).string(); };
  const std::vector<std::string> shared = {Viewer_Folder, Page_Folder};
  const TViewer_Files viewer, scripts(Page_Folder);
  const std::string page = Read_Whole_File(Shared_Files(Page_Name).string());
  // Refused before anything is made; and again once all is written, for what
  // was put in the way meanwhile.
  const auto check = [&] {
    Refuse_Folder_At(shown(Page_Name), shown(Page_Name));
    return std::vector<bool>{Shared_Folder_There(shown(Viewer_Folder), shown(Viewer_Folder)),
                             Shared_Folder_There(shown(Page_Folder), shown(Page_Folder))};
  };
  const std::vector<bool> there_before = check();

  TSave_Folder save(Folder);
  if (!there_before[0]) viewer.Copy_Into(save, Viewer_Folder);
  if (!there_before[1]) scripts.Copy_Into(save, Page_Folder);
  save.Write_File(Page_Name, page.data(), static_cast<std::int64_t>(page.size()));
  TStop_Signals::Stop_If_Asked();
  const std::vector<bool> there = check();
  // Folders that are there are brought up to date before the page that uses
  // them: an old page works with them as well as the new one.
  if (there[0]) viewer.Bring_Up_To_Date(folder / Viewer_Folder);
  if (there[1]) scripts.Bring_Up_To_Date(folder / Page_Folder);
  TStop_Signals::Stop_If_Asked();
  // The page last: once it is there, all it loads is there too.
  std::vector<std::string> committed;
  for (std::size_t i = 0; i < shared.size(); ++i)
    if (!there_before[i] && !there[i]) committed.push_back(shared[i]);
  committed.emplace_back(Page_Name);
  save.Commit(committed);
  return {Viewer_Folder, Page_Folder, Page_Name};
}

#include "SharedFolderSave.h"

#include "OwnOutputs.h"
#include "StopSignals.h"

std::vector<std::string> Save_With_Shared_Folders(const TShared_Save& Save) {
  const auto there = [&] {
    Save.Check();
    std::vector<bool> there;
    for (const TViewer_Files* shared : Save.Shared)
      there.push_back(Shared_Folder_There((Save.Folder / shared->Name()).string(),
                                          (Save.Shown_Folder / shared->Name()).string()));
    return there;
  };
  const std::vector<bool> there_before = there();

  TSave_Folder save(Save.Folder.string());
  for (std::size_t i = 0; i < Save.Shared.size(); ++i)
    if (!there_before[i]) Save.Shared[i]->Copy_Into(save, Save.Shared[i]->Name());
  Save.Write(save);
  TStop_Signals::Stop_If_Asked();
  const std::vector<bool> there_now = there();
  // Folders that are there are brought up to date before the page that uses
  // them: an old page works with them as well as the new one.
  for (std::size_t i = 0; i < Save.Shared.size(); ++i)
    if (there_now[i]) Save.Shared[i]->Bring_Up_To_Date(Save.Folder / Save.Shared[i]->Name());
  TStop_Signals::Stop_If_Asked();
  // The page last: once it is there, all it loads is there too.
  std::vector<std::string> committed = Save.First, saved = Save.First;
  for (std::size_t i = 0; i < Save.Shared.size(); ++i) {
    if (!there_before[i] && !there_now[i]) committed.push_back(Save.Shared[i]->Name());
    saved.push_back(Save.Shared[i]->Name());
  }
  committed.push_back(Save.Page);
  saved.push_back(Save.Page);
  save.Commit(committed);
  return saved;
}

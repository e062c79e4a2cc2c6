#include "SharedFolderSave.h"

#include "StopSignals.h"

std::vector<std::string> Save_With_Shared_Folders(const TShared_Save& Save) {
  TChecked_Names checked;
  const auto there = [&] {
    checked.clear();
    Save.Check(checked);
    std::vector<bool> there;
    for (const TViewer_Files* shared : Save.Shared)
      there.push_back(Shared_Folder_There(Save.Folder, Save.Shown_Folder, *shared, checked));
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
    if (there_now[i])
      Save.Shared[i]->Bring_Up_To_Date(save, Save.Shown_Folder / Save.Shared[i]->Name());
  TStop_Signals::Stop_If_Asked();
  // The page last: once it is there, all it loads is there too.
  // A name the checks did not note is taken only where it is free.
  std::vector<TChecked_Name> committed;
  const auto commit = [&](const std::string& Name) {
    const auto found = checked.find(Name);
    committed.push_back(found == checked.end() ? TChecked_Name{Name} : found->second);
  };
  std::vector<std::string> saved = Save.First;
  for (const std::string& name : Save.First) commit(name);
  for (std::size_t i = 0; i < Save.Shared.size(); ++i) {
    if (!there_before[i] && !there_now[i]) commit(Save.Shared[i]->Name());
    saved.push_back(Save.Shared[i]->Name());
  }
  commit(Save.Page);
  saved.push_back(Save.Page);
  save.Commit(committed);
  return saved;
}

#include "PyramidPageFiles.h"

#include <stdexcept>

#include "SaveFolder.h"
#include "StopSignals.h"
#include "ViewerFiles.h"

std::vector<std::string> Write_Pyramid_Page(const std::string& Folder) {
  TSave_Folder save(Folder);
  // The page last: once it is there, all it loads is there too.
  const std::vector<std::string> names = {Viewer_Folder, Page_Folder, Page_Name};
  for (const std::string& name : names) Copy_Shared_Files(save, name);
  if (TStop_Signals::Stop_Asked()) throw std::runtime_error("Stopped by a signal");
  save.Commit(names);
  return names;
}

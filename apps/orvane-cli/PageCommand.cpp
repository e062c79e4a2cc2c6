#include "PageCommand.h"

#include "FolderSave.h"
#include "PyramidPage.h"

const TCommand_Table Page_Table = {"page", "FOLDER"};

TResult Page_Command(const TCommand_Words& Words) {
  const std::string& folder = Words.Operands[0];
  return Save_Into_Folder(folder, folder, [&] { return Write_Pyramid_Page(folder); });
}

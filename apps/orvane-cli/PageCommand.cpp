/*
 * Makes the folder, then writes the viewer page into it, both within the callable handed to
 * Report_Saved_Files.
 */
#include "PageCommand.h"

#include "MakeFolders.h"
#include "PyramidPage.h"
#include "SavedFilesReport.h"

const TCommand_Table Page_Table = {"page", "FOLDER"};

TResult Page_Command(const TCommand_Words& Words) {
  const std::string& folder = Words.Operands[0];
  return Report_Saved_Files(folder, folder, [&] {
    Make_Folders(folder);
    return Write_Pyramid_Page(folder);
  });
}

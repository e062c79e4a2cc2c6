/*
 * Takes exactly one word, the folder, which also stands in for the file when a failure names none.
 */
#include "PageCommand.h"

#include "FolderSave.h"
#include "PyramidPage.h"

TResult Page_Command(const TArguments& Arguments) {
  if (Arguments.Words.size() != 1) return {TOutcome::Usage_Error, "page takes FOLDER"};
  const std::string& folder = Arguments.Words[0];
  return Save_Into_Folder(folder, folder, [&] { return Write_Pyramid_Page(folder); });
}

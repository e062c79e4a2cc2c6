#include "SavedFilesReport.h"

#include <exception>
#include <filesystem>

#include "DeepZoom.h"
#include "FailureText.h"
#include "ShellWord.h"
#include "StandardOutput.h"
#include "StopSignals.h"

TResult Report_Saved_Files(const std::string& Folder, const std::string& Output,
                           const std::function<std::vector<std::string>()>& Write) {
  // Declared first, so that it ends the program by the signal it caught only
  // once the temporary folder has been removed.
  const TStop_Signals stop;
  std::vector<std::string> names;
  try {
    names = Write();
  } catch (const EOutput_Refused& refused) {
    Report_Line(refused.what(), {Folder, Output});
    return {TOutcome::Failed, {}};
  } catch (const std::exception& error) {
    Report_Failure(error, Output);
    return {TOutcome::Failed, {}};
  }
  for (const std::string& name : names)
    Print_Log("File Saved (" + Shown_Name((std::filesystem::path(Folder) / name).string()) + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

#include "SavedFilesReport.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "DeepZoom.h"
#include "FailureText.h"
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
    std::fprintf(stderr, "orvane-cli: %s\n", refused.what());
    return {TOutcome::Failed, {}};
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", Failed_File(error, Output).c_str(),
                 Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  for (const std::string& name : names)
    Print("File Saved (" + (std::filesystem::path(Folder) / name).string() + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

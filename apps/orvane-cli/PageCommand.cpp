#include "PageCommand.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "DeepZoom.h"
#include "FailureText.h"
#include "PyramidPage.h"
#include "StopSignals.h"

TResult Page_Command(const TArguments& Arguments) {
  if (Arguments.Words.size() != 1) return {TOutcome::Usage_Error, "page takes FOLDER"};
  const std::string& folder = Arguments.Words[0];
  // Declared first, so that it ends the program by the signal it caught only
  // once the temporary folder has been removed.
  const TStop_Signals stop;
  std::vector<std::string> names;
  try {
    names = Write_Pyramid_Page(folder);
  } catch (const EOutput_Refused& refused) {
    std::fprintf(stderr, "orvane-cli: %s\n", refused.what());
    return {TOutcome::Failed, {}};
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", Failed_File(error, folder).c_str(),
                 Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  for (const std::string& name : names)
    std::printf("File Saved (%s)\n", (std::filesystem::path(folder) / name).c_str());
  std::fflush(stdout);
  return {TOutcome::Done, {}};
}

/*
 * Loads and checks the operands one after another, printing a verdict for each file that loads.
 */
#include "VerifyCommand.h"

#include "FailureText.h"
#include "PyramidCheck.h"
#include "ShellWord.h"
#include "StandardOutput.h"

namespace {

std::string Describe(const TBad_Cell& Bad) {
  return "Layer " + std::to_string(Bad.Layer) + ", x " + std::to_string(Bad.x) + ", y " +
         std::to_string(Bad.y) + ": stored " + std::to_string(Bad.Stored) + ", expected " +
         std::to_string(Bad.Expected);
}

}  // namespace

const TCommand_Table Verify_Table = {"verify", "PYRAMID_FILE..."};

// A file that fails to load or to pass the check makes the whole run fail, but the files after it
// are still checked.
TResult Verify_Command(const TCommand_Words& Words, const TLoad& Load) {
  bool all_whole = true;
  for (const std::string& file : Words.Operands) {
    if (!Load(file)) {
      all_whole = false;
      continue;
    }
    const std::optional<TBad_Cell> bad = Find_Bad_Cell(Pyramid_Data, Layer_Number);
    const std::string verdict = bad ? Describe(*bad) : "OK";
    Print_Log(Shown_Name(file) + ": " + verdict + "\n");
    // Flushed first, so that the verdict comes before the failure line when both streams share a
    // terminal.
    Flush_Standard_Output();
    if (bad) {
      Report_Failure(file, verdict);
      all_whole = false;
    }
  }
  return {all_whole ? TOutcome::Done : TOutcome::Failed, {}};
}

#include "ImportCommand.h"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>

#include "DefinePyramidUnit.h"
#include "FailureText.h"
#include "FileNames.h"
#include "PictureReaders.h"
#include "Progress.h"
#include "SameFileRefusal.h"
#include "SaveFile.h"
#include "StandardOutput.h"

const TCommand_Table Import_Table = {"import", "PICTURE LAYER_FILE"};

TResult Import_Command(const TCommand_Words& Words) {
  const std::string& picture = Words.Operands[0];
  const std::string& output = Words.Operands[1];
  const std::string extension = Extract_File_Ext(output);
  const std::int32_t layer = Layer_From_Extension(extension);
  if (layer < 0)
    return {TOutcome::Usage_Error,
            "LAYER_FILE must end in a layer file's extension (.001 to "
            ".256, .512, .1K to .32K), not '" +
                output + "'"};
  if (Refused_As_Same_File(picture, output)) return {TOutcome::Failed, {}};
  const std::int32_t side = Layer_Geometry(layer).Side;
  try {
    TProgress progress(stderr, "orvane-cli: importing " + picture, isatty(STDERR_FILENO) == 1);
    // Opened only once the picture is known to fit, so that a refused
    // picture leaves nothing; replaced only once every row is written.
    std::unique_ptr<TSave_File> file;
    std::int64_t rows = 0;
    Read_Gray_Picture(picture, {[&](std::int32_t Side) {
                                  // A usage error, as a size that is no layer's is.
                                  if (Side != side)
                                    throw EPicture_Size("the picture is " + std::to_string(Side) +
                                                        " x " + std::to_string(Side) + ", but " +
                                                        extension + " holds a layer of " +
                                                        std::to_string(side) + " x " +
                                                        std::to_string(side));
                                  file = std::make_unique<TSave_File>(output);
                                },
                                [&](const TCell* Rows, std::int32_t Count) {
                                  file->Write(Rows, std::int64_t{Count} * side);
                                  rows += Count;
                                  progress.Update(rows, side);
                                }});
    file->Commit();
  } catch (const EPicture_Size& error) {
    return {TOutcome::Usage_Error, picture + ": " + error.what()};
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", Failed_File(error, picture).c_str(),
                 Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  Print("File Saved (" + output + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

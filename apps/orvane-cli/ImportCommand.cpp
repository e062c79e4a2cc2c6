#include "ImportCommand.h"

#include <bit>
#include <exception>
#include <memory>

#include "DefinePyramidUnit.h"
#include "FailureText.h"
#include "FileNames.h"
#include "Heap.h"
#include "PictureReaders.h"
#include "Progress.h"
#include "SameFileRefusal.h"
#include "SaveFile.h"
#include "ShellWord.h"
#include "StandardOutput.h"

namespace {

// The layer file that a picture of Side would make, in a command to copy.
std::string Extension_Hint(const std::string& Picture, const std::string& Output,
                           std::int32_t Side) {
  const std::string extension(Layer_Extensions[static_cast<std::size_t>(
      std::countr_zero(static_cast<std::uint32_t>(Side)))]);
  const std::string size = std::to_string(Side) + " x " + std::to_string(Side);
  return "a " + size + " picture makes a " + extension + " layer file: orvane-cli import " +
         Shell_Word(Picture) + " " + Shell_Word(Change_File_Ext(Output, extension));
}

}  // namespace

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
  std::int32_t picture_side = 0;  // a layer's side, but not the one asked for
  try {
    TProgress progress(stderr, "orvane-cli: importing " + Shown_Name(picture), TProgress::Wanted());
    // The picture is decoded whole before the layer file is opened, so that
    // a refused or damaged picture leaves the old layer file as it was, even
    // where it would be written in place.
    const std::unique_ptr<TCell, decltype(&Free_Mem)> cells(
        Get_Zeroed_Mem(std::int64_t{side} * side), Free_Mem);
    Read_Gray_Picture(picture,
                      {[&](std::int64_t Width, std::int64_t Height) {
                         const std::int32_t layer_side = Layer_Side_Of(Width, Height);
                         if (layer_side != side) {
                           picture_side = layer_side;
                           throw EPicture_Size("the picture is " + std::to_string(Width) + " x " +
                                               std::to_string(Height) + ", but " + extension +
                                               " holds a layer of " + std::to_string(side) + " x " +
                                               std::to_string(side));
                         }
                         return cells.get();
                       },
                       [&](std::int64_t Done, std::int64_t Rows) { progress.Update(Done, Rows); }});
    TSave_File file(output);
    file.Write(cells.get(), std::int64_t{side} * side);
    file.Commit();
  } catch (const EPicture_Size& error) {
    // The picture does not fit the request: the words were read, so this is
    // no usage error.
    Report_Failure(picture, error.what());
    if (picture_side > 0) Report_Line(Extension_Hint(picture, output, picture_side));
    return {TOutcome::Failed, {}};
  } catch (const std::exception& error) {
    Report_Failure(error, picture);
    return {TOutcome::Failed, {}};
  }
  Print_Log("File Saved (" + Shown_Name(output) + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

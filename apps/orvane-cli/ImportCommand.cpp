#include "ImportCommand.h"

#include <bit>
#include <exception>
#include <memory>

#include "DefinePyramidUnit.h"
#include "FailureText.h"
#include "FileNames.h"
#include "Heap.h"
#include "LayerFit.h"
#include "PictureReaders.h"
#include "Progress.h"
#include "SameFileRefusal.h"
#include "SaveFile.h"
#include "ShellWord.h"
#include "StandardOutput.h"

namespace {

enum { Fit_Option, Background_Option };

// In the order of the choices of --fit.
constexpr TFit Fits[] = {TFit::Exact, TFit::Pad, TFit::Contain, TFit::Cover};

using TCells = std::unique_ptr<TCell, decltype(&Free_Mem)>;

// The way on from a picture that --fit exact refused: the layer file that a
// picture of Side makes, or, when it makes none (Side 0), the fit that scales
// it; each in a command to copy.
std::string Exact_Hint(const std::string& Picture, const std::string& Output, std::int32_t Side) {
  if (Side == 0)
    return "--fit contain scales it to fit the layer: orvane-cli import " + Shell_Word(Picture) +
           " " + Shell_Word(Output) + " --fit contain";
  const std::string extension(Layer_Extensions[static_cast<std::size_t>(
      std::countr_zero(static_cast<std::uint32_t>(Side)))]);
  const std::string size = std::to_string(Side) + " x " + std::to_string(Side);
  return "a " + size + " picture makes a " + extension + " layer file: orvane-cli import " +
         Shell_Word(Picture) + " " + Shell_Word(Change_File_Ext(Output, extension));
}

// The side of a layer that a Width x Height picture is, or 0.
std::int32_t Layer_Side_Or_0(std::int64_t Width, std::int64_t Height) {
  try {
    return Layer_Side_Of(Width, Height);
  } catch (const EPicture_Size&) {
    return 0;
  }
}

}  // namespace

const TCommand_Table Import_Table = {
    "import",
    "PICTURE LAYER_FILE",
    {{"fit", '\0', TCommand_Option::TValue::Choice, {"exact", "pad", "contain", "cover"}},
     {"background", '\0', TCommand_Option::TValue::Number, {}, 0, 255, 0, "GRAY"}}};

TResult Import_Command(const TCommand_Words& Words) {
  const std::string& picture = Words.Operands[0];
  const std::string& output = Words.Operands[1];
  const TFit fit = Fits[Words.Value(Import_Table, Fit_Option)];
  const auto background = TCell(Words.Value(Import_Table, Background_Option));
  const std::string extension = Extract_File_Ext(output);
  const std::int32_t layer_number = Layer_From_Extension(extension);
  if (layer_number < 0)
    return {TOutcome::Usage_Error,
            "LAYER_FILE must end in a layer file's extension (.001 to "
            ".256, .512, .1K to .32K), not '" +
                output + "'"};
  if (Refused_As_Same_File(picture, output)) return {TOutcome::Failed, {}};
  const std::int32_t side = Layer_Geometry(layer_number).Side;
  std::int32_t picture_side = -1;  // an exact fit's refused picture: its layer side, or 0
  try {
    TProgress progress(stderr, "orvane-cli: importing " + Shown_Name(picture), TProgress::Wanted());
    // The picture is decoded whole before the layer file is opened, so that
    // a refused or damaged picture leaves the old layer file as it was, even
    // where it would be written in place. A picture of the layer's size is
    // decoded straight into the layer.
    TCells layer(nullptr, Free_Mem), cells(nullptr, Free_Mem);
    TPlacement placement{};
    std::int64_t width = 0, height = 0;
    Read_Gray_Picture(picture,
                      {background,
                       [&](std::int64_t Width, std::int64_t Height) {
                         if (fit == TFit::Exact) picture_side = Layer_Side_Or_0(Width, Height);
                         placement = Place_Picture(fit, Width, Height, side, extension);
                         width = Width;
                         height = Height;
                         // Memory is taken as the cells are decoded: a file
                         // that holds less than its header claims takes little.
                         layer.reset(Get_Zeroed_Mem_As_Written(std::int64_t{side} * side));
                         if (fit == TFit::Exact) return layer.get();
                         cells.reset(Get_Zeroed_Mem_As_Written(Width * Height));
                         return cells.get();
                       },
                       [&](std::int64_t Done, std::int64_t Rows) { progress.Update(Done, Rows); }});
    if (cells) {
      Fit_Picture(cells.get(), width, height, placement, background, layer.get(), side);
      cells.reset();
    }
    TSave_File file(output);
    file.Write(layer.get(), std::int64_t{side} * side);
    file.Commit();
  } catch (const EPicture_Size& error) {
    // The picture does not fit the request: the words were read, so this is
    // no usage error.
    Report_Failure(picture, error.what());
    if (picture_side >= 0) Report_Line(Exact_Hint(picture, output, picture_side));
    return {TOutcome::Failed, {}};
  } catch (const std::exception& error) {
    Report_Failure(error, picture);
    return {TOutcome::Failed, {}};
  }
  Print_Log("File Saved (" + Shown_Name(output) + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

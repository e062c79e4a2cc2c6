#include "ExportCommand.h"

#include <sys/stat.h>
#include <cstdio>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "FailureText.h"
#include "LayerExport.h"
#include "Progress.h"
#include "PyramidTiff.h"
#include "SameFileRefusal.h"
#include "ShellWord.h"
#include "StandardOutput.h"

namespace {

// The finest layer of the pyramid file Name as its size tells it, or -1 when
// the size is no whole pyramid or cannot be read: the load then reports why.
std::int32_t Finest_Layer_By_Size(const std::string& Name) {
  // A pyramid file has one byte a cell and holds every layer from one cell up, so 21 bytes are 1 +
  // 4 + 16 cells and the finest layer is 2.
  struct stat st {};
  return stat(Name.c_str(), &st) == 0 ? Layer_Of_Cell_Count(st.st_size) : -1;
}

// The pyramid does not fit the request: the words were read, so this is no
// usage error.
TResult No_Such_Layer(const std::string& Pyramid, std::int32_t Finest, std::int32_t Layer) {
  Report_Line(Pyramid + " has layers 0 to " + std::to_string(Finest) + ", not layer " +
                  std::to_string(Layer),
              {Pyramid});
  return {TOutcome::Failed, {}};
}

enum { Compression_Option, Quality_Option };

// What an export was asked for, or the usage error's message.
struct TExport_Request {
  std::string Pyramid, Layer, Output;
  TTiff_Settings Tiff;
};

std::variant<TExport_Request, std::string> Parse(const TCommand_Words& Words) {
  static constexpr TTiff_Compression By_Choice[] = {
      TTiff_Compression::Deflate, TTiff_Compression::None, TTiff_Compression::Jpeg};
  TExport_Request request{Words.Operands[0], Words.Operands[1], Words.Operands[2], {}};
  request.Tiff.Compression = By_Choice[Words.Value(Export_Table, Compression_Option)];
  request.Tiff.Quality = Words.Value(Export_Table, Quality_Option);
  const bool quality_given = Words.Given[Quality_Option].has_value();
  if (quality_given && request.Tiff.Compression != TTiff_Compression::Jpeg)
    return std::string("--quality is for --compression jpeg");
  if ((Words.Given[Compression_Option] || quality_given) && !Is_Tiff_Name(request.Output))
    return "--compression and --quality are for a .tif or .tiff OUTPUT, not '" + request.Output +
           "'";
  return request;
}

}  // namespace

const TCommand_Table Export_Table = {
    "export",
    "PYRAMID_FILE LAYER OUTPUT",
    {{"compression", '\0', TCommand_Option::TValue::Choice, {"deflate", "none", "jpeg"}},
     Jpeg_Quality()}};

TResult Export_Command(const TCommand_Words& Words, const TLoad& Load) {
  const auto parsed = Parse(Words);
  if (const auto* problem = std::get_if<std::string>(&parsed))
    return {TOutcome::Usage_Error, *problem};
  const TExport_Request& request = std::get<TExport_Request>(parsed);
  const std::string& pyramid = request.Pyramid;
  const std::string& output = request.Output;
  const std::optional<std::int32_t> layer = Number_From_Text(request.Layer, 0, Max_Layer_Number);
  if (!layer)
    return {TOutcome::Usage_Error,
            "LAYER must be a number from 0 to 15, not '" + request.Layer + "'"};
  const bool tiff = Is_Tiff_Name(output);
  const std::optional<TPicture_Format> format = Format_From_Name(output);
  if (!tiff && !format)
    return {TOutcome::Usage_Error,
            "OUTPUT must end in .png, .pgm, .tif or .tiff: '" + output + "'"};

  // As cp refuses to: replacing the pyramid (through a hard link, say) by its
  // own picture would lose it.
  if (Refused_As_Same_File(pyramid, output)) return {TOutcome::Failed, {}};
  // The size tells the layers before a long load would.
  if (const std::int32_t finest = Finest_Layer_By_Size(pyramid); finest >= 0 && *layer > finest)
    return No_Such_Layer(pyramid, finest, *layer);
  if (!Load(pyramid)) return {TOutcome::Failed, {}};
  // The file may have changed since: what was loaded decides.
  if (*layer > Layer_Number) return No_Such_Layer(pyramid, Layer_Number, *layer);
  try {
    TProgress progress(stderr, "orvane-cli: exporting layer " + std::to_string(*layer),
                       TProgress::Wanted());
    if (tiff)
      Export_Pyramid_Tiff(Pyramid_Data, *layer, output, request.Tiff, progress.Report());
    else
      Export_Layer(Pyramid_Data + Layer_Geometry(*layer).Start, *layer, output, *format,
                   progress.Report());
  } catch (const std::exception& error) {
    Report_Failure(output, Failure_Text(error));
    return {TOutcome::Failed, {}};
  }
  Print_Log("File Saved (" + Shown_Name(output) + ")\n");
  Flush_Standard_Output();
  return {TOutcome::Done, {}};
}

/*
 * Turns the words of an export into a request, checks it, loads the pyramid and writes the chosen
 * layer as a picture or a TIFF. What the words alone can refuse is refused first, then what the
 * files on disk show, and only then comes the load. The load leaves its result in the shared
 * Pyramid_Data and Layer_Number, which the later steps read, so it must come before them. Usage
 * errors go back as text for the caller to print; a Failed result carries no text, its reason
 * having been printed already.
 */
#include "ExportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <variant>
#include <vector>

#include "FailureText.h"
#include "LayerExport.h"
#include "OptionValues.h"
#include "OptionWords.h"
#include "Progress.h"
#include "PyramidTiff.h"

namespace {

// The finest layer of the pyramid file Name as its size tells it, or -1 when
// the size is no whole pyramid or cannot be read: the load then reports why.
std::int32_t Finest_Layer_By_Size(const std::string& Name) {
  // A pyramid file has one byte a cell and holds every layer from one cell up, so 21 bytes are 1 +
  // 4 + 16 cells and the finest layer is 2.
  struct stat st {};
  return stat(Name.c_str(), &st) == 0 ? Layer_Of_Cell_Count(st.st_size) : -1;
}

TResult No_Such_Layer(const std::string& Pyramid, std::int32_t Finest, std::int32_t Layer) {
  return {TOutcome::Usage_Error, Pyramid + " has layers 0 to " + std::to_string(Finest) +
                                     ", not layer " + std::to_string(Layer)};
}

// What an export was asked for, or the usage error's message.
struct TExport_Request {
  std::string Pyramid, Layer, Output;
  TTiff_Settings Tiff;
  bool Compression_Given = false;
  bool Quality_Given = false;
};

std::variant<TExport_Request, std::string> Parse(const TArguments& Arguments) {
  // These values are indexes into names below, so both must keep the same order.
  enum { Compression_Option, Quality_Option };
  static const std::vector<TOption_Name> names = {{"compression", 0, true}, {"quality", 0, true}};
  TExport_Request request;
  const auto take = [&](int Option, const std::string& Value) -> std::optional<std::string> {
    if (Option == Compression_Option) {
      if (Value == "deflate")
        request.Tiff.Compression = TTiff_Compression::Deflate;
      else if (Value == "none")
        request.Tiff.Compression = TTiff_Compression::None;
      else if (Value == "jpeg")
        request.Tiff.Compression = TTiff_Compression::Jpeg;
      else
        return "--compression must be deflate, none or jpeg, not '" + Value + "'";
      // Noted apart from the value, since an explicit "deflate" could not otherwise be told from
      // the default.
      request.Compression_Given = true;
    } else {
      const std::optional<int> quality = Quality_From_Text(Value);
      if (!quality) return "--quality must be a number from 1 to 100, not '" + Value + "'";
      request.Tiff.Quality = *quality;
      request.Quality_Given = true;
    }
    return std::nullopt;
  };
  const auto words = Read_Command_Words(Arguments, names, take);
  if (const std::string* error = std::get_if<std::string>(&words)) return *error;
  const std::vector<std::string>& operands = std::get<std::vector<std::string>>(words);
  if (operands.size() != 3)
    return std::string(
        "export takes PYRAMID_FILE LAYER OUTPUT [--compression deflate|none|jpeg] [--quality N]");
  request.Pyramid = operands[0];
  request.Layer = operands[1];
  request.Output = operands[2];
  // Checked after every word has been read, so "--quality 80 --compression jpeg" passes as well as
  // the other order. When an option is repeated its last value counts.
  if (request.Quality_Given && request.Tiff.Compression != TTiff_Compression::Jpeg)
    return std::string("--quality is for --compression jpeg");
  // A PNG or PGM export is never handed the TIFF settings, so without this check the options would
  // be dropped silently.
  if ((request.Compression_Given || request.Quality_Given) && !Is_Tiff_Name(request.Output))
    return "--compression and --quality are for a .tif or .tiff OUTPUT, not '" + request.Output +
           "'";
  return request;
}

}  // namespace

TResult Export_Command(const TArguments& Arguments, const TLoad& Load) {
  const auto parsed = Parse(Arguments);
  if (const auto* problem = std::get_if<std::string>(&parsed))
    return {TOutcome::Usage_Error, *problem};
  const TExport_Request& request = std::get<TExport_Request>(parsed);
  const std::string& pyramid = request.Pyramid;
  const std::string& output = request.Output;
  // The whole word must be a number: "3x" and an empty word are refused here, before any file is
  // touched. Whether this pyramid has the layer is asked further down.
  const std::optional<std::int32_t> layer = Number_From_Text(request.Layer, 0, Max_Layer_Number);
  if (!layer)
    return {TOutcome::Usage_Error,
            "LAYER must be a number from 0 to 15, not '" + request.Layer + "'"};
  // Past the check below, a name that is not a TIFF's has a format, which the dereference of
  // format in the export relies on.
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
    // Declared inside the try, so it is destroyed before either the error line or the saved line
    // is printed.
    TProgress progress(stderr, "orvane-cli: exporting layer " + std::to_string(*layer),
                       isatty(STDERR_FILENO) == 1);
    // The TIFF export takes the start of the whole pyramid, as it also writes the coarser layers;
    // the picture export takes the start of its one layer.
    if (tiff)
      Export_Pyramid_Tiff(Pyramid_Data, *layer, output, request.Tiff, progress.Report());
    else
      Export_Layer(Pyramid_Data + Layer_Geometry(*layer).Start, *layer, output, *format,
                   progress.Report());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", output.c_str(), Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  // A failed write is not looked at here: the stream keeps its error flag, which main checks
  // before the program ends.
  std::printf("File Saved (%s)\n", output.c_str());
  std::fflush(stdout);
  return {TOutcome::Done, {}};
}

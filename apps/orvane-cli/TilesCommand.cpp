/*
 * Turns the command's words into a checked request, loads the pyramid, then saves its tiles
 * through Report_Saved_Files. Usage errors are found before the load, so a mistyped command costs
 * no reading.
 */
#include "TilesCommand.h"

#include <filesystem>
#include <variant>

#include "DeepZoom.h"
#include "MakeFolders.h"
#include "Progress.h"
#include "SavedFilesReport.h"

namespace {

namespace fs = std::filesystem;

// Indexes into the options of Tiles_Table, so both must keep the same order.
enum { Format_Option, Quality_Option };

struct TTiles_Request {
  std::string Pyramid, Output;
  TTile_Settings Settings;
};

// The request, or the usage error's message.
std::variant<TTiles_Request, std::string> Parse(const TCommand_Words& Words) {
  // In the order of the table's choices: png is 0, jpeg is 1.
  static constexpr TTile_Format By_Choice[] = {TTile_Format::Png, TTile_Format::Jpeg};
  const TTiles_Request request{Words.Operands[0],
                               Words.Operands[1],
                               {By_Choice[Words.Value(Tiles_Table, Format_Option)],
                                Words.Value(Tiles_Table, Quality_Option)}};
  // Only a quality that was given is refused; the default passes with png.
  if (Words.Given[Quality_Option] && request.Settings.Format != TTile_Format::Jpeg)
    return std::string("--quality is for --format jpeg");
  const std::string base = fs::path(request.Output).filename();
  // A size of 4 is the bare ".dzi", which names no image.
  if (!base.ends_with(".dzi") || base.size() == 4)
    return "OUTPUT must end in .dzi: '" + request.Output + "'";
  return request;
}

}  // namespace

const TCommand_Table Tiles_Table = {
    "tiles",
    "PYRAMID_FILE OUTPUT.dzi",
    {{"format", '\0', TCommand_Option::TValue::Choice, {"png", "jpeg"}}, Jpeg_Quality()}};

TResult Tiles_Command(const TCommand_Words& Words, const TLoad& Load) {
  const auto parsed = Parse(Words);
  if (const auto* problem = std::get_if<std::string>(&parsed))
    return {TOutcome::Usage_Error, *problem};
  const TTiles_Request& request = std::get<TTiles_Request>(parsed);

  if (!Load(request.Pyramid)) return {TOutcome::Failed, {}};
  const std::string folder = fs::path(request.Output).parent_path();
  return Report_Saved_Files(folder, request.Output, [&] {
    // As other tilers do, the folder is made with its missing parents.
    Make_Folders(folder);
    // Lives inside the callback, so its line is ended before any saved file or failure is
    // reported.
    TProgress progress(stderr, "orvane-cli: writing tiles", TProgress::Wanted());
    return Write_Deep_Zoom(Pyramid_Data, Layer_Number, request.Pyramid, request.Output,
                           request.Settings, progress.Report());
  });
}

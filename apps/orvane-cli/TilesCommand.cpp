/*
 * Checks the command's words before any work starts, then loads the pyramid and writes it out as
 * Deep Zoom tiles. Parse yields either a complete request or a message, and a message ends the
 * command as a usage error. After a successful load, the writing runs as a callback inside
 * Save_Into_Folder, with progress going to standard error.
 */
#include "TilesCommand.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <variant>
#include <vector>

#include "DeepZoom.h"
#include "FolderSave.h"
#include "OptionValues.h"
#include "OptionWords.h"
#include "Progress.h"

namespace {

namespace fs = std::filesystem;

constexpr int Default_Quality = 90;

struct TTiles_Request {
  std::string Pyramid, Output;
  TTile_Settings Settings{TTile_Format::Png, Default_Quality};
};

// The request, or the usage error's message.
std::variant<TTiles_Request, std::string> Parse(const TArguments& Arguments) {
  // The values index the names list below, so both must keep the same order.
  enum { Format_Option, Quality_Option };
  static const std::vector<TOption_Name> names = {{"format", 0, true}, {"quality", 0, true}};
  TTiles_Request request;
  bool quality_given = false;
  // Returns the message for a bad value, or nothing when the value was taken into the request.
  const auto take = [&](int Option, const std::string& Value) -> std::optional<std::string> {
    if (Option == Format_Option) {
      if (Value == "png")
        request.Settings.Format = TTile_Format::Png;
      else if (Value == "jpeg")
        request.Settings.Format = TTile_Format::Jpeg;
      else
        return "--format must be png or jpeg, not '" + Value + "'";
    } else {
      const std::optional<int> quality = Quality_From_Text(Value);
      if (!quality) return "--quality must be a number from 1 to 100, not '" + Value + "'";
      request.Settings.Quality = *quality;
      quality_given = true;
    }
    return std::nullopt;
  };
  const auto words = Read_Command_Words(Arguments, names, take);
  if (const std::string* error = std::get_if<std::string>(&words)) return *error;
  const std::vector<std::string>& files = std::get<std::vector<std::string>>(words);
  if (files.size() != 2)
    return std::string("tiles takes PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]");
  // Checked only after all words are read, since --format may follow --quality. The flag is needed
  // because a given 90 looks the same as the default.
  if (quality_given && request.Settings.Format != TTile_Format::Jpeg)
    return std::string("--quality is for --format jpeg");
  request.Pyramid = files[0];
  request.Output = files[1];
  const std::string base = fs::path(request.Output).filename();
  // A size of 4 means the name is nothing but the ending: "out/.dzi" is refused, "out/a.dzi" is
  // taken.
  if (!base.ends_with(".dzi") || base.size() == 4)
    return "OUTPUT must end in .dzi: '" + request.Output + "'";
  return request;
}

}  // namespace

TResult Tiles_Command(const TArguments& Arguments, const TLoad& Load) {
  const auto parsed = Parse(Arguments);
  if (const auto* problem = std::get_if<std::string>(&parsed))
    return {TOutcome::Usage_Error, *problem};
  const TTiles_Request& request = std::get<TTiles_Request>(parsed);

  // Must come before the writing, which takes the shared Pyramid_Data and Layer_Number.
  if (!Load(request.Pyramid)) return {TOutcome::Failed, {}};
  return Save_Into_Folder(fs::path(request.Output).parent_path(), request.Output, [&] {
    // Lives inside the callback, so its line is ended as soon as the writing returns or throws,
    // and the report never outlives it.
    TProgress progress(stderr, "orvane-cli: writing tiles", isatty(STDERR_FILENO) == 1);
    return Write_Deep_Zoom(Pyramid_Data, Layer_Number, request.Pyramid, request.Output,
                           request.Settings, progress.Report());
  });
}

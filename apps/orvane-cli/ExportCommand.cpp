#include "ExportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

#include "LayerExport.h"

namespace {

std::optional<std::int32_t> Layer_From_Text(const std::string& Text) {
  std::int32_t layer = -1;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), layer);
  if (error != std::errc() || end != Text.data() + Text.size() || layer < 0 ||
      layer > Max_Layer_Number)
    return std::nullopt;
  return layer;
}

}  // namespace

TResult Export_Command(const TArguments& Arguments, const TLoad& Load) {
  if (Arguments.size() != 3)
    return {TOutcome::Usage_Error, "export takes PYRAMID_FILE LAYER OUTPUT"};
  const std::string& pyramid = Arguments[0];
  const std::string& output = Arguments[2];
  const std::optional<std::int32_t> layer = Layer_From_Text(Arguments[1]);
  if (!layer)
    return {TOutcome::Usage_Error,
            "LAYER must be a number from 0 to 15, not '" + Arguments[1] + "'"};
  const std::optional<TPicture_Format> format = Format_From_Name(output);
  if (!format) return {TOutcome::Usage_Error, "OUTPUT must end in .png or .pgm: '" + output + "'"};

  // As cp refuses to: replacing the pyramid (through a hard link, say) by its
  // own picture would lose it.
  struct stat in {};
  struct stat out {};
  if (stat(pyramid.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 &&
      in.st_dev == out.st_dev && in.st_ino == out.st_ino) {
    std::fprintf(stderr, "orvane-cli: '%s' and '%s' are the same file\n", pyramid.c_str(),
                 output.c_str());
    return {TOutcome::Failed, {}};
  }
  if (!Load(pyramid)) return {TOutcome::Failed, {}};
  if (*layer > Layer_Number)
    return {TOutcome::Usage_Error, pyramid + " has layers 0 to " + std::to_string(Layer_Number) +
                                       ", not layer " + std::to_string(*layer)};
  try {
    TProgress progress(stderr, "orvane-cli: exporting layer " + std::to_string(*layer),
                       isatty(STDERR_FILENO) == 1);
    Export_Layer(Pyramid_Data + Layer_Geometry(*layer).Start, *layer, output, *format, progress);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", output.c_str(), error.what());
    return {TOutcome::Failed, {}};
  }
  std::printf("File Saved (%s)\n", output.c_str());
  std::fflush(stdout);
  return {TOutcome::Done, {}};
}

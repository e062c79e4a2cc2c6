#include "ExportCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>

#include "FailureText.h"
#include "LayerExport.h"
#include "Progress.h"
#include "SameFile.h"

namespace {

std::optional<std::int32_t> Layer_From_Text(const std::string& Text) {
  std::int32_t layer = -1;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), layer);
  if (error != std::errc() || end != Text.data() + Text.size() || layer < 0 ||
      layer > Max_Layer_Number)
    return std::nullopt;
  return layer;
}

// The finest layer of the pyramid file Name as its size tells it, or -1 when
// the size is no whole pyramid or cannot be read: the load then reports why.
std::int32_t Finest_Layer_By_Size(const std::string& Name) {
  struct stat st {};
  return stat(Name.c_str(), &st) == 0 ? Layer_Of_Cell_Count(st.st_size) : -1;
}

TResult No_Such_Layer(const std::string& Pyramid, std::int32_t Finest, std::int32_t Layer) {
  return {TOutcome::Usage_Error, Pyramid + " has layers 0 to " + std::to_string(Finest) +
                                     ", not layer " + std::to_string(Layer)};
}

}  // namespace

TResult Export_Command(const TArguments& Arguments, const TLoad& Load) {
  const std::vector<std::string>& words = Arguments.Words;
  if (words.size() != 3) return {TOutcome::Usage_Error, "export takes PYRAMID_FILE LAYER OUTPUT"};
  const std::string& pyramid = words[0];
  const std::string& output = words[2];
  const std::optional<std::int32_t> layer = Layer_From_Text(words[1]);
  if (!layer)
    return {TOutcome::Usage_Error, "LAYER must be a number from 0 to 15, not '" + words[1] + "'"};
  const std::optional<TPicture_Format> format = Format_From_Name(output);
  if (!format) return {TOutcome::Usage_Error, "OUTPUT must end in .png or .pgm: '" + output + "'"};

  // As cp refuses to: replacing the pyramid (through a hard link, say) by its
  // own picture would lose it.
  if (Same_File(pyramid, output)) {
    std::fprintf(stderr, "orvane-cli: '%s' and '%s' are the same file\n", pyramid.c_str(),
                 output.c_str());
    return {TOutcome::Failed, {}};
  }
  // The size tells the layers before a long load would.
  if (const std::int32_t finest = Finest_Layer_By_Size(pyramid); finest >= 0 && *layer > finest)
    return No_Such_Layer(pyramid, finest, *layer);
  if (!Load(pyramid)) return {TOutcome::Failed, {}};
  // The file may have changed since: what was loaded decides.
  if (*layer > Layer_Number) return No_Such_Layer(pyramid, Layer_Number, *layer);
  try {
    TProgress progress(stderr, "orvane-cli: exporting layer " + std::to_string(*layer),
                       isatty(STDERR_FILENO) == 1);
    Export_Layer(Pyramid_Data + Layer_Geometry(*layer).Start, *layer, output, *format,
                 progress.Report());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", output.c_str(), Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  std::printf("File Saved (%s)\n", output.c_str());
  std::fflush(stdout);
  return {TOutcome::Done, {}};
}

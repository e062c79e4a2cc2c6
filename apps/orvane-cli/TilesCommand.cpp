#include "TilesCommand.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <variant>
#include <vector>

#include "DeepZoomPage.h"
#include "DeepZoomTiles.h"
#include "FailureText.h"
#include "IoErrors.h"
#include "SaveFolder.h"
#include "StopSignals.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* Viewer_Folder = "openseadragon";
constexpr const char* Viewer_Script = "openseadragon.min.js";
constexpr int Default_Quality = 90;

struct TTiles_Request {
  std::string Pyramid, Output;
  TTile_Settings Settings{TTile_Format::Png, Default_Quality};
};

std::optional<int> Quality_From_Text(const std::string& Text) {
  int quality = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), quality);
  if (error != std::errc() || end != Text.data() + Text.size() || quality < 1 || quality > 100)
    return std::nullopt;
  return quality;
}

// The request, or the usage error's message.
std::variant<TTiles_Request, std::string> Parse(const TArguments& Arguments) {
  TTiles_Request request;
  std::vector<std::string> files;
  bool quality_given = false;
  const std::vector<std::string>& words = Arguments.Words;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (i >= Arguments.Operands_From || (word != "--format" && word != "--quality")) {
      files.push_back(word);
      continue;
    }
    if (i + 1 >= std::min(words.size(), Arguments.Operands_From)) return word + " needs a value";
    const std::string& value = words[++i];
    if (word == "--format") {
      if (value == "png")
        request.Settings.Format = TTile_Format::Png;
      else if (value == "jpeg")
        request.Settings.Format = TTile_Format::Jpeg;
      else
        return "--format must be png or jpeg, not '" + value + "'";
    } else {
      const std::optional<int> quality = Quality_From_Text(value);
      if (!quality) return "--quality must be a number from 1 to 100, not '" + value + "'";
      request.Settings.Quality = *quality;
      quality_given = true;
    }
  }
  if (files.size() != 2)
    return std::string("tiles takes PYRAMID_FILE OUTPUT.dzi [--format png|jpeg] [--quality N]");
  if (quality_given && request.Settings.Format != TTile_Format::Jpeg)
    return std::string("--quality is for --format jpeg");
  request.Pyramid = files[0];
  request.Output = files[1];
  const std::string base = fs::path(request.Output).filename();
  if (!base.ends_with(".dzi") || base.size() == 4)
    return "OUTPUT must end in .dzi: '" + request.Output + "'";
  return request;
}

// OpenSeadragon's script and pictures: beside the program in its build
// folder, or in the data folder of an installed program.
fs::path Viewer_Files() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  const fs::path at = program.parent_path();
  for (const fs::path& candidate : {at / Viewer_Folder, at / "../share/orvane" / Viewer_Folder})
    if (fs::is_regular_file(candidate / Viewer_Script, error)) return candidate.lexically_normal();
  throw std::runtime_error("OpenSeadragon not found in " + (at / Viewer_Folder).string() + " or " +
                           (at / "../share/orvane" / Viewer_Folder).lexically_normal().string());
}

std::string Read_Whole(const fs::path& File) {
  std::ifstream in(File, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.good() && !in.eof()) throw std::runtime_error(File.string() + ": cannot be read");
  return bytes;
}

// Copies the folder From, with what it holds, to Name in the save folder.
void Copy_Folder(const fs::path& From, const TSave_Folder& Folder, const std::string& Name) {
  Folder.Make_Folder(Name);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(From)) {
    const std::string to = Name + "/" + fs::relative(entry.path(), From).string();
    if (entry.is_directory()) {
      Folder.Make_Folder(to);
    } else {
      const std::string bytes = Read_Whole(entry.path());
      Folder.Write_File(to, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }
  }
}

void Write_Text(const TSave_Folder& Folder, const std::string& Name, const std::string& Text) {
  Folder.Write_File(Name, Text.data(), static_cast<std::int64_t>(Text.size()));
}

// Writes the Deep Zoom image of the pyramid held, with its page and viewer,
// into a temporary folder, and gives them their names only when all is whole.
// Returns the names given, in the order they took them.
std::vector<std::string> Write_Deep_Zoom(const TTiles_Request& Request, TProgress& Progress) {
  const fs::path output(Request.Output);
  const std::string name = output.filename();
  const std::string base = name.substr(0, name.size() - 4);
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  const std::string format = Tile_Extension(Request.Settings.Format);
  const fs::path viewer = Viewer_Files();

  TSave_Folder save(folder);
  Write_Tiles(Pyramid_Data, Layer_Number, Request.Settings, save, base + "_files", Progress);
  if (TStop_Signals::Stop_Asked()) throw std::runtime_error("Stopped by a signal");
  Write_Text(save, name, Deep_Zoom_Descriptor(Layer_Side, format));
  Copy_Folder(viewer, save, Viewer_Folder);
  Write_Text(save, base + ".html", Deep_Zoom_Page(base, Layer_Side, format));
  // The page last: once it is there, all it shows is there too.
  const std::vector<std::string> names = {base + "_files", name, Viewer_Folder, base + ".html"};
  if (TStop_Signals::Stop_Asked()) throw std::runtime_error("Stopped by a signal");
  save.Commit(names);
  return names;
}

}  // namespace

TResult Tiles_Command(const TArguments& Arguments, const TLoad& Load) {
  const auto parsed = Parse(Arguments);
  if (const auto* problem = std::get_if<std::string>(&parsed))
    return {TOutcome::Usage_Error, *problem};
  const TTiles_Request& request = std::get<TTiles_Request>(parsed);

  if (!Load(request.Pyramid)) return {TOutcome::Failed, {}};
  // Declared first, so that it ends the program by the signal it caught only
  // once the temporary folder has been removed.
  const TStop_Signals stop;
  std::vector<std::string> names;
  try {
    TProgress progress(stderr, "orvane-cli: writing tiles", isatty(STDERR_FILENO) == 1);
    names = Write_Deep_Zoom(request, progress);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "orvane-cli: %s: %s\n", request.Output.c_str(),
                 Failure_Text(error).c_str());
    return {TOutcome::Failed, {}};
  }
  const fs::path folder = fs::path(request.Output).parent_path();
  for (const std::string& name : names) std::printf("File Saved (%s)\n", (folder / name).c_str());
  std::fflush(stdout);
  return {TOutcome::Done, {}};
}

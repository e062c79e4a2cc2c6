#include "DeepZoom.h"

#include <filesystem>
#include <stdexcept>

#include "DeepZoomPage.h"
#include "DeepZoomTiles.h"
#include "SaveFolder.h"
#include "StopSignals.h"
#include "ViewerFiles.h"

namespace {

void Write_Text(const TSave_Folder& Folder, const std::string& Name, const std::string& Text) {
  Folder.Write_File(Name, Text.data(), static_cast<std::int64_t>(Text.size()));
}

void Stop_If_Asked() {
  if (TStop_Signals::Stop_Asked()) throw std::runtime_error("Stopped by a signal");
}

}  // namespace

std::vector<std::string> Write_Deep_Zoom(const TCell* Pyramid, std::int32_t L,
                                         const std::string& Output, const TTile_Settings& Settings,
                                         const TProgress_Report& Progress) {
  namespace fs = std::filesystem;
  const fs::path output(Output);
  const std::string name = output.filename();
  const std::string base = name.substr(0, name.size() - 4);
  const fs::path folder = output.has_parent_path() ? output.parent_path() : fs::path(".");
  const std::string format = Tile_Extension(Settings.Format);
  const std::int32_t side = Layer_Geometry(L).Side;

  TSave_Folder save(folder);
  Write_Tiles(Pyramid, L, Settings, save, base + "_files", Progress);
  Stop_If_Asked();
  Write_Text(save, name, Deep_Zoom_Descriptor(side, format));
  Copy_Viewer(save);
  Write_Text(save, base + ".html", Deep_Zoom_Page(base, side, format));
  // The page last: once it is there, all it shows is there too.
  const std::vector<std::string> names = {base + "_files", name, Viewer_Folder, base + ".html"};
  Stop_If_Asked();
  save.Commit(names);
  return names;
}

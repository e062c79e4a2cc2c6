#include "DeepZoom.h"

#include <stdexcept>

#include "DeepZoomNames.h"
#include "DeepZoomPage.h"
#include "DeepZoomTiles.h"
#include "OwnOutputs.h"
#include "SaveFolder.h"
#include "StopSignals.h"
#include "ViewerFiles.h"

namespace {

void Write_Text(const TSave_Folder& Folder, const std::string& Name, const std::string& Text) {
  Folder.Write_File(Name, Text.data(), static_cast<std::int64_t>(Text.size()));
}

}  // namespace

std::vector<std::string> Write_Deep_Zoom(const TCell* Pyramid, std::int32_t L,
                                         const std::string& Input, const std::string& Output,
                                         const TTile_Settings& Settings,
                                         const TProgress_Report& Progress) {
  const TDeep_Zoom_Names names(Output);
  const std::string format = Tile_Extension(Settings.Format);
  const std::int32_t side = Layer_Geometry(L).Side;
  const TViewer_Files viewer;
  // Refused before anything is made; and again once the image is whole, for
  // what was put in the way meanwhile.
  bool viewer_there = Check_Own_Outputs(Input, names, viewer);

  TSave_Folder save(names.Folder);
  Write_Tiles(Pyramid, L, Settings, save, names.Files, Progress);
  TStop_Signals::Stop_If_Asked();
  Write_Text(save, names.Descriptor, Deep_Zoom_Descriptor(side, format));
  if (!viewer_there) viewer.Copy_Into(save, Viewer_Folder);
  Write_Text(save, names.Page, Deep_Zoom_Page(names.Base, side, format));
  TStop_Signals::Stop_If_Asked();
  const bool viewer_made = !viewer_there;
  viewer_there = Check_Own_Outputs(Input, names, viewer);
  // The viewer a folder shares is brought up to date before the image that
  // uses it: the old page works with it as well as the new one.
  if (viewer_there) viewer.Bring_Up_To_Date(names.Folder / Viewer_Folder);
  TStop_Signals::Stop_If_Asked();
  // The page last: once it is there, all it shows is there too.
  std::vector<std::string> committed = {names.Files, names.Descriptor};
  if (viewer_made && !viewer_there) committed.emplace_back(Viewer_Folder);
  committed.push_back(names.Page);
  save.Commit(committed);
  return {names.Files, names.Descriptor, Viewer_Folder, names.Page};
}

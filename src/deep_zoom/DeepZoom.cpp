/*
 * Saves a pyramid as a Deep Zoom image by handing Save_With_Shared_Folders two callbacks, one that
 * checks the names about to be taken and one that writes the tiles and then the two texts about
 * them.
 */
#include "DeepZoom.h"

#include "DeepZoomNames.h"
#include "DeepZoomPage.h"
#include "DeepZoomTiles.h"
#include "OwnOutputs.h"
#include "SharedFolderSave.h"
#include "StopSignals.h"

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
  // Both callbacks and the pointer in Shared refer to locals of this function, so none of them may
  // be used after it returns.
  return Save_With_Shared_Folders({
      .Folder = names.Folder,
      .Shown_Folder = names.Shown_Folder,
      .Shared = {&viewer},
      .Check = [&](TChecked_Names& Checked) { Check_Own_Outputs(Input, names, viewer, Checked); },
      .Write =
          [&](const TSave_Folder& Save) {
            Write_Tiles(Pyramid, L, Settings, Save, names.Files, Progress);
            // Write_Tiles returns without raising when a signal stops it early, so the question is
            // put again before a descriptor and a page are written for tiles that may be
            // incomplete.
            TStop_Signals::Stop_If_Asked();
            Write_Text(Save, names.Descriptor, Deep_Zoom_Descriptor(side, format));
            Write_Text(Save, names.Page, Deep_Zoom_Page(names.Base, side, format));
          },
      .First = {names.Files, names.Descriptor},
      .Page = names.Page,
  });
}

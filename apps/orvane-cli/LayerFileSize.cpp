/*
 * Reports a layer file whose size differs from what its extension's layer holds. It stays silent
 * when the extension names no layer, stat fails, the file is not a regular one or the sizes agree.
 */
#include "LayerFileSize.h"

#include <sys/stat.h>

#include "DefinePyramidUnit.h"
#include "FailureText.h"
#include "FileNames.h"

void Tell_Layer_File_Size(const std::string& File) {
  const std::string extension = Extract_File_Ext(File);
  const std::int32_t layer = Layer_From_Extension(extension);
  struct stat st {};
  if (layer < 0 || stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::int64_t holds = Layer_Geometry(layer).Cells;
  if (st.st_size == holds) return;
  Report_Line(File + ": " + std::to_string(st.st_size) + " bytes, but a " + extension +
                  " layer holds " + std::to_string(holds) + " bytes",
              {File});
}

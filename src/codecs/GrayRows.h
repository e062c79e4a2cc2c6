#pragma once
// The rows a reader decodes, in the order the file stores them, placed into
// the buffer the reading was given, turned as the picture's orientation says.

#include <cstdint>
#include <vector>

#include "PictureReaders.h"

class TGray_Rows {
public:
  // A picture stored as Width x Height cells, to be shown turned by
  // Orientation (1 to 8, as EXIF and TIFF number them: 1 as stored, 6 turned
  // a quarter clockwise, ...). Asks the reading for the buffer at once.
  TGray_Rows(const TPicture_Reading& Reading, std::int64_t Width, std::int64_t Height,
             int Orientation = 1);

  // Where the next stored row's Width cells go; placed by the call after.
  TCell* Next_Row();
  // Places what is still gathered; the buffer is then whole.
  void Finish();

  // Whether stored rows go straight into the buffer (the picture is shown as
  // stored). A reader that does not decode rows in order may then write each
  // at Row_At and go past it with Next_Row later, which tells the progress.
  bool Straight() const { return Band_Rows == 0; }
  TCell* Row_At(std::int64_t Y) const { return Cells + Y * Width; }

private:
  void Place();

  const TPicture_Reading& Reading;
  const std::int64_t Width, Height;
  // Where stored cell (x, y) goes: Origin + x * Step_X + y * Step_Y.
  std::int64_t Origin = 0, Step_X = 1, Step_Y = 0;
  TCell* Cells = nullptr;
  // Rows gathered before they are placed, unless they go straight in.
  std::vector<TCell> Band;
  std::int64_t Band_Rows = 0, Filled = 0;
  std::int64_t Next = 0;  // the stored row Next_Row gives next
};

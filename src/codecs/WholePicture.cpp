/*
 * Hands the writer a complete picture as one band, marked the last.
 */
#include "PictureWriter.h"

void Write_Whole_Picture(TPicture_Writer& Writer, const TCell* Rows, std::int32_t Side) {
  TBand band;
  band.Rows = Rows;
  band.Count = Side;
  band.Last = true;
  Writer.Encode(band);
  Writer.Write(&band, 1);
  Writer.Finish();
}

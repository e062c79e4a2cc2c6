#pragma once
// An 8-bit gray picture written in bands of rows from the top. The bands are
// encoded on any worker, several at once, and written to the sink in order.

#include <cstdint>
#include <memory>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PictureSink.h"
#include "Workers.h"

// One band of rows and what a writer made of it.
struct TBand {
  // The band's Count rows of Side cells each from row First, and the row
  // above them when the writer asks for it and there is one, else null.
  const TCell* Rows = nullptr;
  const TCell* Above = nullptr;
  std::int32_t First = 0;
  std::int32_t Count = 0;
  bool Last = false;
  std::vector<unsigned char> Bytes;
};

class TPicture_Writer {
public:
  virtual ~TPicture_Writer() = default;
  // How many cells a band should hold at least; 0 for no more than the rows
  // come out of Z-order at a time.
  virtual std::int64_t Band_Cells() const = 0;
  // How many cells one write to the sink should take at least, from the
  // rows of consecutive bands that follow one another in memory.
  virtual std::int64_t Write_Cells() const = 0;
  // Whether a band needs the row above it.
  virtual bool Wants_Row_Above() const = 0;
  // Makes the sink's bytes of Band; may run on several workers at once.
  virtual void Encode(TBand& Band) const = 0;
  // What holds the workers back that take the bands out of Z-order and
  // encode them: the compression when Encode compresses, else the memory.
  virtual TPass_Bound Band_Bound() const = 0;
  // Writes Count consecutive bands, the bands in order from the top; when
  // Write_Cells asks for more than one band, their rows follow one another.
  virtual void Write(const TBand* Bands, int Count) = 0;
  // Ends the picture once every band has been written.
  virtual void Finish() = 0;
};

// Writes a whole picture of Side rows held in memory, as one band.
void Write_Whole_Picture(TPicture_Writer& Writer, const TCell* Rows, std::int32_t Side);

// Binary PGM ("P5", maximum 255).
std::unique_ptr<TPicture_Writer> Pgm_Writer(TPicture_Sink& Sink, std::int32_t Side);
// PNG: gray, 8 bits, not interlaced; each row filtered against the one above
// it and each band deflated on its own, the bands joined into one zlib stream
// (PngBands.h).
std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& Sink, std::int32_t Side);
// Baseline JPEG through libjpeg: one gray component, Quality 1 to 100, and
// Huffman tables made for the picture (so libjpeg holds its coefficients,
// 2 bytes a cell, until Finish: meant for tiles). Its bands are compressed as
// they are written, in order, on the calling thread.
std::unique_ptr<TPicture_Writer> Jpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality);

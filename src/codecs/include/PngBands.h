#pragma once
// PNG in bands: gray, 8 bits, not interlaced. Each band is filtered and
// deflated on its own, with no dictionary from the band before, and ends on a
// byte boundary (Z_SYNC_FLUSH), the last one with the final block: the bands'
// outputs joined after the zlib header are one deflate stream, as parallel
// gzip tools make it. The stream's checksum is joined from the bands'
// (adler32_combine). Each band is one IDAT chunk; the checksum follows in a
// chunk of its own. Where there is more than one band, a private chunk before
// them (Png_Bands_Chunk, unsafe to copy: an editor that rewrites the data
// drops it) holds the rows of each band but the last, a 4-byte big-endian
// number, so that a reader can inflate the bands side by side. How the rows
// are filtered is the subclass's.

#include <cstdint>
#include <string>
#include <vector>

#include "PictureWriter.h"

// The private chunk's type: ancillary, private, unsafe to copy.
inline constexpr char Png_Bands_Chunk[] = "bnDS";

class TPng_Band_Writer : public TPicture_Writer {
public:
  // Level (0 to 9) and Strategy (Z_RLE, Z_DEFAULT_STRATEGY ...) are zlib's.
  TPng_Band_Writer(TPicture_Sink& Sink, std::int32_t Side, int Level, int Strategy);

  std::int64_t Band_Cells() const final;
  std::int64_t Write_Cells() const final;
  bool Wants_Row_Above() const final;
  void Encode(TBand& Band) const final;
  TPass_Bound Band_Bound() const final;
  void Write(const TBand* Bands, int Count) final;
  void Finish() final;

protected:
  // Band's rows filtered into Out, each row as its filter type and then its
  // Side bytes; Above is the row above the band, zeros above the first one.
  virtual void Filter(const TBand& Band, const TCell* Above, unsigned char* Out) const = 0;

  const std::int32_t Side;

private:
  // A band's part of the deflated data: its checksum and its length before
  // compression.
  struct TPart {
    std::uint32_t Adler = 1;
    std::int64_t Length = 0;
  };

  void Deflate(const std::vector<unsigned char>& Filtered, TBand& Band) const;
  void Write_Chunk(const char* Type, const std::vector<unsigned char>& Data);

  TPicture_Sink& Sink;
  const int Level;
  const int Strategy;
  const std::vector<TCell> Zeros;
  // Each band's part by the band's first row: the workers that encode bands
  // at once each fill an entry of its own.
  mutable std::vector<TPart> Parts;
  std::uint32_t Adler = 1;
};

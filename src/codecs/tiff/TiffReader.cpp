/*
 * Turns an open TIFF into rows of gray cells, handed to TGray_Rows from the top down. Read first
 * refuses the sample layouts it cannot convert, then has the directory's claims checked, and only
 * then sets up the conversion and the row target. Decoding is offered to Read_Tiff_Pieces; if that
 * declines, Read_Strips or Read_Tiles does the work on the reader's own handle. The same to_gray
 * conversion serves all three ways, so they differ only in how stored rows reach it.
 */
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "IoErrors.h"
#include "Readers.h"
#include "TiffFile.h"
#include "TiffLayout.h"
#include "TiffPieces.h"

namespace {

class TTiff_Reader {
public:
  // The parameter hides the member of the same name, so this->File is the TIFF wrapper while plain
  // File is still the stdio stream.
  explicit TTiff_Reader(std::FILE* File)
      : Source(File), File(File), Tiff(this->File.Tiff()), File_Size(Size_Of(File)) {
    if (Tiff == nullptr) this->File.Raise_Unreadable();
  }
  TTiff_Reader(const TTiff_Reader&) = delete;
  TTiff_Reader& operator=(const TTiff_Reader&) = delete;

  void Read(const TPicture_Reading& Reading) {
    const auto samples = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_SAMPLESPERPIXEL);
    const auto bits = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_BITSPERSAMPLE);
    const auto format = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_SAMPLEFORMAT);
    const auto planes = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_PLANARCONFIG);
    const auto photometric = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_PHOTOMETRIC);
    const auto compression = Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_COMPRESSION);
    // Alpha is settled before the colours are counted: two samples with a marked alpha give one
    // colour, while two without one stay at 2 and are refused below. Four samples work the same
    // way, giving 3 or a refused 4.
    const TAlpha alpha = Alpha_Of(samples);
    const int colours = samples - (alpha == TAlpha::None ? 0 : 1);
    if (colours != 1 && colours != 3)
      Unreadable("TIFF with " + std::to_string(samples) +
                 " samples per pixel (1 or 3 are read, each with or without alpha)");
    if (bits != 8 && bits != 16)
      Unreadable("TIFF with " + std::to_string(bits) + " bits per sample (8 or 16 are read)");
    if (format != SAMPLEFORMAT_UINT) Unreadable("TIFF of samples other than unsigned integers");
    // With a single sample per pixel both planar settings store the same bytes, so the tag matters
    // only above one.
    if (samples > 1 && planes != PLANARCONFIG_CONTIG)
      Unreadable("TIFF with separate colour planes");
    const bool white_is_0 = photometric == PHOTOMETRIC_MINISWHITE;
    if (colours == 1 && photometric != PHOTOMETRIC_MINISBLACK && !white_is_0)
      Unreadable("TIFF of one sample that is not gray (a palette, say)");
    const bool ycbcr_jpeg =
        colours == 3 && photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG;
    // libjpeg turns the colours back into RGB, on every handle of the file.
    const auto set_up = [&](TIFF* Handle) {
      if (ycbcr_jpeg) TIFFSetField(Handle, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    };
    // The colour mode has to be set before the layout check and the reads below, since libtiff's
    // tile and scanline sizes for subsampled YCbCr depend on it.
    if (ycbcr_jpeg)
      set_up(Tiff);
    else if (colours == 3 && photometric != PHOTOMETRIC_RGB)
      Unreadable("TIFF of three samples that are not RGB");

    const auto width = std::int64_t(Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_IMAGEWIDTH));
    const auto height = std::int64_t(Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_IMAGELENGTH));
    if (width == 0 || height == 0) Unreadable("TIFF of no cells");
    if (white_is_0 && alpha != TAlpha::None) Unreadable("TIFF with alpha over white as 0");
    // Comes before the row target and the decode buffers are made, so a false claim of size is
    // refused before memory is spent on it.
    Check_Tiff_Layout(Tiff, File_Size, width, height);
    const TGray_Samples gray(colours, bits == 16 ? 65535 : 255, alpha, Reading.Background);
    TGray_Rows rows(Reading, width, height, Tiff_Field<std::uint16_t>(Tiff, TIFFTAG_ORIENTATION));
    auto to_gray = [&](const unsigned char* Stored, std::int64_t Count, TCell* Cells) {
      gray.From_Stored(Stored, bits == 16, Count, Cells);
      // The flip works on finished 8-bit cells, so it is the same for both depths: a cell of 0
      // becomes 255, and 200 becomes 55.
      if (white_is_0)
        for (std::int64_t x = 0; x < Count; ++x) Cells[x] = TCell(255 - Cells[x]);
    };
    // Bytes per pixel as stored, alpha included: 16-bit RGB with alpha takes 4 * 2 = 8.
    const std::size_t pixel = std::size_t(samples) * (bits / 8);
    const auto to_row = [&](const unsigned char* Stored) {
      to_gray(Stored, width, rows.Next_Row());
    };
    // A false return means no row has been handed over, so the readers below can start at the top
    // without repeating any. The workers' handles get set_up as well, or their JPEG data would
    // come out as YCbCr.
    if (!Read_Tiff_Pieces(Tiff, fileno(Source), width, height, pixel, set_up, to_row)) {
      if (TIFFIsTiled(Tiff))
        Read_Tiles(width, height, pixel, to_gray, rows);
      else
        Read_Strips(width, height, pixel, to_gray, rows);
    }
    rows.Finish();
  }

private:
  // A sample beyond the colours is alpha when the file says it is.
  TAlpha Alpha_Of(std::uint16_t Samples) {
    // The pointer libtiff returns refers to its own array, so it is not freed here. Exactly one
    // extra sample must be declared; any other count is taken as no alpha, and Read then refuses
    // the picture by its colour count.
    std::uint16_t count = 0;
    std::uint16_t* extra = nullptr;
    if (Samples != 2 && Samples != 4) return TAlpha::None;
    if (TIFFGetField(Tiff, TIFFTAG_EXTRASAMPLES, &count, &extra) != 1 || count != 1)
      return TAlpha::None;
    if (extra[0] == EXTRASAMPLE_ASSOCALPHA) return TAlpha::Premultiplied;
    return extra[0] == EXTRASAMPLE_UNASSALPHA ? TAlpha::Straight : TAlpha::None;
  }

  template <typename TGray>
  void Read_Strips(std::int64_t Width, std::int64_t Height, std::size_t Pixel, TGray& To_Gray,
                   TGray_Rows& Rows) {
    // libtiff writes a whole scanline of its own reckoning, while To_Gray reads Width * Pixel
    // bytes; the larger of the two is enough for both.
    std::vector<unsigned char> stored(
        std::max<std::size_t>(Width * Pixel, TIFFScanlineSize64(Tiff)));
    for (std::int64_t y = 0; y < Height; ++y) {
      if (TIFFReadScanline(Tiff, stored.data(), std::uint32_t(y), 0) != 1) File.Raise_Unreadable();
      To_Gray(stored.data(), Width, Rows.Next_Row());
    }
  }

  // A row of tiles at a time, each tile's rows made gray into their place:
  // in the picture's buffer when its rows go straight there, else in a band
  // of the tiles' height handed on after.
  template <typename TGray>
  void Read_Tiles(std::int64_t Width, std::int64_t Height, std::size_t Pixel, TGray& To_Gray,
                  TGray_Rows& Rows) {
    const auto width = std::int64_t(Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_TILEWIDTH));
    const auto height = std::int64_t(Tiff_Field<std::uint32_t>(Tiff, TIFFTAG_TILELENGTH));
    const std::size_t tile_row = std::size_t(width) * Pixel;
    std::vector<unsigned char> tile(std::size_t(TIFFTileSize64(Tiff)));
    // The loops below step through the tile by tile_row for up to height rows, so a shorter buffer
    // would be read past its end.
    if (tile.size() < tile_row * std::size_t(height))
      Unreadable("TIFF: tiles of a size that does not add up");
    // A band never needs more rows than the picture has: tiles 256 high over a picture of 100 rows
    // take a band of 100.
    std::vector<TCell> band(Rows.Straight() ? 0 : std::size_t(std::min(height, Height) * Width));
    for (std::int64_t top = 0; top < Height; top += height) {
      const std::int64_t count = std::min(height, Height - top);
      const auto row_of = [&](std::int64_t Y) {
        return Rows.Straight() ? Rows.Row_At(top + Y) : band.data() + Y * Width;
      };
      for (std::int64_t left = 0; left < Width; left += width) {
        if (TIFFReadTile(Tiff, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0) < 0)
          File.Raise_Unreadable();
        // Tiles at the right edge are padded. With a width of 1000 and tiles of 256, the last
        // starts at 768 and gives 232 cells, though its rows still lie tile_row bytes apart.
        const std::int64_t used = std::min(width, Width - left);
        for (std::int64_t y = 0; y < count; ++y)
          To_Gray(tile.data() + std::size_t(y) * tile_row, used, row_of(y) + left);
      }
      // Next_Row is called for each row even when the cells are already in place, so both ways
      // take the rows in the same order and number; only the band needs copying.
      for (std::int64_t y = 0; y < count; ++y) {
        TCell* to = Rows.Next_Row();
        if (!Rows.Straight()) std::copy_n(row_of(y), Width, to);
      }
    }
  }

  static std::uint64_t Size_Of(std::FILE* File) {
    struct stat st {};
    if (fstat(fileno(File), &st) != 0) Raise_Errno();
    return std::uint64_t(st.st_size);
  }

  std::FILE* const Source;
  // Must stay declared before Tiff, which is initialised from it: members are initialised in order
  // of declaration, whatever the constructor's list says.
  const TTiff_File File;
  TIFF* const Tiff;
  const std::uint64_t File_Size;
};

}  // namespace

void Read_Tiff(std::FILE* File, const TPicture_Reading& Reading) {
  TTiff_Reader reader(File);
  reader.Read(Reading);
}

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ExifOrientation.h"
#include "GrayRows.h"
#include "JpegLibrary.h"
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "Readers.h"

namespace {

// What libjpeg may take beside its rows. A progressive picture, or one in
// several scans, is held whole as coefficients (2 bytes a sample) until its
// last scan: a 4:2:0 one of 4096 x 4096 takes 49 MiB. One that needs more is
// refused; libjpeg-turbo keeps nothing on disk, so there is no slower way.
constexpr long Decoder_Memory = 56L << 20;

// The gray of a row of CMYK cells as libjpeg gives them: Adobe's files hold
// each sample inverted (255 for no ink), others as it is. Each colour is its
// sample times black's, as the rest of light; then the Rec. 601 luma.
void Cmyk_To_Gray(const JSAMPLE* In, std::int64_t Count, bool Inverted, TCell* Out) {
  constexpr std::uint64_t whole = 1000 * 255;
  for (std::int64_t i = 0; i < Count; ++i, In += 4) {
    std::uint64_t s[4] = {In[0], In[1], In[2], In[3]};
    if (!Inverted)
      for (std::uint64_t& v : s) v = 255 - v;
    const std::uint64_t weighted = (299 * s[0] + 587 * s[1] + 114 * s[2]) * s[3];
    Out[i] = TCell((2 * weighted + whole) / (2 * whole));
  }
}

// The orientation of the first APP1 segment that is an EXIF block with one.
int Orientation_Of(const jpeg_decompress_struct& Info) {
  for (jpeg_saved_marker_ptr m = Info.marker_list; m != nullptr; m = m->next)
    if (m->marker == JPEG_APP0 + 1)
      if (const int orientation = Exif_Orientation(m->data, m->data_length); orientation != 1)
        return orientation;
  return 1;
}

}  // namespace

void Read_Jpeg(std::FILE* File, const TPicture_Reading& Reading) {
  TJpeg_Decompressor jpeg;
  jpeg_decompress_struct& info = jpeg.Info;
  std::unique_ptr<TGray_Rows> rows;
  std::vector<JSAMPLE> inks;
  const bool read = jpeg.Errors.Call([&] {
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = Decoder_Memory;
    jpeg_stdio_src(&info, File);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    const J_COLOR_SPACE stored = info.jpeg_color_space;
    const bool cmyk = stored == JCS_CMYK || stored == JCS_YCCK;
    if (stored != JCS_GRAYSCALE && stored != JCS_YCbCr && stored != JCS_RGB && !cmyk)
      Unreadable("JPEG in another colour space than gray, YCbCr, RGB, CMYK or YCCK");
    // A YCbCr picture's Y is its luma; libjpeg weighs RGB pictures by Rec.
    // 601; YCCK comes out as CMYK.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    info.dct_method = JDCT_ISLOW;
    rows = std::make_unique<TGray_Rows>(Reading, info.image_width, info.image_height,
                                        Orientation_Of(info));
    jpeg_start_decompress(&info);
    if (cmyk) inks.resize(std::size_t(info.output_width) * 4);
    while (info.output_scanline < info.output_height) {
      TCell* cells = rows->Next_Row();
      JSAMPROW row = cmyk ? inks.data() : cells;
      jpeg_read_scanlines(&info, &row, 1);
      if (cmyk) Cmyk_To_Gray(row, info.output_width, info.saw_Adobe_marker, cells);
    }
    jpeg_finish_decompress(&info);
  });
  if (read) {
    rows->Finish();
    return;
  }
  const int code = jpeg.Errors.Code();
  if (code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  if (code == JERR_NO_BACKING_STORE)
    Unreadable("JPEG: the picture of " + std::to_string(info.image_width) + " x " +
               std::to_string(info.image_height) + " needs more than " +
               std::to_string(Decoder_Memory >> 20) +
               " MiB to decode (it is progressive or in several scans)");
  Unreadable(code == JWRN_JPEG_EOF ? "truncated JPEG: the file ends before the picture"
                                   : "JPEG: " + jpeg.Errors.Message());
}

#include <memory>
#include <string>

#include "GrayRows.h"
#include "JpegLibrary.h"
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "Readers.h"

void Read_Jpeg(std::FILE* File, const TPicture_Reading& Reading) {
  TJpeg_Decompressor jpeg;
  jpeg_decompress_struct& info = jpeg.Info;
  std::unique_ptr<TGray_Rows> rows;
  const bool read = jpeg.Errors.Call([&] {
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, File);
    jpeg_read_header(&info, TRUE);
    const J_COLOR_SPACE stored = info.jpeg_color_space;
    if (stored != JCS_GRAYSCALE && stored != JCS_YCbCr && stored != JCS_RGB)
      Unreadable("JPEG in CMYK or another colour space than gray, YCbCr or RGB");
    // A YCbCr picture's Y is its luma; libjpeg weighs RGB pictures by Rec. 601.
    info.out_color_space = JCS_GRAYSCALE;
    info.dct_method = JDCT_ISLOW;
    rows = std::make_unique<TGray_Rows>(Reading, info.image_width, info.image_height);
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = rows->Next_Row();
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  });
  if (!read)
    Unreadable(jpeg.Errors.Code() == JWRN_JPEG_EOF
                   ? "truncated JPEG: the file ends before the picture"
                   : "JPEG: " + jpeg.Errors.Message());
  rows->Finish();
}

#include <memory>
#include <string>

#include "GrayBand.h"
#include "JpegLibrary.h"
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "Readers.h"

void Read_Jpeg(std::FILE* File, const TPicture_Reading& Reading) {
  TJpeg_Decompressor jpeg;
  jpeg_decompress_struct& info = jpeg.Info;
  std::unique_ptr<TGray_Band> band;
  const bool read = jpeg.Errors.Call([&] {
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, File);
    jpeg_read_header(&info, TRUE);
    const std::int32_t side = Layer_Side_Of(info.image_width, info.image_height);
    const J_COLOR_SPACE stored = info.jpeg_color_space;
    if (stored != JCS_GRAYSCALE && stored != JCS_YCbCr && stored != JCS_RGB)
      Unreadable("JPEG in CMYK or another colour space than gray, YCbCr or RGB");
    Reading.Sized(side);
    // A YCbCr picture's Y is its luma; libjpeg weighs RGB pictures by Rec. 601.
    info.out_color_space = JCS_GRAYSCALE;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    band = std::make_unique<TGray_Band>(Reading, side);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = band->Next_Row();
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  });
  if (!read)
    Unreadable(jpeg.Errors.Code() == JWRN_JPEG_EOF
                   ? "truncated JPEG: the file ends before the picture"
                   : "JPEG: " + jpeg.Errors.Message());
  band->Flush();
}

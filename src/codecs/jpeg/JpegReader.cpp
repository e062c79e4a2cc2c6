#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <string>
#include <vector>

#include "GrayBand.h"
#include "Readers.h"

namespace {

struct TJpeg {
  jpeg_decompress_struct Info{};
  jpeg_error_mgr Errors{};
  std::jmp_buf Failed{};
  std::string Failure;
  bool Created = false;
  ~TJpeg() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

void Fail(j_common_ptr Info) {
  auto& jpeg = *static_cast<TJpeg*>(Info->client_data);
  char text[JMSG_LENGTH_MAX];
  Info->err->format_message(Info, text);
  if (jpeg.Failure.empty()) jpeg.Failure = std::string("JPEG: ") + text;
  std::longjmp(jpeg.Failed, 1);
}

// libjpeg's warnings are damaged data that it would paper over, a file cut
// short filled with gray among them: here they fail the reading.
void Warned(j_common_ptr Info, int Level) {
  if (Level >= 0) return;
  auto& jpeg = *static_cast<TJpeg*>(Info->client_data);
  if (Info->err->msg_code == JWRN_JPEG_EOF)
    jpeg.Failure = "truncated JPEG: the file ends before the picture";
  Fail(Info);
}

}  // namespace

void Read_Jpeg(std::FILE* File, const TPicture_Reading& Reading) {
  TJpeg jpeg;
  jpeg.Info.err = jpeg_std_error(&jpeg.Errors);
  jpeg.Errors.error_exit = Fail;
  jpeg.Errors.emit_message = Warned;
  jpeg.Info.client_data = &jpeg;
  std::unique_ptr<TGray_Band> band;
  if (setjmp(jpeg.Failed) != 0) Unreadable(jpeg.Failure);
  jpeg_create_decompress(&jpeg.Info);
  jpeg.Created = true;
  jpeg_stdio_src(&jpeg.Info, File);
  jpeg_read_header(&jpeg.Info, TRUE);
  const std::int32_t side = Layer_Side_Of(jpeg.Info.image_width, jpeg.Info.image_height);
  const J_COLOR_SPACE stored = jpeg.Info.jpeg_color_space;
  if (stored != JCS_GRAYSCALE && stored != JCS_YCbCr && stored != JCS_RGB)
    Unreadable("JPEG in CMYK or another colour space than gray, YCbCr or RGB");
  Reading.Sized(side);
  // A YCbCr picture's Y is its luma; libjpeg weighs RGB pictures by Rec. 601.
  jpeg.Info.out_color_space = JCS_GRAYSCALE;
  jpeg.Info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&jpeg.Info);
  band = std::make_unique<TGray_Band>(Reading, side);
  while (jpeg.Info.output_scanline < jpeg.Info.output_height) {
    JSAMPROW row = band->Next_Row();
    jpeg_read_scanlines(&jpeg.Info, &row, 1);
  }
  jpeg_finish_decompress(&jpeg.Info);
  band->Flush();
}

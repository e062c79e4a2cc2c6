#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "Readers.h"
#include "RowPipeline.h"

namespace {

struct TPng {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::string Failure;
  ~TPng() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

// libpng's warnings are of what it reads past (a colour profile it finds
// wrong, say): nothing is printed, as for libjpeg's and libtiff's.
void Ignore_Warning(png_structp, png_const_charp) {}

void Failed(png_structp Png, png_const_charp Message) {
  auto& png = *static_cast<TPng*>(png_get_error_ptr(Png));
  if (png.Failure.empty()) png.Failure = std::string("PNG: ") + Message;
  png_longjmp(Png, 1);
}

void Read_Bytes(png_structp Png, png_bytep Bytes, png_size_t Count) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(Png));
  if (std::fread(Bytes, 1, Count, file) == Count) return;
  auto& png = *static_cast<TPng*>(png_get_error_ptr(Png));
  png.Failure = std::ferror(file) ? "PNG: the file could not be read"
                                  : "truncated PNG: the file ends before the picture";
  png_longjmp(Png, 1);
}

}  // namespace

void Read_Png(std::FILE* File, const TPicture_Reading& Reading) {
  TPng png;
  png.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &png, Failed, Ignore_Warning);
  if (png.Png == nullptr) throw std::bad_alloc();
  png.Info = png_create_info_struct(png.Png);
  if (png.Info == nullptr) throw std::bad_alloc();
  // Whatever is made between here and the end is let go before a failure is
  // raised: the longjmp jumps over destructors, so nothing with one is live.
  std::unique_ptr<TGray_Rows> cells;
  std::unique_ptr<TGray_Samples> gray;
  std::unique_ptr<TRow_Pipeline> pipeline;
  std::vector<png_bytep> rows;
  std::vector<png_byte> whole;
  if (setjmp(png_jmpbuf(png.Png)) != 0) Unreadable(png.Failure);
  png_set_read_fn(png.Png, File, Read_Bytes);
  png_set_user_limits(png.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_read_info(png.Png, png.Info);
  const png_uint_32 width = png_get_image_width(png.Png, png.Info);
  const png_uint_32 height = png_get_image_height(png.Png, png.Info);

  const int type = png_get_color_type(png.Png, png.Info);
  const int depth = png_get_bit_depth(png.Png, png.Info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png.Png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0 && depth < 8) png_set_expand_gray_1_2_4_to_8(png.Png);
  // A transparent colour or palette entries with alpha: alpha like any other.
  if (png_get_valid(png.Png, png.Info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png.Png);
  if (depth == 16) png_set_swap(png.Png);
  const int passes = png_set_interlace_handling(png.Png);
  png_read_update_info(png.Png, png.Info);
  const int samples = png_get_channels(png.Png, png.Info);
  const bool words = png_get_bit_depth(png.Png, png.Info) == 16;
  // Gray, gray and alpha, colour, colour and alpha.
  const bool alpha = samples == 2 || samples == 4;
  gray =
      std::make_unique<TGray_Samples>(samples >= 3 ? 3 : 1, words ? 65535 : 255,
                                      alpha ? TAlpha::Straight : TAlpha::None, Reading.Background);
  cells = std::make_unique<TGray_Rows>(Reading, width, height);
  const std::size_t row_bytes = png_get_rowbytes(png.Png, png.Info);

  auto to_gray = [&](const png_byte* stored) {
    TCell* row_cells = cells->Next_Row();
    if (words)
      gray->From_Words(reinterpret_cast<const std::uint16_t*>(stored), width, row_cells);
    else
      gray->From_Bytes(stored, width, row_cells);
  };
  if (passes == 1) {
    // The inflating keeps this thread; the rows become gray on another.
    pipeline = std::make_unique<TRow_Pipeline>(row_bytes, to_gray);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png.Png, pipeline->Next_Row(), nullptr);
    pipeline->Finish();
  } else {
    // An interlaced picture is whole only after its last pass.
    whole.resize(row_bytes * height);
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = whole.data() + row_bytes * y;
    png_read_image(png.Png, rows.data());
    for (png_uint_32 y = 0; y < height; ++y) to_gray(rows[y]);
  }
  png_read_end(png.Png, nullptr);
  cells->Finish();
}

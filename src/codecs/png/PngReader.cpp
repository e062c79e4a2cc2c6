#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "GrayRows.h"
#include "GraySamples.h"
#include "PngBandsReader.h"
#include "Readers.h"
#include "RowPipeline.h"

namespace {

// The most libpng may take for one chunk, and the most ancillary chunks it
// keeps: a chunk's length is only a claim until its bytes are read. An
// ancillary chunk too long is only warned of, and libpng asks for its memory
// all the same: a block above Largest_Block is refused, and the chunk skipped.
// The largest block a picture needs is a row, of 8 bytes a cell.
constexpr png_alloc_size_t Largest_Chunk = 8 << 20;
constexpr png_alloc_size_t Largest_Block = 16 << 20;
constexpr png_uint_32 Most_Chunks = 1000;

struct TPng {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::string Failure;
  bool Out_Of_Memory = false;
  ~TPng() { png_destroy_read_struct(&Png, &Info, nullptr); }
};

TPng& Of(png_structp Png) { return *static_cast<TPng*>(png_get_error_ptr(Png)); }

// libpng's warnings are of what it reads past (a colour profile it finds
// wrong, say): nothing is printed, as for libjpeg's and libtiff's.
void Ignore_Warning(png_structp, png_const_charp) {}

void Failed(png_structp Png, png_const_charp Message) {
  auto& png = Of(Png);
  if (png.Failure.empty()) png.Failure = std::string("PNG: ") + Message;
  png_longjmp(Png, 1);
}

png_voidp Allocate(png_structp Png, png_alloc_size_t Size) {
  if (Size > Largest_Block) return nullptr;
  png_voidp block = std::malloc(Size);
  if (block == nullptr) Of(Png).Out_Of_Memory = true;
  return block;
}
void Release(png_structp, png_voidp Block) { std::free(Block); }

void Read_Bytes(png_structp Png, png_bytep Bytes, png_size_t Count) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(Png));
  if (std::fread(Bytes, 1, Count, file) == Count) return;
  auto& png = Of(Png);
  png.Failure = std::ferror(file) ? "PNG: the file could not be read"
                                  : "truncated PNG: the file ends before the picture";
  png_longjmp(Png, 1);
}

}  // namespace

void Read_Png(std::FILE* File, const TPicture_Reading& Reading) {
  if (Read_Png_In_Bands(File, Reading)) return;
  TPng png;
  png.Png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &png, Failed, Ignore_Warning, &png,
                                     Allocate, Release);
  if (png.Png == nullptr) throw std::bad_alloc();
  png.Info = png_create_info_struct(png.Png);
  if (png.Info == nullptr) throw std::bad_alloc();
  // Whatever is made between here and the end is let go before a failure is
  // raised: the longjmp jumps over destructors, so nothing with one is live.
  std::unique_ptr<TGray_Rows> cells;
  std::unique_ptr<TGray_Samples> gray;
  std::unique_ptr<TRow_Pipeline> pipeline;
  std::vector<png_byte> row;
  std::vector<TCell> line;
  if (setjmp(png_jmpbuf(png.Png)) != 0) {
    if (png.Out_Of_Memory) throw std::bad_alloc();
    Unreadable(png.Failure);
  }
  png_set_read_fn(png.Png, File, Read_Bytes);
  png_set_user_limits(png.Png, 0x7FFFFFFF, 0x7FFFFFFF);
  png_set_chunk_malloc_max(png.Png, Largest_Chunk);
  png_set_chunk_cache_max(png.Png, Most_Chunks);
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
    gray->From_Stored(stored, words, width, cells->Next_Row());
  };
  if (png_get_interlace_type(png.Png, png.Info) == PNG_INTERLACE_NONE) {
    // The inflating keeps this thread; the rows become gray on another.
    pipeline = std::make_unique<TRow_Pipeline>(row_bytes, to_gray);
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png.Png, pipeline->Next_Row(), nullptr);
    pipeline->Finish();
  } else {
    // The passes as libpng stores them, each a small picture of its own (the
    // empty passes of a narrow or short picture are not stored), turned gray
    // and placed: the picture is gathered at one byte a cell.
    row.resize(row_bytes);
    line.resize(width);
    for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass) {
      const png_uint_32 count = PNG_PASS_COLS(width, pass);
      if (count == 0) continue;
      for (png_uint_32 y = 0; y < PNG_PASS_ROWS(height, pass); ++y) {
        png_read_row(png.Png, row.data(), nullptr);
        gray->From_Stored(row.data(), words, count, line.data());
        TCell* to = cells->Row_At(PNG_ROW_FROM_PASS_ROW(y, pass));
        for (png_uint_32 x = 0; x < count; ++x) to[PNG_COL_FROM_PASS_COL(x, pass)] = line[x];
      }
    }
    // The rows are in place: told as done.
    for (png_uint_32 y = 0; y < height; ++y) cells->Next_Row();
  }
  png_read_end(png.Png, nullptr);
  cells->Finish();
}

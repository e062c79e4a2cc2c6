#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <exception>
#include <stdexcept>
#include <string>

#include "PictureWriter.h"

// Settled by measurement on gray pictures of three kinds (docs/performance.md,
// "PNG settings"): each row filtered against the one above, and zlib's
// run-length matching. Trying every filter on every row, as libpng does by
// default, costs more than it saves on gray pictures; no setting compresses
// noise, and these lose least time on it.
const TPng_Settings Chosen_Png_Settings{PNG_FILTER_UP, 1, Z_RLE};

namespace {

// libpng reports errors by a long jump back to the call that set it up. Each
// call into libpng therefore goes through Call, whose frame holds the jump's
// target and nothing that needs destroying; a failure to write the file is
// kept aside as it was raised and raised again once libpng has returned.
class TPng_Writer : public TPicture_Writer {
public:
  TPng_Writer(TPicture_Sink& File, std::int32_t Side, const TPng_Settings& Settings) : File(File) {
    Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &TPng_Writer::On_Error,
                                  &TPng_Writer::On_Warning);
    if (Png == nullptr) throw std::bad_alloc();
    Info = png_create_info_struct(Png);
    if (Info == nullptr) {
      png_destroy_write_struct(&Png, nullptr);
      throw std::bad_alloc();
    }
    try {
      Call([&] {
        png_set_write_fn(Png, this, &TPng_Writer::Write_Data, nullptr);
        png_set_IHDR(Png, Info, static_cast<png_uint_32>(Side), static_cast<png_uint_32>(Side), 8,
                     PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(Png, PNG_FILTER_TYPE_BASE, Settings.Filters);
        png_set_compression_level(Png, Settings.Level);
        png_set_compression_strategy(Png, Settings.Strategy);
        png_write_info(Png, Info);
      });
    } catch (...) {
      png_destroy_write_struct(&Png, &Info);
      throw;
    }
    Row_Bytes = Side;
  }
  ~TPng_Writer() override { png_destroy_write_struct(&Png, &Info); }

  void Write_Rows(const TCell* Rows, std::int32_t Count) override {
    Call([&] {
      for (std::int32_t r = 0; r < Count; ++r)
        png_write_row(Png, Rows + std::int64_t{r} * Row_Bytes);
    });
  }
  void Finish() override {
    Call([&] { png_write_end(Png, Info); });
  }

private:
  template <typename Step>
  void Call(Step step) {
    if (setjmp(png_jmpbuf(Png)) != 0) {
      if (Write_Failure) std::rethrow_exception(Write_Failure);
      throw std::runtime_error("PNG: " + Message);
    }
    step();
  }

  static void On_Error(png_structp png, png_const_charp text) {
    auto* self = static_cast<TPng_Writer*>(png_get_error_ptr(png));
    self->Message = text != nullptr ? text : "error";
    png_longjmp(png, 1);
  }
  static void On_Warning(png_structp, png_const_charp) {}

  static void Write_Data(png_structp png, png_bytep data, std::size_t length) {
    auto* self = static_cast<TPng_Writer*>(png_get_io_ptr(png));
    try {
      self->File.Write(data, static_cast<std::int64_t>(length));
      return;
    } catch (...) {
      self->Write_Failure = std::current_exception();
    }
    png_error(png, "the file could not be written");
  }

  TPicture_Sink& File;
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::int64_t Row_Bytes = 0;
  std::exception_ptr Write_Failure;
  std::string Message;
};

}  // namespace

std::unique_ptr<TPicture_Writer> Png_Writer(TPicture_Sink& File, std::int32_t Side,
                                            const TPng_Settings& Settings) {
  return std::make_unique<TPng_Writer>(File, Side, Settings);
}

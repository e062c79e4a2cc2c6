#include <stdio.h>  // jpeglib.h needs FILE and size_t first

#include <jpeglib.h>

#include <csetjmp>
#include <exception>
#include <stdexcept>
#include <string>

#include "PictureWriter.h"

namespace {

// libjpeg, like libpng, reports errors by a long jump back to the call that
// set it up: each call into it goes through Call, whose frame holds nothing
// that needs destroying, and a failure of the sink is raised again once
// libjpeg has returned. The encoded bytes reach the sink through a buffer of
// libjpeg's destination manager.
class TJpeg_Writer : public TPicture_Writer {
public:
  TJpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality) : Sink(Sink) {
    Jpeg.err = jpeg_std_error(&Errors.Manager);
    Errors.Manager.error_exit = &TJpeg_Writer::On_Error;
    Errors.Manager.output_message = [](j_common_ptr) {};
    Errors.Self = this;
    try {
      Call([&] {
        jpeg_create_compress(&Jpeg);
        Created = true;
        Destination.init_destination = &TJpeg_Writer::Start_Buffer;
        Destination.empty_output_buffer = &TJpeg_Writer::Empty_Buffer;
        Destination.term_destination = &TJpeg_Writer::Last_Buffer;
        Jpeg.dest = &Destination;
        Jpeg.client_data = this;
        Jpeg.image_width = static_cast<JDIMENSION>(Side);
        Jpeg.image_height = static_cast<JDIMENSION>(Side);
        Jpeg.input_components = 1;
        Jpeg.in_color_space = JCS_GRAYSCALE;
        jpeg_set_defaults(&Jpeg);
        jpeg_set_quality(&Jpeg, Quality, TRUE);
        jpeg_start_compress(&Jpeg, TRUE);
      });
    } catch (...) {
      if (Created) jpeg_destroy_compress(&Jpeg);
      throw;
    }
    Row_Bytes = Side;
  }
  ~TJpeg_Writer() override {
    if (Created) jpeg_destroy_compress(&Jpeg);
  }

  // libjpeg compresses the rows as they come, in order: a band is encoded
  // only when it is written, on the calling thread.
  std::int64_t Band_Cells() const override { return 0; }
  std::int64_t Write_Cells() const override { return 0; }
  bool Wants_Row_Above() const override { return false; }
  void Encode(TBand&) const override {}

  void Write(const TBand* Bands, int Count) override {
    Call([&] {
      for (const TBand* band = Bands; band != Bands + Count; ++band)
        for (std::int32_t r = 0; r < band->Count; ++r) {
          JSAMPROW row = const_cast<TCell*>(band->Rows + std::int64_t{r} * Row_Bytes);
          jpeg_write_scanlines(&Jpeg, &row, 1);
        }
    });
  }
  void Finish() override {
    Call([&] { jpeg_finish_compress(&Jpeg); });
  }

private:
  struct TErrors {
    jpeg_error_mgr Manager;
    TJpeg_Writer* Self;
  };

  template <typename Step>
  void Call(Step step) {
    if (setjmp(Jump) != 0) {
      if (Sink_Failure) std::rethrow_exception(Sink_Failure);
      throw std::runtime_error("JPEG: " + Message);
    }
    step();
  }

  static TJpeg_Writer* Of(j_compress_ptr jpeg) {
    return static_cast<TJpeg_Writer*>(jpeg->client_data);
  }

  static void On_Error(j_common_ptr jpeg) {
    TJpeg_Writer* self = reinterpret_cast<TErrors*>(jpeg->err)->Self;
    char text[JMSG_LENGTH_MAX] = "";
    (*jpeg->err->format_message)(jpeg, text);
    self->Message = text;
    std::longjmp(self->Jump, 1);
  }

  static void Start_Buffer(j_compress_ptr jpeg) {
    TJpeg_Writer* self = Of(jpeg);
    jpeg->dest->next_output_byte = self->Buffer;
    jpeg->dest->free_in_buffer = sizeof self->Buffer;
  }
  // Called when the buffer is full: all of it goes to the sink.
  static boolean Empty_Buffer(j_compress_ptr jpeg) {
    TJpeg_Writer* self = Of(jpeg);
    self->Pass(sizeof self->Buffer);
    Start_Buffer(jpeg);
    return TRUE;
  }
  static void Last_Buffer(j_compress_ptr jpeg) {
    TJpeg_Writer* self = Of(jpeg);
    self->Pass(sizeof self->Buffer - jpeg->dest->free_in_buffer);
  }
  void Pass(std::size_t Count) {
    try {
      Sink.Write(Buffer, static_cast<std::int64_t>(Count));
      return;
    } catch (...) {
      Sink_Failure = std::current_exception();
    }
    std::longjmp(Jump, 1);
  }

  TPicture_Sink& Sink;
  jpeg_compress_struct Jpeg{};
  TErrors Errors{};
  jpeg_destination_mgr Destination{};
  bool Created = false;
  std::int64_t Row_Bytes = 0;
  std::jmp_buf Jump{};
  std::exception_ptr Sink_Failure;
  std::string Message;
  JOCTET Buffer[1 << 16];
};

}  // namespace

std::unique_ptr<TPicture_Writer> Jpeg_Writer(TPicture_Sink& Sink, std::int32_t Side, int Quality) {
  return std::make_unique<TJpeg_Writer>(Sink, Side, Quality);
}

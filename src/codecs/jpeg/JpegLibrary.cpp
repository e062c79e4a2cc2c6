/*
 * Compresses gray rows into blocks that a TJpeg_Output hands out, and turns libjpeg's failures
 * into exceptions. libjpeg's callbacks get only its C structs, so they reach their C++ object
 * through the Owner stored behind the embedded manager. A stream is Start, Write_Rows until Side
 * rows are in, then Finish; Info, Output and Block serve one stream at a time, and Output must
 * live until it ends.
 */
#include "JpegLibrary.h"

#include <stdexcept>

TJpeg_Errors::TJpeg_Errors(jpeg_error_mgr*& Err, bool Warnings_Fail)
    : Warnings_Fail(Warnings_Fail) {
  // Err now points into this object, which therefore has to stay in place as long as libjpeg's
  // struct is used.
  Err = jpeg_std_error(&Manager.Base);
  Manager.Base.error_exit = Exit;
  Manager.Base.emit_message = Emit;
  Manager.Base.output_message = [](j_common_ptr) {};
  Manager.Owner = this;
}

// Clears the last Call's failure, so that Raise and Code never report a stale one.
void TJpeg_Errors::Start() {
  First_Message.clear();
  First_Code = 0;
  Raised = nullptr;
}

void TJpeg_Errors::Raise() const {
  if (Raised) std::rethrow_exception(Raised);
  throw std::runtime_error("JPEG: " + First_Message);
}

void TJpeg_Errors::Exit(j_common_ptr Info) {
  // The cast holds because Base is the first member of TManager.
  TJpeg_Errors& errors = *reinterpret_cast<TManager*>(Info->err)->Owner;
  if (errors.First_Message.empty()) {
    char text[JMSG_LENGTH_MAX] = "";
    (*Info->err->format_message)(Info, text);
    errors.First_Message = text;
    errors.First_Code = Info->err->msg_code;
  }
  std::longjmp(errors.Jump, 1);
}

// Levels of 0 and above are traces.
void TJpeg_Errors::Emit(j_common_ptr Info, int Level) {
  if (Level < 0 && reinterpret_cast<TManager*>(Info->err)->Owner->Warnings_Fail) Exit(Info);
}

TJpeg_Compressor::TJpeg_Compressor(std::int32_t Side, int Quality, TJpeg_Style Style)
    : Errors(Info.err, false), Style(Style) {
  Destination.Owner = this;
  Destination.Base.init_destination = [](j_compress_ptr Info) {
    TJpeg_Compressor& self = Of(Info);
    self.Errors.Guard([&] { self.Take(self.Output->First()); });
  };
  // libjpeg hands on the whole block, whatever free_in_buffer says.
  Destination.Base.empty_output_buffer = [](j_compress_ptr Info) -> boolean {
    TJpeg_Compressor& self = Of(Info);
    self.Errors.Guard([&] { self.Take(self.Output->Next(self.Block)); });
    return TRUE;
  };
  Destination.Base.term_destination = [](j_compress_ptr Info) {
    TJpeg_Compressor& self = Of(Info);
    self.Errors.Guard(
        [&] { self.Output->Last(self.Block, self.Block.Size - Info->dest->free_in_buffer); });
  };
  const bool made = Errors.Call([&] {
    // This zeroes Info except for err and mem, so the destination and the settings can only follow
    // it.
    jpeg_create_compress(&Info);
    Info.dest = &Destination.Base;
    Info.image_width = static_cast<JDIMENSION>(Side);
    Info.image_height = static_cast<JDIMENSION>(Side);
    Info.input_components = 1;
    Info.in_color_space = JCS_GRAYSCALE;
    // Needs in_color_space, and resets optimize_coding and write_JFIF_header, which are therefore
    // set after it.
    jpeg_set_defaults(&Info);
    // TRUE caps the quantisation steps at 255, which baseline JPEG requires at low qualities.
    jpeg_set_quality(&Info, Quality, TRUE);
    Info.optimize_coding = Style.Optimised_Huffman ? TRUE : FALSE;
    Info.write_JFIF_header = Style.Jfif ? TRUE : FALSE;
  });
  // A constructor that throws gets no destructor call, so the failure path cleans up here.
  if (made) return;
  // What jpeg_create_compress made before the failure.
  jpeg_destroy_compress(&Info);
  Errors.Raise();
}

// The struct is zeroed before jpeg_create_compress: destroying it is safe
// whatever was made.
TJpeg_Compressor::~TJpeg_Compressor() { jpeg_destroy_compress(&Info); }

template <typename TStep>
void TJpeg_Compressor::Call(TStep&& Step) {
  if (Errors.Call(Step)) return;
  // Drops the unfinished stream but keeps settings and tables, so Start works again.
  jpeg_abort_compress(&Info);
  Errors.Raise();
}

TJpeg_Compressor& TJpeg_Compressor::Of(j_compress_ptr Info) {
  return *reinterpret_cast<TDestination*>(Info->dest)->Owner;
}

void TJpeg_Compressor::Take(TJpeg_Output::TBlock Next) {
  // Kept because libjpeg advances its own pointer and count while Next and Last need the block's
  // start and full size.
  Block = Next;
  Destination.Base.next_output_byte = Next.Bytes;
  Destination.Base.free_in_buffer = Next.Size;
}

void TJpeg_Compressor::Start(TJpeg_Output& Into, bool With_Tables) {
  Output = &Into;
  Call([&] {
    // Marks all tables as sent; optimised Huffman tables are made anew for the stream and written
    // all the same.
    if (!With_Tables) jpeg_suppress_tables(&Info, TRUE);
    jpeg_start_compress(&Info, With_Tables ? TRUE : FALSE);
  });
}

void TJpeg_Compressor::Write_Rows(const unsigned char* Rows, std::int32_t Count) {
  Call([&] {
    for (std::int32_t r = 0; r < Count; ++r) {
      // libjpeg reads the rows through pointers to non-const samples but never writes them.
      JSAMPROW row = const_cast<JSAMPLE*>(Rows + std::size_t(r) * Info.image_width);
      jpeg_write_scanlines(&Info, &row, 1);
    }
  });
}

void TJpeg_Compressor::Finish() {
  // Fails if fewer than Side rows were written.
  Call([&] { jpeg_finish_compress(&Info); });
}

void TJpeg_Compressor::Write_Tables(TJpeg_Output& Into) {
  Output = &Into;
  // libjpeg writes every table not marked as sent: the colour tables that
  // jpeg_set_defaults also made are left out, and optimised Huffman tables,
  // which each stream makes and writes again.
  const jpeg_component_info& gray = Info.comp_info[0];
  const auto sent = [](auto* Table, bool Left_Out) {
    if (Table != nullptr) Table->sent_table = Left_Out ? TRUE : FALSE;
  };
  // Gray uses one table of each kind: with quant_tbl_no 0, table 1 is marked as sent and skipped.
  // Start sets the marks afresh, so these do not reach the next stream.
  for (int i = 0; i < NUM_QUANT_TBLS; ++i) sent(Info.quant_tbl_ptrs[i], i != gray.quant_tbl_no);
  for (int i = 0; i < NUM_HUFF_TBLS; ++i) {
    sent(Info.dc_huff_tbl_ptrs[i], Style.Optimised_Huffman || i != gray.dc_tbl_no);
    sent(Info.ac_huff_tbl_ptrs[i], Style.Optimised_Huffman || i != gray.ac_tbl_no);
  }
  Call([&] { jpeg_write_tables(&Info); });
}

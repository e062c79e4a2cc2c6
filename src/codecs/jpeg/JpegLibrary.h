#pragma once
// libjpeg set up in one place: its error manager, its compressor and
// decompressor, and the compressor's destination in memory.
//
// libjpeg reports a failure by calling error_exit, which must not return: it
// long-jumps back to the setjmp of Call. Each call into libjpeg goes through
// Call, whose frames up to libjpeg hold nothing that needs destroying; what a
// callback of ours raises (a full sink, say) is kept, libjpeg is left the same
// way, and the failure is raised once libjpeg has returned.

#include <cstdio>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

class TJpeg_Errors {
public:
  // Warnings_Fail: libjpeg's warnings (damaged data that it would paper over,
  // a file cut short filled with gray among them) fail as errors do; else they
  // are dropped. Nothing is printed. Err is the err of libjpeg's struct.
  TJpeg_Errors(jpeg_error_mgr*& Err, bool Warnings_Fail);
  TJpeg_Errors(const TJpeg_Errors&) = delete;
  TJpeg_Errors& operator=(const TJpeg_Errors&) = delete;

  // Runs Step, which calls into libjpeg; false when libjpeg failed or a
  // callback raised.
  template <typename TStep>
  bool Call(TStep&& Step) {
    Start();
    if (setjmp(Jump) != 0) return false;
    Step();
    return true;
  }
  // In a callback of ours that libjpeg calls: what Step raises is kept and
  // libjpeg is left.
  template <typename TStep>
  void Guard(TStep&& Step) {
    try {
      Step();
      return;
    } catch (...) {
      Raised = std::current_exception();
    }
    std::longjmp(Jump, 1);
  }

  // After a failed Call: libjpeg's first message in it and its code
  // (JWRN_JPEG_EOF, say), empty and 0 when a callback raised.
  const std::string& Message() const { return First_Message; }
  int Code() const { return First_Code; }
  // Raises the failure of the last Call: what a callback raised, else
  // "JPEG: " and libjpeg's message.
  [[noreturn]] void Raise() const;

private:
  struct TManager {
    jpeg_error_mgr Base;
    TJpeg_Errors* Owner;
  };
  void Start();
  static void Exit(j_common_ptr Info);
  static void Emit(j_common_ptr Info, int Level);

  TManager Manager{};
  std::jmp_buf Jump{};
  bool Warnings_Fail;
  std::string First_Message;
  int First_Code = 0;
  std::exception_ptr Raised;
};

// Where a compressor's bytes go: blocks of memory the owner gives.
class TJpeg_Output {
public:
  struct TBlock {
    unsigned char* Bytes;
    std::size_t Size;
  };
  // The block the stream starts in.
  virtual TBlock First() = 0;
  // Full, the block given last, is full: its bytes are the owner's; the next
  // block. Raising fails the compression.
  virtual TBlock Next(TBlock Full) = 0;
  // The stream ends after Filled bytes of Block, the block given last.
  virtual void Last(TBlock Block, std::size_t Filled) = 0;

protected:
  ~TJpeg_Output() = default;
};

// How a compressor's streams are made.
struct TJpeg_Style {
  // Huffman tables made for each stream from its own coefficients, which
  // libjpeg then keeps until the stream's end (2 bytes a cell), else the
  // standard's example tables. Optimised tables make gray pictures of
  // shading about 16 % smaller for about a third more time.
  bool Optimised_Huffman = true;
  // A JFIF marker at the head of each whole stream, as a .jpg file has; a
  // TIFF's tiles have none.
  bool Jfif = true;
};

// Baseline JPEG of Side x Side gray cells at a quality of 1 to 100, libjpeg's
// defaults otherwise. A failure raises and leaves the compressor ready for the
// next stream.
class TJpeg_Compressor {
public:
  TJpeg_Compressor(std::int32_t Side, int Quality, TJpeg_Style Style = {});
  ~TJpeg_Compressor();
  TJpeg_Compressor(const TJpeg_Compressor&) = delete;
  TJpeg_Compressor& operator=(const TJpeg_Compressor&) = delete;

  // Starts a stream into Output: a whole one, or without the tables that a
  // stream of Write_Tables holds (the quantisation table; the Huffman tables
  // too unless they are each stream's own, as GDAL writes a TIFF's tiles).
  void Start(TJpeg_Output& Output, bool With_Tables);
  // The stream's next Count rows of Side cells each, one after another.
  void Write_Rows(const unsigned char* Rows, std::int32_t Count);
  void Finish();
  // A stream of the tables that the streams without theirs share, alone,
  // into Output: those of the one gray component.
  void Write_Tables(TJpeg_Output& Output);

private:
  struct TDestination {
    jpeg_destination_mgr Base;
    TJpeg_Compressor* Owner;
  };
  template <typename TStep>
  void Call(TStep&& Step);
  static TJpeg_Compressor& Of(j_compress_ptr Info);
  void Take(TJpeg_Output::TBlock Next);

  jpeg_compress_struct Info{};
  TJpeg_Errors Errors;
  TJpeg_Style Style;
  TDestination Destination{};
  TJpeg_Output* Output = nullptr;
  TJpeg_Output::TBlock Block{};
};

// libjpeg's decompressor, its warnings failing as errors do: made by
// jpeg_create_decompress in a Call of Errors, destroyed with this.
struct TJpeg_Decompressor {
  TJpeg_Decompressor() : Errors(Info.err, true) {}
  ~TJpeg_Decompressor() { jpeg_destroy_decompress(&Info); }
  TJpeg_Decompressor(const TJpeg_Decompressor&) = delete;
  TJpeg_Decompressor& operator=(const TJpeg_Decompressor&) = delete;

  jpeg_decompress_struct Info{};
  TJpeg_Errors Errors;
};

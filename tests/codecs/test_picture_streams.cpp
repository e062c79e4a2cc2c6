// Pictures read from streams: a pipe named by its path (as /dev/stdin is), a
// FIFO, a character device. They are read once, in order, with no rewind;
// a FIFO without a writer and a device without a picture end at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstring>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "PictureBytes.h"
#include "PictureMakers.h"
#include "PictureRead.h"
#include "PictureReaders.h"
#include "TempFolder.h"

namespace {

// A pipe whose writer hands on Bytes and closes; its read end is named by path.
class TPipe_Writer {
public:
  TPipe_Writer(int Write_End, std::string Bytes)
      : Writer([Write_End, Bytes = std::move(Bytes)] {
          for (std::size_t at = 0; at < Bytes.size();) {
            const ssize_t put = write(Write_End, Bytes.data() + at, Bytes.size() - at);
            if (put <= 0) break;
            at += std::size_t(put);
          }
          close(Write_End);
        }) {}
  ~TPipe_Writer() { Writer.join(); }

private:
  std::thread Writer;
};

// How the picture reaches the reader.
enum class TPath { Pipe, Fifo };

struct TStream_Case {
  const char* Name;
  std::function<void(const std::filesystem::path&, const TStored&)> Make;
  TPath Path;
};
void PrintTo(const TStream_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TStream_Case Stream_Cases[] = {
    {"Png_Through_A_Pipe", [](auto& f, auto& p) { Write_Png(f, p); }, TPath::Pipe},
    {"Jpeg_Through_A_Pipe", [](auto& f, auto& p) { Write_Jpeg(f, p); }, TPath::Pipe},
    {"Pgm_Through_A_Pipe", [](auto& f, auto& p) { Write_Pnm(f, p, 255); }, TPath::Pipe},
    {"Tiff_Through_A_Pipe", [](auto& f, auto& p) { Write_Tiff(f, p, 16); }, TPath::Pipe},
    {"Png_Through_A_Fifo", [](auto& f, auto& p) { Write_Png(f, p); }, TPath::Fifo},
};

class Picture_Stream : public testing::TestWithParam<TStream_Case> {};

// The same cells as the picture's file gives.
TEST_P(Picture_Stream, GivesTheCellsOfTheFile) {
  const TStream_Case& c = GetParam();
  const TTemp_Folder folder("orvane-picture-streams");
  c.Make(folder / "picture", Pattern(64, 64, 1, 8));
  const TRead from_file = Read(folder / "picture");
  int write_end = -1;
  std::string name;
  if (c.Path == TPath::Pipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    name = "/dev/fd/" + std::to_string(ends[0]);
    write_end = ends[1];
    const TPipe_Writer writer(write_end, File_Bytes(folder / "picture"));
    const TRead from_stream = Read(name);
    close(ends[0]);
    EXPECT_EQ(from_stream.Width, 64);
    EXPECT_EQ(from_stream.Cells, from_file.Cells);
    return;
  }
  name = (folder / "fifo").string();
  ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
  // Its writer is there before the reader opens it.
  const int held = open(name.c_str(), O_RDONLY | O_NONBLOCK);
  write_end = open(name.c_str(), O_WRONLY);
  close(held);
  const TPipe_Writer writer(write_end, File_Bytes(folder / "picture"));
  const TRead from_stream = Read(name);
  EXPECT_EQ(from_stream.Width, 64);
  EXPECT_EQ(from_stream.Cells, from_file.Cells);
}

INSTANTIATE_TEST_SUITE_P(Paths, Picture_Stream, testing::ValuesIn(Stream_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

// Streams that hold no picture end at once with their reason; a reader that
// waited would be stopped by the alarm.
struct TEmpty_Case {
  const char* Name;
  std::function<std::string(const TTemp_Folder&)> Path;
  const char* Reason;
};
void PrintTo(const TEmpty_Case& Case, std::ostream* Out) { *Out << Case.Name; }

const TEmpty_Case Empty_Cases[] = {
    {"Fifo_Without_A_Writer",
     [](const TTemp_Folder& folder) {
       const std::string name = (folder / "fifo").string();
       mkfifo(name.c_str(), 0600);
       return name;
     },
     "empty file (0 bytes)"},
    {"Endless_Zeros", [](const TTemp_Folder&) { return std::string("/dev/zero"); },
     "not a picture that is read here"},
    {"Null_Device", [](const TTemp_Folder&) { return std::string("/dev/null"); },
     "empty file (0 bytes)"},
};

class Picture_Stream_Without_A_Picture : public testing::TestWithParam<TEmpty_Case> {};

TEST_P(Picture_Stream_Without_A_Picture, EndsAtOnceNamingTheReason) {
  const TEmpty_Case& c = GetParam();
  const TTemp_Folder folder("orvane-picture-streams");
  const std::string name = c.Path(folder);
  const int status = Run_In_Child([&] {
    alarm(20);
    try {
      Read(name);
    } catch (const EPicture_Unreadable& error) {
      return std::strstr(error.what(), c.Reason) != nullptr ? 0 : 2;
    }
    return 3;
  });
  EXPECT_EQ(status, 0) << "2: another reason, 3: read, " << 128 + SIGALRM << ": it waited";
}

INSTANTIATE_TEST_SUITE_P(Paths, Picture_Stream_Without_A_Picture, testing::ValuesIn(Empty_Cases),
                         [](const auto& c) { return std::string(c.param.Name); });

}  // namespace

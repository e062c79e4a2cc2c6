#pragma once
// orvane-cli run for real, as the tests of its commands run it: the fixture
// that runs it in a child process with its output streams caught, and what
// the tests read its results with.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ExpectedLogs.h"
#include "PrivateRuntime.h"
#include "PyramidReference.h"
#include "TempFolder.h"

struct Cli_Result {
  int Status;
  std::string Out;
  std::string Err;
};

// A usage error: status 2, standard output Out, and on standard error the
// problem named, then the usage.
inline void Expect_Usage_Error(const Cli_Result& Result, const std::string& Problem,
                               const std::string& Out = "") {
  EXPECT_EQ(Result.Status, 2);
  EXPECT_EQ(Result.Out, Out);
  EXPECT_EQ(Result.Err.rfind("orvane-cli: " + Problem + "\nUsage: ", 0), 0u) << Result.Err;
}

inline std::string Read_Text(const std::string& Name) {
  std::ifstream file(Name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class Cli : public testing::Test {
protected:
  std::string Path(const std::string& Name) const { return Folder + Name; }

  std::string Write_File(const std::string& Name, const std::string& Bytes) const {
    std::ofstream(Path(Name), std::ios::binary) << Bytes;
    return Path(Name);
  }

  // Starts the program in Folder with Arguments, its address space limited to
  // Memory_Limit bytes when that is given, after Before_Exec has run in its
  // process; its two output streams go to files.
  pid_t Start(const std::vector<std::string>& Arguments, rlim_t Memory_Limit = RLIM_INFINITY,
              const std::function<bool()>& Before_Exec = {}) const {
    const std::string folder = Folder, out = Path("stdout.txt"), err = Path("stderr.txt");
    std::vector<std::string> words = {ORVANE_CLI};
    words.insert(words.end(), Arguments.begin(), Arguments.end());
    return Start_Child([=]() mutable {
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      const rlimit limit{Memory_Limit, Memory_Limit};
      if (chdir(folder.c_str()) != 0 ||
          dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1) < 0 ||
          dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2) < 0 ||
          setrlimit(RLIMIT_AS, &limit) != 0 || (Before_Exec && !Before_Exec()))
        return 127;
      execv(ORVANE_CLI, argv.data());
      return 127;
    });
  }
  // What a program started so has done once it ended.
  Cli_Result Result_Of(pid_t Child) const {
    const int status = Wait_For_Child(Child);
    return {status, Read_Text(Path("stdout.txt")), Read_Text(Path("stderr.txt"))};
  }
  Cli_Result Run(const std::vector<std::string>& Arguments,
                 rlim_t Memory_Limit = RLIM_INFINITY) const {
    return Result_Of(Start(Arguments, Memory_Limit));
  }

  const TPrivate_Runtime Runtime;  // where the folder saves' locks go
  const TTemp_Folder Temp{"orvane-cli"};
  const std::string Folder = Temp.Path.string() + "/";
};

inline std::string Lines(const std::vector<std::string>& Lines,
                         std::size_t Count = std::string::npos) {
  std::string text;
  for (std::size_t i = 0; i < Lines.size() && i < Count; ++i) text += Lines[i] + "\n";
  return text;
}

// A PNG read back through libpng as 8-bit gray cells, with its side.
struct Picture {
  std::uint32_t Width = 0, Height = 0;
  std::string Cells;
};

inline Picture Decode_Png(const std::string& File) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, File.c_str())) {
    ADD_FAILURE() << File << ": " << image.message;
    return {};
  }
  const bool gray = image.format == PNG_FORMAT_GRAY;
  image.format = PNG_FORMAT_GRAY;
  Picture picture{image.width, image.height, std::string(PNG_IMAGE_SIZE(image), '\0')};
  EXPECT_TRUE(gray) << "stored as another format than 8-bit gray";
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, picture.Cells.data(), 0, nullptr))
      << image.message;
  return picture;
}

// Layer k of a pyramid file's bytes, in raster order.
inline std::string Raster_Layer(const std::string& Pyramid, std::int32_t k) {
  const std::uint32_t side = std::uint32_t{1} << k;
  std::string cells(std::size_t(side) * side, '\0');
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x)
      cells[std::size_t(y) * side + x] = Pyramid[Reference_Index(k, x, y)];
  return cells;
}

inline std::string Noise(std::size_t Count, std::uint32_t Seed) {
  std::mt19937 random(Seed);
  std::string bytes(Count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

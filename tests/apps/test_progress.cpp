// The export's progress line, on a clock the test moves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Progress.h"

namespace {

// What a progress line writes, read back from a memory stream.
class Progress_Test : public testing::Test {
protected:
  void SetUp() override { Stream = open_memstream(&Text, &Size); }
  void TearDown() override {
    std::fclose(Stream);
    std::free(Text);
  }
  std::string Written() {
    std::fflush(Stream);
    return std::string(Text, Size);
  }

  double Now = 100;
  TProgress::TClock Clock = [this] { return Now; };
  std::FILE* Stream = nullptr;
  char* Text = nullptr;
  std::size_t Size = 0;
};

TEST_F(Progress_Test, ShownOnATerminalOnceASecondHasPassed) {
  {
    TProgress progress(Stream, "exporting", true, Clock);
    progress.Update(1, 4);
    Now += 0.9;
    progress.Update(2, 4);
    EXPECT_EQ(Written(), "") << "shown before a second had passed";
    Now += 0.2;
    progress.Update(2, 4);
    progress.Update(2, 4);  // the same figure is not written again
    progress.Update(3, 4);
    progress.Update(4, 4);
    EXPECT_EQ(Written(), "\rexporting:  50%\rexporting:  75%\rexporting: 100%");
  }
  EXPECT_EQ(Written(), "\rexporting:  50%\rexporting:  75%\rexporting: 100%\n");
}

TEST_F(Progress_Test, NothingForShortWorkOrWhenNotATerminal) {
  {
    TProgress quick(Stream, "quick", true, Clock);
    for (int done = 0; done <= 10; ++done) quick.Update(done, 10);
    TProgress elsewhere(Stream, "elsewhere", false, Clock);
    Now += 60;
    for (int done = 0; done <= 10; ++done) elsewhere.Update(done, 10);
  }
  EXPECT_EQ(Written(), "");
}

}  // namespace

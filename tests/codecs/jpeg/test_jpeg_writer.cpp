// The JPEG writer's sink failing in the middle of a picture and at its end:
// the sink's own failure comes out of libjpeg, whose frames it crosses by
// the long jump, and the writer is let go whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "PictureWriter.h"

namespace {

class Failing_Sink final : public TPicture_Sink {
public:
  explicit Failing_Sink(std::int64_t Room) : Room(Room) {}
  void Write(const void*, std::int64_t Count) override {
    if (Count > Room - Taken) throw std::length_error("sink full");
    Taken += Count;
  }
  const std::int64_t Room;
  std::int64_t Taken = 0;
};

TEST(Jpeg_Writer, TheSinksFailureComesOut) {
  struct TCase {
    const char* Name;
    std::int32_t Side;  // noise of 512 x 512 is over the writer's 64 KiB buffer
    std::int64_t Room;
    bool Fails;
  };
  const TCase cases[] = {
      {"a full buffer refused", 512, 0, true},
      {"the last bytes refused", 16, 0, true},
      {"everything taken", 512, std::int64_t{1} << 30, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<TCell> rows(std::size_t(c.Side) * std::size_t(c.Side));
    std::mt19937 random(5);
    for (TCell& cell : rows) cell = TCell(random());
    Failing_Sink sink(c.Room);
    const auto write = [&] {
      const auto writer = Jpeg_Writer(sink, c.Side, 100);
      Write_Whole_Picture(*writer, rows.data(), c.Side);
    };
    if (c.Fails) {
      EXPECT_THROW(write(), std::length_error);
      EXPECT_EQ(sink.Taken, 0);
    } else {
      write();
      EXPECT_GT(sink.Taken, std::int64_t{1} << 16);
    }
  }
}

}  // namespace

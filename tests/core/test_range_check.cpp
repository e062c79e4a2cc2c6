// Indices into the layer and pyramid buffers outside their declared range.
#include <gtest/gtest.h>

#include <cstdint>

#include "RangeCheck.h"

namespace {

TEST(Range_Check, IndicesOutsideTheBuffersDeclaredRangeRaise) {
  EXPECT_EQ(Checked_Index(0), 0);
  EXPECT_EQ(Checked_Index(2147483646), 2147483646);
  for (const std::int64_t index : {std::int64_t{2147483647}, std::int64_t{-1}}) {
    try {
      Checked_Index(index);
      ADD_FAILURE() << "no error for " << index;
    } catch (const ERangeError& e) {
      EXPECT_STREQ(e.what(), "Range check error");
    }
  }
}

}  // namespace

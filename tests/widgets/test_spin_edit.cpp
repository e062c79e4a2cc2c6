// The spin edit: bounded only when its minimum and maximum differ, changed
// only when its text changes, stepped by the arrows and never typed into.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "SpinEdit.h"

namespace {

TEST(Spin_Edit, BoundsOnlyWhenMinimumAndMaximumDiffer) {
  struct Case {
    int Minimum, Maximum, Set, Shown;
  };
  const Case cases[] = {{0, 8, 12, 8},  {0, 8, -3, 0},  {0, 8, 5, 5},
                        {0, 0, 12, 12}, {0, 0, -3, -3}, {4, 4, 0, 0}};
  for (const Case& c : cases) {
    TSpin_Edit spin;
    spin.Set_Minimum(c.Minimum);
    spin.Set_Maximum(c.Maximum);
    spin.Set_Value(c.Set);
    EXPECT_EQ(spin.Value(), c.Shown) << c.Minimum << ".." << c.Maximum << " set " << c.Set;
    EXPECT_EQ(spin.text().toInt(), c.Shown);
  }
}

TEST(Spin_Edit, ChangesOnlyWhenTheShownNumberChanges) {
  TSpin_Edit spin;
  spin.Set_Maximum(5);
  int changes = 0;
  QObject::connect(&spin, &TSpin_Edit::Changed, [&] { ++changes; });
  spin.Set_Value(0);
  EXPECT_EQ(changes, 0);
  spin.Set_Value(3);
  spin.Set_Value(3);
  EXPECT_EQ(changes, 1);
  spin.Set_Value(9);  // bounded to 5
  spin.Set_Value(7);  // bounded to 5 again: the text stays
  EXPECT_EQ(changes, 2);
  spin.Set_Maximum(2);  // leaves 5 as it is
  spin.Set_Minimum(1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(spin.Value(), 5);
}

TEST(Spin_Edit, TakesArrowsButNoTyping) {
  TSpin_Edit spin;
  spin.Set_Maximum(12);
  spin.show();
  QTest::keyClicks(&spin, "7");
  EXPECT_EQ(spin.Value(), 0);
  QTest::keyClick(&spin, Qt::Key_Up);
  QTest::keyClick(&spin, Qt::Key_Up);
  EXPECT_EQ(spin.Value(), 2);
  QTest::keyClick(&spin, Qt::Key_Down);
  EXPECT_EQ(spin.Value(), 1);
  EXPECT_EQ(spin.text(), QStringLiteral("1"));
  // Page Up and Page Down step by one, as the arrows do.
  QTest::keyClick(&spin, Qt::Key_PageUp);
  EXPECT_EQ(spin.Value(), 2);
  QTest::keyClick(&spin, Qt::Key_PageDown);
  QTest::keyClick(&spin, Qt::Key_PageDown);
  EXPECT_EQ(spin.Value(), 0);
}

}  // namespace

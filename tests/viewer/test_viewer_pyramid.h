#pragma once
// What the viewer tests share: a pyramid held in the program's state, whose
// every layer is a known picture, and a fresh viewer window over it.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "DefinePyramidUnit.h"
#include "PyramidReference.h"
#include "ViewPyramidUnit.h"

// Cell (x, y) of layer k. Never 0, and neighbours differ across and down, so
// a black picture shows which cells have been painted and a cell in the wrong
// place shows in its colour.
inline TCell Test_Level(std::int32_t k, std::int32_t x, std::int32_t y) {
  return static_cast<TCell>(1 + (7 * x + 13 * y + 31 * k) % 255);
}

// The 256 x 256 picture that layer k of the test pyramid should give.
inline QImage Expected_Picture(std::int32_t k) {
  QImage picture(256, 256, QImage::Format_RGB32);
  const int pixel = 256 >> k;
  for (int py = 0; py < 256; ++py)
    for (int px = 0; px < 256; ++px) {
      const int level = Test_Level(k, px / pixel, py / pixel);
      picture.setPixel(px, py, qRgb(level, level, level));
    }
  return picture;
}

class Viewer_Test : public testing::Test {
protected:
  void SetUp() override {
    Fill_Gray_Palette();
    Hold_Pyramid(8, Pattern);
    for (std::int32_t k = 0; k <= 8; ++k) {
      const std::int32_t side = std::int32_t{1} << k;
      for (std::int32_t y = 0; y < side; ++y)
        for (std::int32_t x = 0; x < side; ++x)
          Pattern[Reference_Index(k, x, y)] = Test_Level(k, x, y);
    }
    Viewer = std::make_unique<TForm_View_Pyramid>();
  }

  void TearDown() override {
    Viewer.reset();
    Layer_Number = -1;
    Pyramid_Data = nullptr;
    Pyramid_Cells = 0;
  }

  // Makes Buffer, grown with black cells to layers 0 to 8 if shorter, the held
  // pyramid with finest layer L; the viewer never reads beyond layer 8.
  static void Hold_Pyramid(std::int32_t L, std::vector<TCell>& Buffer) {
    Buffer.resize(std::max<std::size_t>(Buffer.size(), Reference_Layer_Start(9)), 0);
    Layer_Number = L;
    Pyramid_Cells = static_cast<std::int32_t>(Reference_Layer_Start(std::min(L, 8) + 1));
    Pyramid_Data = Buffer.data();
  }

  // What the View button does.
  void Show_Viewer() {
    Viewer->SpinEdit_Layer->Set_Value(0);
    Viewer->show();
  }

  // Paints the current layer from an all-black pyramid, then holds the test
  // pyramid again.
  void Blacken_Picture() {
    std::vector<TCell> black(Reference_Layer_Start(9), 0);
    Pyramid_Data = black.data();
    Viewer->Update_View();
    Pyramid_Data = Pattern.data();
  }

  std::vector<TCell> Pattern;
  std::unique_ptr<TForm_View_Pyramid> Viewer;
};

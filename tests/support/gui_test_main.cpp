// Entry point of the window tests: one application object for the whole
// binary, the program's own, on the offscreen platform unless the environment
// names another (xcb under Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>

#include "GeneralErrorHandler.h"

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  TGuarded_Application app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

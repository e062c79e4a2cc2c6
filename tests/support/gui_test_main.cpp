// Entry point of the window tests: one application object for the whole
// binary, the program's own, on the offscreen platform unless the environment
// names another (xcb under Xvfb), with the user's folders of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GeneralErrorHandler.h"
#include "PrivateUserFolders.h"

int main(int argc, char** argv) {
  const TPrivate_User_Folders user_folders;
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0') setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  int status = 0;
  {
    // Gone before the folders are: whatever it writes at its end stays in them.
    TGuarded_Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    status = RUN_ALL_TESTS();
  }
  return status;
}

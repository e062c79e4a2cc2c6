#include "OrvaneStartup.h"

#include <QApplication>
#include <QMetaObject>

#include "ApplicationTitle.h"
#include "GeneratePyramidUnit.h"
#include "ViewPyramidUnit.h"

void Start_Up_Application() {
  QApplication::setApplicationName(Application_Title);
  // Desktops match the running program to its installed desktop entry by this name.
  QGuiApplication::setDesktopFileName(ORVANE_APP_ID);
  Form_Main = new TForm_Main;
  // Owned by the main window, so it opens over it.
  Form_View_Pyramid = new TForm_View_Pyramid(Form_Main);
}

void Open_Once_Running(const std::string& FileName) {
  // Queued, so the command runs inside the loop, over the window shown, as a
  // menu command does, and its error box is the loop's like theirs.
  QMetaObject::invokeMethod(
      Form_Main, [FileName] { Form_Main->Open_File(FileName); }, Qt::QueuedConnection);
}

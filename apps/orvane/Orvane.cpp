// Orvane: builds averaging pyramids of gray layer files and shows their layers.
#include "DefinePyramidUnit.h"
#include "GeneralErrorHandler.h"
#include "GeneratePyramidUnit.h"
#include "OrvaneStartup.h"

int main(int argc, char** argv) {
  Fill_Gray_Palette();  // before any window exists
  TGuarded_Application app(argc, argv);
  Start_Up_Application();
  // Closing the main window, the last one shown, ends the loop and the program.
  Form_Main->show();
  return app.exec();
}

// Build tool for the README: opens the main window, converts FOLDER/chart.256
// through File > Open Layer..., and saves pictures of the main window and of
// the viewer at layer 8 into OUT_FOLDER. Run under an X server (Xvfb will do).
#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "DefinePyramidUnit.h"
#include "GeneratePyramidUnit.h"
#include "OrvaneStartup.h"
#include "ViewPyramidUnit.h"

namespace {

void Settle() {
  for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Save(QWidget& Window, const QString& Name) {
  Settle();
  return Window.grab().save(Name, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvane-screenshots SAMPLES_FOLDER OUT_FOLDER\n");
    return 2;
  }
  Fill_Gray_Palette();
  QApplication app(argc, argv);
  const QString samples = QString::fromLocal8Bit(argv[1]);
  const QString out = QString::fromLocal8Bit(argv[2]) + "/";
  Start_Up_Application();
  Form_Main->Execute_Dialog = [&](QFileDialog& Dialog) {
    Dialog.selectFile(samples + "/chart.256");
    static_cast<QDialog&>(Dialog).accept();
    return Dialog.result() == QDialog::Accepted;
  };
  Form_Main->show();
  Settle();
  Form_Main->OpenLayer1->trigger();
  bool saved = Save(*Form_Main, out + "main-window.png");

  // The viewer opens at layer 0, a single cell; layer 8 shows the whole chart.
  QTimer::singleShot(200, [&] {
    Form_View_Pyramid->SpeedButton_Eight->click();
    saved = Save(*Form_View_Pyramid, out + "viewer.png") && saved;
    Form_View_Pyramid->accept();
  });
  Form_Main->BitBtn_View->click();
  if (!saved) std::fprintf(stderr, "orvane-screenshots: cannot save into %s\n", argv[2]);
  return saved ? 0 : 1;
}

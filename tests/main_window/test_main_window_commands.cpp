// The conversion and the loading driven through the menus and the dialogs,
// and the errors that reach the general error handler.
#include <QLineEdit>

#include "DefinePyramidUnit.h"
#include "Errors.h"
#include "ExpectedLogs.h"
#include "GeneralErrorHandler.h"
#include "SmallDisk.h"
#include "test_main_window_support.h"

namespace main_window_test {
namespace {

// The real wiring: the menu opens the modal dialog, the user types a name
// without extension and confirms; "256" is appended.
TEST_F(Main_Window, ConversionThroughTheMenuAndTheDialogTheUserAnswers) {
  // 65536 cells are the full 256 x 256 layer that the extension stands for.
  Write_File(Folder / "chart.256", 65536, 100);
  // The answer has to be waiting before the menu item is triggered, as trigger() returns only
  // after the modal dialog has closed.
  TModal_Answer<QFileDialog> answer([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(Folder.Path.string()));
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("chart");
    Accept(dialog);
  });
  Form->OpenLayer1->trigger();
  ASSERT_TRUE(answer.Answered());

  const std::string layer = (Folder / "chart.256").string();
  const std::string pyramid = (Folder / "chart.PYR").string();
  EXPECT_EQ(Log_Lines(*Form), Q_Lines(Conversion_Log(layer, pyramid, 8)));
  EXPECT_EQ(Status_Text(*Form), pyramid);
  EXPECT_TRUE(View_Shown(*Form));
  // The sum of the layers from 256 x 256 down to 1 x 1: 65536 + 16384 + 4096 + 1024 + 256 + 64 +
  // 16 + 4 + 1.
  EXPECT_EQ(std::filesystem::file_size(pyramid), 87381u);
  EXPECT_EQ(Pyramid_Data[0], 100);
}

TEST_F(Main_Window, LoadThroughTheMenu) {
  Write_File(Folder / "face.PYR", 87381);
  Load(Folder / "face.PYR");
  const std::string file = (Folder / "face.PYR").string();
  EXPECT_EQ(Log_Lines(*Form), Q_Lines(Loading_Log(file, 8)));
  EXPECT_EQ(Status_Text(*Form), file);
  EXPECT_TRUE(View_Shown(*Form));
}

TEST_F(Main_Window, TheBusyCursorShowsWhileACommandRunsOnly) {
  // Overriding the virtual log method gives the test a look at the cursor in the middle of a
  // command; afterwards the cursor is already restored. One line logged under the wait cursor is
  // enough to set the flag.
  struct TRecording_Form : TForm_Main {
    bool Busy_While_Logging = false;
    void Add_Log_Line(const std::string& Text) override {
      Busy_While_Logging |= QApplication::overrideCursor() != nullptr &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
      // Passing the line on keeps the form's normal logging at work.
      TForm_Main::Add_Log_Line(Text);
    }
  };
  auto* recording = new TRecording_Form;
  // Form takes ownership and deletes the window it held; the raw pointer remains only to read the
  // extra field.
  Form.reset(recording);
  Write_File(Folder / "one.001", 1);
  Convert(Folder / "one.001");
  EXPECT_TRUE(recording->Busy_While_Logging);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A picture opened as a pyramid or as a layer: after the design's report, two
// log lines short enough for the log's width name the companion's import, as
// orvane-cli's hint does. A file whose name is no picture's gets none.
TEST_F(Main_Window, APictureIsPointedToTheCompanionsImport) {
  Write_File(Folder / "coffee.png", 466706);
  Write_File(Folder / "photo.JPG", 3);
  Write_File(Folder / "odd.dat", 3);
  const std::vector<std::string> coffee = {"ERROR", "Invalid Pyramid File Size (466706 bytes)",
                                           "coffee.png is a picture: make a layer file of it",
                                           "with orvane-cli import coffee.png LAYER_FILE"};
  const struct {
    const char* how;
    std::function<void()> command;
    std::vector<std::string> log;
  } cases[] = {
      {"Open Pyramid...", [&] { Load(Folder / "coffee.png"); }, coffee},
      {"named or dropped", [&] { Form->Open_File((Folder / "coffee.png").string()); }, coffee},
      {"Open Layer...",
       [&] { Convert(Folder / "photo.JPG"); },
       {"ERROR", "Invalid File Extension: .JPG", "photo.JPG is a picture: make a layer file of it",
        "with orvane-cli import photo.JPG LAYER_FILE"}},
      {"no picture",
       [&] { Load(Folder / "odd.dat"); },
       {"ERROR", "Invalid Pyramid File Size (3 bytes)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const TShown shown = Shown_After(c.command);
    EXPECT_EQ(shown.Log, Q_Lines(c.log));
    EXPECT_FALSE(shown.View);
    EXPECT_TRUE(shown.Box.isEmpty());
  }
}

// Cancelling either dialog leaves an earlier pyramid, its log and its status as they were.
TEST_F(Main_Window, CancellingEitherDialogChangesNothing) {
  Write_File(Folder / "five.pyr", 5);
  Load(Folder / "five.pyr");
  const QStringList log = Log_Lines(*Form);
  const std::string status = Status_Text(*Form);
  // The address is compared below, so loading the same file again into a new buffer would count as
  // a change.
  const TCell* held = Pyramid_Data;
  // Runs the real dialog, whatever was installed here before, so that the cancel comes from an
  // actual rejection.
  Form->Execute_Dialog = [](QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };
  for (QAction* item : {Form->OpenLayer1, Form->OpenPyramid1}) {
    SCOPED_TRACE(item->objectName().toStdString());
    TModal_Answer<QFileDialog> cancel([](QFileDialog& dialog) { dialog.reject(); });
    item->trigger();
    EXPECT_TRUE(cancel.Answered());
    EXPECT_EQ(Log_Lines(*Form), log);
    EXPECT_EQ(Status_Text(*Form), status);
    EXPECT_TRUE(View_Shown(*Form));
    EXPECT_EQ(Pyramid_Data, held);
  }
}

// A layer file that vanished after the dialog listed it: lines 1 to 10 and a
// partial state with both buffers, View hidden.
TEST_F(Main_Window, ALayerFileThatCannotBeOpenedIsShownByTheErrorHandler) {
  const auto layer = Folder / "gone.256";
  Write_File(layer, 65536);
  // The file must still exist while the dialog accepts it, because the dialog refuses missing
  // names. It is removed after that and before the command gets the result true, which places the
  // loss between choosing and opening.
  Form->Execute_Dialog = [&](QFileDialog& Dialog) {
    Dialog.selectFile(QString::fromStdString(layer.string()));
    Accept(Dialog);
    std::filesystem::remove(layer);
    return true;
  };
  TError_Box box;
  // Installed before the command starts, because the error box is modal and would otherwise wait
  // for an answer.
  const auto answer = Record_Error_Box(box);
  Form->OpenLayer1->trigger();
  ASSERT_TRUE(answer->Answered());
  Expect_Error_Box(box, "File not found.");
  EXPECT_EQ(
      Log_Lines(*Form),
      Q_Lines(First_Lines(Conversion_Log(layer.string(), (Folder / "gone.PYR").string(), 8), 10)));
  EXPECT_FALSE(View_Shown(*Form));
  EXPECT_EQ(Status_Text(*Form), "");
  // The layer number is already set from the choice of a 256 x 256 layer: eight halvings lead from
  // 256 to 1.
  EXPECT_EQ(Layer_Number, 8);
  EXPECT_NE(Layer_Data, nullptr);
  EXPECT_NE(Pyramid_Data, nullptr);
}

TEST_F(Main_Window, APyramidFileThatCannotBeOpenedIsShownByTheErrorHandler) {
  const auto file = Folder / "gone.pyr";
  Write_File(Folder / "five.pyr", 5);
  // A pyramid is held first, so the empty log and null buffer below show that a failed load drops
  // the earlier one.
  Load(Folder / "five.pyr");
  // No dialog is run: returning true at once lets the name selected on the next line, which was
  // never written, reach the command.
  Form->Execute_Dialog = [&](QFileDialog&) { return true; };
  Form->OpenDialogPyramid1->selectFile(QString::fromStdString(file.string()));
  TError_Box box;
  const auto answer = Record_Error_Box(box);
  Form->OpenPyramid1->trigger();
  ASSERT_TRUE(answer->Answered());
  Expect_Error_Box(box, "File not found.");
  EXPECT_TRUE(Log_Lines(*Form).isEmpty());
  EXPECT_FALSE(View_Shown(*Form));
  EXPECT_EQ(Status_Text(*Form), "");
  // The name of the failed file stays in the global although no data is held.
  EXPECT_EQ(Pyramid_FileName, file.string());
  EXPECT_EQ(Pyramid_Data, nullptr);
}

// A disk too small for the pyramid: lines 1 to 14, the pyramid computed but
// not shown; the next command starts afresh.
TEST_F(Main_Window, AFullDiskIsShownByTheErrorHandler) {
  const auto disk = Folder / "disk";
  std::filesystem::create_directory(disk);
  // 64k is 65536 bytes: room for the small layer file but not for a pyramid of 87381 bytes.
  const TSmall_Disk small_disk(disk.string(), "64k");
  if (!small_disk.Mounted) GTEST_SKIP() << small_disk.Error;

  // Only 1000 bytes are written, since a full layer of 65536 would use up the disk by itself.
  Write_File(disk / "face.256", 1000, 50);
  TError_Box box;
  const auto answer = Record_Error_Box(box);
  Convert(disk / "face.256");
  ASSERT_TRUE(answer->Answered());
  Expect_Error_Box(box, "Disk full.");
  const QStringList log = Log_Lines(*Form);
  // Asserted because log[13], the fourteenth line, is read next.
  ASSERT_EQ(log.size(), 14);
  EXPECT_EQ(log[13].toStdString(), "File Saved (" + (disk / "face.PYR").string() + ")");
  EXPECT_FALSE(View_Shown(*Form));
  EXPECT_EQ(Status_Text(*Form), "");
  EXPECT_EQ(Layer_Number, 8);
  EXPECT_NE(Pyramid_Data, nullptr);
  // No partly written pyramid is left on the disk.
  EXPECT_FALSE(std::filesystem::exists(disk / "face.PYR"));

  // The same form then converts a 1 x 1 layer in the ordinary folder, which shows that the failure
  // does not block later commands.
  Write_File(Folder / "one.001", 1);
  Convert(Folder / "one.001");
  EXPECT_EQ(Log_Lines(*Form).back(), "Conversion Complete");
  EXPECT_TRUE(View_Shown(*Form));
}

}  // namespace
}  // namespace main_window_test

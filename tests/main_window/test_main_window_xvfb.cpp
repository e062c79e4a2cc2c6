// What only a real window shows: the client area's geometry, what resizing
// does, the centring, the log's font, the error box's width, and what the
// user's own keys and clicks do. Run under Xvfb (label xvfb).
#include <QDrag>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QTest>
#include <QTextDocument>
#include <QtMath>

#include "GeneralErrorHandler.h"
#include "ViewPyramidUnit.h"
#include "test_main_window_support.h"

namespace main_window_test {
namespace {

// Keys and clicks as the user's own, through the X server (xdotool), while
// this process goes on handling its events.
void Xdotool(const QStringList& Arguments) {
  QProcess process;
  process.start("xdotool", Arguments);
  QElapsedTimer waited;
  waited.start();
  while (process.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    process.waitForFinished(20);
  }
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

void Move_To(const QWidget& Widget) {
  const QPoint at = Widget.mapToGlobal(Widget.rect().center());
  Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
}

class Main_Window_On_Screen : public Main_Window {
protected:
  void SetUp() override {
    Main_Window::SetUp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  // Top and height of each band, in the window's client coordinates.
  std::pair<int, int> Band(QWidget* Widget) const {
    return {Widget->mapTo(Form.get(), QPoint(0, 0)).y(), Widget->height()};
  }
};

TEST_F(Main_Window_On_Screen, ClientAreaBelowTheMenuBarIsPanelLogAndStatusBar) {
  const int menu = Form->menuBar()->height();
  ASSERT_GT(menu, 0);
  EXPECT_EQ(Form->width(), 494);
  EXPECT_EQ(Form->height(), menu + 308);
  EXPECT_EQ(Band(Form->Panel1), std::make_pair(menu, 41));
  EXPECT_EQ(Band(Form->Memo_Status), std::make_pair(menu + 41, 239));
  EXPECT_EQ(Band(Form->StatusBar1), std::make_pair(menu + 280, 28));
  for (QWidget* band : {Form->Panel1, static_cast<QWidget*>(Form->Memo_Status),
                        static_cast<QWidget*>(Form->StatusBar1)})
    EXPECT_EQ(band->width(), 494) << band->objectName().toStdString();
}

TEST_F(Main_Window_On_Screen, CentredOnTheScreenWhenFirstShown) {
  const QPoint centre = Form->screen()->availableGeometry().center();
  const QPoint shown = Form->frameGeometry().center();
  EXPECT_LE((shown - centre).manhattanLength(), 2) << shown.x() << "," << shown.y();
}

// Only the log follows the window's size; the panel and the status bar keep
// their heights, and every band spans the width.
TEST_F(Main_Window_On_Screen, ResizingResizesOnlyTheLog) {
  const int menu = Form->menuBar()->height();
  for (QSize size : {QSize(800, 600), QSize(600, 420), QSize(494, 308 + menu)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    Form->resize(size);
    (void)QTest::qWaitFor(
        [&] { return Form->size() == size && Form->StatusBar1->width() == size.width(); });
    const int client = size.height() - Form->menuBar()->height();
    EXPECT_EQ(Form->Panel1->height(), 41);
    EXPECT_EQ(Form->StatusBar1->height(), 28);
    EXPECT_EQ(Form->Memo_Status->height(), client - 41 - 28);
    EXPECT_EQ(Form->Memo_Status->width(), size.width());
    EXPECT_EQ(Form->Panel1->width(), size.width());
  }
}

// Made as small as it goes, the window still shows the panel with the View
// button, one whole line of the log and the status bar.
TEST_F(Main_Window_On_Screen, TheLeastSizeKeepsThePanelALogLineAndTheStatusBarWhole) {
  Write_File(Folder / "one.001", 1);
  Convert(Folder / "one.001");
  Form->resize(1, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == Form->minimumSizeHint(); }))
      << Form->size().width() << " x " << Form->size().height();
  QTest::qWait(50);
  const QRect client(QPoint(0, 0), Form->size());
  const QRect button(Form->BitBtn_View->mapTo(Form.get(), QPoint(0, 0)), Form->BitBtn_View->size());
  EXPECT_EQ(Form->BitBtn_View->size(), QSize(75, 25));
  EXPECT_TRUE(Form->Panel1->rect().contains(Form->BitBtn_View->geometry()));
  EXPECT_TRUE(client.contains(button));
  EXPECT_EQ(Band(Form->Panel1).second, 41);
  EXPECT_EQ(Band(Form->StatusBar1).second, 28);
  EXPECT_EQ(Band(Form->StatusBar1).first + 28, Form->height());
  const QWidget* page = Form->Memo_Status->viewport();
  const int margin = qCeil(Form->Memo_Status->document()->documentMargin());
  EXPECT_GE(page->height(), Form->Memo_Status->fontMetrics().lineSpacing() + 2 * margin);
  EXPECT_LT(Form->width(), 494);
  EXPECT_LT(Form->height(), 200);
}

TEST_F(Main_Window_On_Screen, StatusPanelSpansTheBarWithItsTextCentred) {
  Write_File(Folder / "one.001", 1);
  Convert(Folder / "one.001");
  const QRect panel = Form->StatusBar1_Panel->geometry();
  EXPECT_LE(panel.left(), 8);
  EXPECT_GE(panel.right(), Form->StatusBar1->width() - 30);  // the size grip takes the corner
  EXPECT_EQ(Form->StatusBar1_Panel->text().toStdString(), (Folder / "one.PYR").string());
}

// A name wider than the bar is cut at the panel's edges, shown whole as the
// panel's tooltip, and changes neither the window's size nor its least size.
TEST_F(Main_Window_On_Screen, ALongFileNameNeverWidensTheWindow) {
  const QSize size = Form->size();
  const QSize least = Form->minimumSizeHint();
  const std::filesystem::path folder = Folder / std::string(190, 'n');
  std::filesystem::create_directory(folder);
  Write_File(folder / "one.001", 1);
  Convert(folder / "one.001");
  const QString shown = Form->StatusBar1_Panel->text();
  ASSERT_EQ(shown.toStdString(), (folder / "one.PYR").string());
  ASSERT_GT(shown.size(), 220);
  QTest::qWait(50);  // the layout settles through posted events
  EXPECT_EQ(Form->size(), size);
  EXPECT_EQ(Form->minimumSizeHint(), least);
  EXPECT_LE(Form->StatusBar1_Panel->geometry().right(), Form->StatusBar1->width());
  EXPECT_LT(Form->StatusBar1_Panel->width(),
            Form->StatusBar1_Panel->fontMetrics().horizontalAdvance(shown));
  EXPECT_EQ(Form->StatusBar1_Panel->toolTip(), shown);
  Form->Close1->trigger();
  QTest::qWait(50);
  EXPECT_EQ(Form->size(), size);
  EXPECT_EQ(Form->StatusBar1_Panel->toolTip(), "");
}

// The log's font is a real fixed-pitch font, bold, about 11 pixels high, so
// the 27-character labels line up.
TEST_F(Main_Window_On_Screen, LogFontIsFixedPitchSoLabelsLineUp) {
  const QFont font = Form->Memo_Status->font();
  const QFontInfo info(font);
  EXPECT_TRUE(info.fixedPitch()) << info.family().toStdString();
  EXPECT_TRUE(info.bold());
  EXPECT_NEAR(info.pixelSize(), 11, 1);
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance("Input  Filename ---------- ");
  for (const char* label :
       {"Cells In Pyramid --------- ", "Max Layer_End ------------ ", "Cells on Max Layer Side -- ",
        "WWWWWWWWWWWWWWWWWWWWWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiii"})
    EXPECT_EQ(metrics.horizontalAdvance(label), width) << label;
}

// However short the text, the box leaves a title bar room for the caption
// "Orvane" in a bold title font beside three buttons of 40 pixels.
TEST_F(Main_Window_On_Screen, ErrorBoxIsWideEnoughForItsCaption) {
  QFont title = QApplication::font();
  title.setBold(true);
  const int least = QFontMetrics(title).horizontalAdvance("Orvane") + 3 * 40;
  for (const char* text : {"Disk full", "I/O error 5"}) {
    SCOPED_TRACE(text);
    int width = 0;
    TModal_Answer<QMessageBox> look([&](QMessageBox& box) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
      width = box.frameGeometry().width();
      box.accept();
    });
    Show_Error_Box(Form.get(), text);
    ASSERT_TRUE(look.Answered());
    EXPECT_GE(width, least);
  }
}

// The screen's pixels under Window, as another program reads them: this
// process sends nothing to the X server for it and handles no event.
QImage Screen_Under(const QWidget& Window) {
  QProcess import;
  import.start("import", {"-window", "root", "png:-"});
  EXPECT_TRUE(import.waitForFinished(10000));
  const QImage screen = QImage::fromData(import.readAllStandardOutput(), "PNG");
  return screen.copy(QRect(Window.mapToGlobal(QPoint(0, 0)), Window.size()))
      .convertToFormat(QImage::Format_RGB32);
}

// While a command runs, the window shows itself as it was, log and all, not
// the dialog that was over it a moment before.
TEST_F(Main_Window_On_Screen, AfterTheDialogClosesTheWindowShowsItselfWhileTheCommandRuns) {
  Write_File(Folder / "chart.256", 65536);
  Convert(Folder / "chart.256");
  QTest::qWait(100);
  const QImage before = Screen_Under(*Form);
  QImage during;
  // At the command's first log line: the log was cleared, but nothing has
  // been painted since.
  QObject::connect(Form->Memo_Status, &QPlainTextEdit::textChanged, [&] {
    if (during.isNull() && !Form->Memo_Status->toPlainText().isEmpty())
      during = Screen_Under(*Form);
  });
  bool covered = false;
  TModal_Answer<QFileDialog> choose([&](QFileDialog& dialog) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTest::qWait(100);
    covered = Screen_Under(*Form) != before;
    dialog.setDirectory(QString::fromStdString(Folder.Path.string()));
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText("chart.256");
    Accept(dialog);
  });
  Form->Execute_Dialog = [](QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };
  Form->OpenLayer1->trigger();
  ASSERT_TRUE(choose.Answered());
  ASSERT_TRUE(covered) << "the dialog was not over the window";
  ASSERT_FALSE(during.isNull());
  EXPECT_EQ(during, before);
}

// A name that the dialog's completer matches, confirmed with Return while the
// completer's list shows: the list goes with the dialog, so the first click
// on View opens the viewer.
TEST_F(Main_Window_On_Screen, AfterReturnOnACompletedNameTheFirstClickOnViewOpensTheViewer) {
  Form_View_Pyramid = new TForm_View_Pyramid(Form.get());
  Write_File(Folder / "chart.256", 65536);
  Form->OpenDialogLayer1->setDirectory(QString::fromStdString(Folder.Path.string()));
  bool listed = false;
  TModal_Answer<QFileDialog> type([&](QFileDialog& dialog) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Move_To(*dialog.findChild<QLineEdit*>("fileNameEdit"));
    Xdotool({"type", "chart"});
    listed = QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; });
    Xdotool({"key", "Return"});
    if (!QTest::qWaitFor([&] { return !dialog.isVisible(); })) {
      ADD_FAILURE() << "the dialog took no Return";
      dialog.reject();
    }
  });
  Form->OpenLayer1->trigger();
  ASSERT_TRUE(type.Answered());
  ASSERT_TRUE(listed) << "the completer showed no list";
  ASSERT_TRUE(View_Shown(*Form));

  bool opened = false;
  TModal_Answer<TForm_View_Pyramid> viewer([&](TForm_View_Pyramid& shown) {
    opened = true;
    shown.accept();
  });
  Move_To(*Form->BitBtn_View);
  Xdotool({"click", "1"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return opened; }, 2000));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  delete Form_View_Pyramid;
  Form_View_Pyramid = nullptr;
}

// A file dragged from another window over the log and dropped, through the
// X server's drag and drop with the user's own pointer, is converted.
TEST_F(Main_Window_On_Screen, ALayerFileDroppedOnTheLogIsConverted) {
  // A 4 x 4 layer of 0..15 row by row: its finest layer comes out in Z-order.
  std::ofstream(Folder / "ramp.004", std::ios::binary)
      << std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  QWidget source;  // as a file manager's window, clear of the main window
  source.setGeometry(20, 20, 120, 80);
  source.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
  Move_To(source);
  Xdotool({"mousedown", "1"});
  const QPoint log = Form->Memo_Status->mapToGlobal(Form->Memo_Status->rect().center());
  // The user's pointer, while the drag runs its own loop.
  QProcess pointer;
  pointer.start("xdotool",
                {"sleep", "0.3", "mousemove", QString::number(log.x() - 40),
                 QString::number(log.y()), "sleep", "0.3", "mousemove", QString::number(log.x()),
                 QString::number(log.y()), "sleep", "0.3", "mouseup", "1"});
  auto* drag = new QDrag(&source);
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(QString::fromStdString((Folder / "ramp.004").string()))});
  drag->setMimeData(data);
  const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  ASSERT_TRUE(pointer.waitForFinished(10000));
  EXPECT_EQ(action, Qt::CopyAction) << "a move would have the source delete the file";
  const std::filesystem::path pyramid = Folder / "ramp.PYR";
  ASSERT_TRUE(QTest::qWaitFor([&] { return View_Shown(*Form); }, 5000));
  EXPECT_EQ(Status_Text(*Form), pyramid.string());
  EXPECT_EQ(Log_Lines(*Form).value(0).toStdString(),
            "Input  Filename ---------- " + (Folder / "ramp.004").string());
  std::ifstream written(pyramid, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), {}};
  EXPECT_EQ(bytes.substr(5), std::string("\x00\x01\x04\x05\x02\x03\x06\x07\x08\x09\x0c\x0d"
                                         "\x0a\x0b\x0e\x0f",
                                         16));
  EXPECT_TRUE(std::filesystem::exists(Folder / "ramp.004"));
}

// The program itself started with a file, as a file manager starts it from
// the desktop entry's "orvane %f". Its windows are found on the X server by
// the program's process id and read back as the screen shows them.
class Program_With_File : public Main_Window_On_Screen {
protected:
  void Start(const QStringList& Arguments) {
    Program.setWorkingDirectory(QString::fromStdString(Folder.Path.string()));
    Program.start(ORVANE_PROGRAM, Arguments);
    ASSERT_TRUE(Program.waitForStarted());
  }
  void TearDown() override {
    Program.kill();
    Program.waitForFinished();
    Main_Window_On_Screen::TearDown();
  }
  // The program's visible windows captioned "Orvane", once there are Count of them.
  QStringList Windows(int Count) {
    QStringList found;
    (void)QTest::qWaitFor(
        [&] {
          QProcess search;
          search.start("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                   QString::number(Program.processId()), "--name", "^Orvane$"});
          search.waitForFinished(5000);
          found =
              QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
          return found.size() == Count;
        },
        10000);
    return found;
  }
  // Whether the View button shows in the main window Id: its place in the
  // panel holds more than the panel's one colour. The menu bar above it is
  // as high as in this process, which has the same style and fonts.
  bool View_Button_Drawn(const QString& Id) {
    QProcess import;
    import.start("import", {"-window", Id, "png:-"});
    EXPECT_TRUE(import.waitForFinished(10000));
    const QImage window = QImage::fromData(import.readAllStandardOutput(), "PNG");
    EXPECT_FALSE(window.isNull());
    const QRect button(8 + 3, Form->menuBar()->height() + 8 + 3, 75 - 6, 25 - 6);
    QSet<QRgb> colours;
    for (int y = button.top(); y <= button.bottom(); ++y)
      for (int x = button.left(); x <= button.right(); ++x) colours.insert(window.pixel(x, y));
    return colours.size() > 2;
  }

  QProcess Program;
};

TEST_F(Program_With_File, WithoutAFileTheWindowStartsEmpty) {
  Start({});
  const QStringList windows = Windows(1);
  ASSERT_EQ(windows.size(), 1);
  QTest::qWait(300);
  EXPECT_FALSE(View_Button_Drawn(windows[0]));
}

TEST_F(Program_With_File, ALayerFileIsConvertedAndAPyramidFileLoaded) {
  // A 4 x 4 layer of 0..15 row by row: its finest layer comes out in Z-order.
  std::ofstream(Folder / "ramp.004", std::ios::binary)
      << std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16);
  Start({"ramp.004"});
  ASSERT_EQ(Windows(1).size(), 1);
  const std::filesystem::path pyramid = Folder / "ramp.PYR";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return std::filesystem::exists(pyramid) && std::filesystem::file_size(pyramid) == 21; },
      10000));
  std::ifstream written(pyramid, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), {}};
  EXPECT_EQ(bytes.substr(5), std::string("\x00\x01\x04\x05\x02\x03\x06\x07\x08\x09\x0c\x0d"
                                         "\x0a\x0b\x0e\x0f",
                                         16));
  EXPECT_TRUE(QTest::qWaitFor([&] { return View_Button_Drawn(Windows(1).value(0)); }, 5000));
  Program.kill();
  Program.waitForFinished();

  Start({(Folder / "ramp.PYR").string().c_str()});
  const QStringList windows = Windows(1);
  ASSERT_EQ(windows.size(), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return View_Button_Drawn(windows[0]); }, 5000));
}

// A desktop ties the running window to its installed entry, and so to its
// icon and name, through the class that the entry's StartupWMClass names.
TEST_F(Program_With_File, TheDesktopEntryNamesTheWindowsClass) {
  std::ifstream entry(ORVANE_DESKTOP_ENTRY);
  std::string line, window_class;
  while (std::getline(entry, line))
    if (line.rfind("StartupWMClass=", 0) == 0) window_class = line.substr(15);
  ASSERT_FALSE(window_class.empty()) << "no StartupWMClass in " << ORVANE_DESKTOP_ENTRY;
  Start({});
  const QStringList windows = Windows(1);
  ASSERT_EQ(windows.size(), 1);
  // WM_CLASS(STRING) = "instance", "class"
  QProcess xprop;
  xprop.start("xprop", {"-id", windows[0], "WM_CLASS"});
  ASSERT_TRUE(xprop.waitForFinished(5000));
  const QStringList words = QString::fromLatin1(xprop.readAllStandardOutput()).split(u'"');
  ASSERT_EQ(words.size(), 5) << words.join('"').toStdString();
  EXPECT_EQ(words[3].toStdString(), window_class);
}

TEST_F(Program_With_File, AFileThatIsNotThereGetsTheErrorBoxOverTheWindow) {
  Start({"missing.PYR"});
  EXPECT_EQ(Windows(2).size(), 2) << "no error box beside the main window";
}

}  // namespace
}  // namespace main_window_test

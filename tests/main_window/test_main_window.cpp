// The main window on its own: start-up, its controls, File > Close, File >
// Exit, the View button and the log's keyboard behaviour.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "DefinePyramidUnit.h"
#include "OrvaneStartup.h"
#include "ViewPyramidUnit.h"
#include "test_main_window_support.h"

namespace main_window_test {
namespace {

// Calls the real start-up function instead of taking a window from the fixture, because the
// globals Form_Main and Form_View_Pyramid that it fills are themselves under test.
TEST(Start_Up, MainWindowFirstThenTheViewerHiddenWithAnEmptyState) {
  Layer_Number = 3;  // leftovers that the creation handler must clear
  Pyramid_FileName = "left over";
  Start_Up_Application();
  ASSERT_NE(Form_Main, nullptr);
  ASSERT_NE(Form_View_Pyramid, nullptr);
  EXPECT_EQ(QApplication::applicationName(), "Orvane");
  EXPECT_EQ(Form_Main->windowTitle(), "Orvane");
  // The name under which desktops look up the installed entry.
  EXPECT_TRUE(QFile::exists(QStringLiteral(ORVANE_RESOURCES "/") +
                            QGuiApplication::desktopFileName() + ".desktop"))
      << QGuiApplication::desktopFileName().toStdString();
  // This parent link makes the single delete at the end enough for both windows.
  EXPECT_EQ(Form_View_Pyramid->parent(), Form_Main);
  EXPECT_TRUE(Form_View_Pyramid->isHidden());
  EXPECT_EQ(Layer_Number, -1);
  EXPECT_EQ(Pyramid_FileName, "");
  Form_Main->show();
  EXPECT_TRUE(Log_Lines(*Form_Main).isEmpty());
  EXPECT_FALSE(View_Shown(*Form_Main));
  EXPECT_EQ(Status_Text(*Form_Main), "");
  EXPECT_TRUE(Form_View_Pyramid->isHidden());
  // Both globals are set to null after the delete, so that a later test in the same process finds
  // no dangling pointer in them.
  delete Form_Main;  // the viewer with it
  Form_Main = nullptr;
  Form_View_Pyramid = nullptr;
}

TEST_F(Main_Window, MenuItemsInOrderWithTheirCaptionsAndNoShortcuts) {
  ASSERT_EQ(Form->findChild<QMenuBar*>("MainMenu1"), Form->menuBar());
  ASSERT_EQ(Form->menuBar()->actions().size(), 1);
  EXPECT_EQ(Form->menuBar()->actions()[0]->text(), "&File");
  const QList<QAction*> items = Form->File1->actions();
  const std::pair<const char*, const char*> expected[] = {
      {"OpenLayer1", "&Open Layer..."},
      {"OpenPyramid1", "Open Pyramid..."},
      {"Close1", "&Close"},
      {"Exit1", "E&xit"},
  };
  // An assertion, not an expectation: with fewer items than expected the loop below would index
  // past the end of the list.
  ASSERT_EQ(items.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].first);
    EXPECT_EQ(items[i]->objectName(), expected[i].first);
    // The ampersand is part of what text() returns; it marks the mnemonic letter, which is
    // separate from the shortcut checked next.
    EXPECT_EQ(items[i]->text(), expected[i].second);
    EXPECT_TRUE(items[i]->shortcut().isEmpty());
  }
}

TEST_F(Main_Window, ControlsFoundByTheirNames) {
  // The search asks for plain QObject because the names belong to widgets, a menu and dialogs
  // alike.
  for (const char* name : {"Panel1", "BitBtn_View", "Memo_Status", "StatusBar1", "File1",
                           "OpenDialogLayer1", "OpenDialogPyramid1"})
    EXPECT_NE(Form->findChild<QObject*>(name), nullptr) << name;
  EXPECT_EQ(Form->BitBtn_View->parent(), Form->Panel1);
  // A widget's geometry is relative to its parent, so these are coordinates inside Panel1, not
  // inside the window.
  EXPECT_EQ(Form->BitBtn_View->geometry(), QRect(8, 8, 75, 25));
  EXPECT_EQ(Form->BitBtn_View->text(), "View");
  EXPECT_TRUE(Form->BitBtn_View->font().bold());
  EXPECT_TRUE(Form->StatusBar1->font().bold());
  // Alignment is a set of flags: masking tests the horizontal part and leaves the vertical one
  // open.
  EXPECT_TRUE(Form->StatusBar1_Panel->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(Form->Memo_Status->isReadOnly());
  EXPECT_EQ(Form->Memo_Status->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(Form->Memo_Status->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(Form->windowIcon().isNull());
  // With no sizes at all, value(0) yields an invalid QSize, so the check fails instead of reading
  // past an empty list.
  EXPECT_EQ(Form->windowIcon().availableSizes().value(0), QSize(32, 32));
}

TEST_F(Main_Window, ViewGlyphHasAGreyedImageForTheDisabledState) {
  const QIcon glyph = Form->BitBtn_View->icon();
  const QImage normal = glyph.pixmap(16, 16, QIcon::Normal).toImage();
  const QImage disabled = glyph.pixmap(16, 16, QIcon::Disabled).toImage();
  ASSERT_EQ(normal.size(), QSize(16, 16));
  EXPECT_NE(normal, disabled);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const QColor c = disabled.pixelColor(x, y);
      // A fully transparent pixel may carry any colour without being seen, so it is skipped.
      // Elsewhere grey means three equal channels: 128,128,128 passes and 128,128,120 does not.
      if (c.alpha() != 0) {
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue()) << x << "," << y;
      }
    }
}

TEST_F(Main_Window, CloseClearsTheLogHidesViewAndBlanksTheStatusWhateverWasHeld) {
  // Five cells are a complete small pyramid: a 2x2 layer and the single cell above it, 4 + 1.
  Write_File(Folder / "five.pyr", 5);
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "with a pyramid held" : "with nothing held");
    if (held) {
      Load(Folder / "five.pyr");
      ASSERT_TRUE(View_Shown(*Form));
    }
    Form->Close1->trigger();
    EXPECT_TRUE(Log_Lines(*Form).isEmpty());
    EXPECT_FALSE(View_Shown(*Form));
    EXPECT_EQ(Status_Text(*Form), "");
    // Closing returns the globals to their idle values, a null buffer and layer -1, the same
    // number that start-up leaves.
    EXPECT_EQ(Pyramid_Data, nullptr);
    EXPECT_EQ(Layer_Number, -1);
  }
}

// The main window is the last one shown: closing it, by the menu or by the
// close box, ends the event loop at once, without any question.
TEST_F(Main_Window, ExitAndTheCloseBoxEndTheProgramWithoutAQuestion) {
  Write_File(Folder / "five.pyr", 5);
  const std::pair<const char*, std::function<void(TForm_Main&)>> ways[] = {
      {"File > Exit", [](TForm_Main& form) { form.Exit1->trigger(); }},
      {"close box", [](TForm_Main& form) { form.close(); }},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    // Each way starts with a pyramid held, and the window is shown again because the previous way
    // left it hidden.
    Load(Folder / "five.pyr");
    Form->show();
    bool asked = false;
    QTimer watch;
    // Polls every millisecond; timers also fire inside a modal dialog's own loop, so a question
    // would be noticed while it is open. The |= keeps a single sighting.
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { asked |= QApplication::activeModalWidget() != nullptr; });
    watch.start(1);
    // The delay lets exec() start first, as there must be a running loop to end. The init-capture
    // copies the function, since C++17 lambdas cannot capture a structured binding directly.
    QTimer::singleShot(20, [&, close = close] { close(*Form); });
    QTimer hang;
    hang.setSingleShot(true);
    // If the window does not end the loop within five seconds, exit code 99 does, and the
    // comparison with 0 fails instead of the test hanging.
    QObject::connect(&hang, &QTimer::timeout, [] { QApplication::exit(99); });
    hang.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(Form->isVisible());
    EXPECT_NE(Pyramid_Data, nullptr) << "nothing is released at the end";
  }
}

TEST_F(Main_Window, ViewOpensTheViewerAtLayerZeroEveryTime) {
  Form_View_Pyramid = new TForm_View_Pyramid(Form.get());
  // 87381 = 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 4 + 1, a pyramid with layers 0 to 8, so
  // that layers 5 and 3 below exist in it.
  Write_File(Folder / "eight.pyr", 87381);
  Load(Folder / "eight.pyr");
  ASSERT_TRUE(View_Shown(*Form));
  for (int shown_before : {5, 3}) {
    // A layer other than 0 is left in the control, so a 0 seen later must come from opening the
    // viewer.
    Form_View_Pyramid->SpinEdit_Layer->Set_Value(shown_before);
    // Starts at -1 so that an answer that never ran cannot pass for layer 0.
    int layer_when_shown = -1;
    // Set up before the click, because the click does not return until the modal viewer has been
    // closed by this answer.
    TModal_Answer<TForm_View_Pyramid> answer([&](TForm_View_Pyramid& viewer) {
      layer_when_shown = viewer.SpinEdit_Layer->Value();
      viewer.accept();
    });
    const QStringList log_before = Log_Lines(*Form);
    QTest::mouseClick(Form->BitBtn_View, Qt::LeftButton);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(layer_when_shown, 0);
    EXPECT_EQ(Log_Lines(*Form), log_before);
    EXPECT_TRUE(View_Shown(*Form));
  }
  delete Form_View_Pyramid;
  Form_View_Pyramid = nullptr;
}

// Both windows, every control but the log: "MS Sans Serif" where the system
// has it, Liberation Sans otherwise, at the same size.
TEST_F(Main_Window, BothWindowsUseOneFont) {
  const QString family =
      QFontDatabase::hasFamily("MS Sans Serif") ? "MS Sans Serif" : "Liberation Sans";
  // QFontInfo describes the font really matched on this system, whereas QFont would only repeat
  // the family that was asked for.
  const QFontInfo main_font(Form->font());
  EXPECT_EQ(main_font.family(), family);
  EXPECT_NEAR(main_font.pixelSize(), 11, 1);
  TForm_View_Pyramid viewer(Form.get());
  // findChildren descends through all levels but leaves out the object it is called on: the main
  // form was checked above, and the viewer is added by hand.
  QList<QWidget*> controls = Form->findChildren<QWidget*>() + viewer.findChildren<QWidget*>();
  controls << &viewer;
  for (QWidget* control : controls) {
    // The log is left out together with its inner widgets, such as its viewport and scroll bars.
    if (control == Form->Memo_Status || Form->Memo_Status->isAncestorOf(control)) continue;
    if (control->window() != Form.get() && control->window() != &viewer) continue;  // dialogs
    const QFontInfo font(control->font());
    EXPECT_EQ(font.family(), family)
        << control->metaObject()->className() << " " << control->objectName().toStdString();
    EXPECT_EQ(font.pixelSize(), main_font.pixelSize()) << control->objectName().toStdString();
  }
}

TEST_F(Main_Window, TabKeepsTheFocusInTheLog) {
  // A widget reports hasFocus() only while its window is active, so the test cannot go on without
  // this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Form->BitBtn_View->setVisible(true);  // a control the focus could move to
  Form->BitBtn_View->setFocusPolicy(Qt::StrongFocus);
  Form->Memo_Status->setFocus();
  ASSERT_TRUE(Form->Memo_Status->hasFocus());
  // Key_Backtab is what Shift+Tab sends, so both directions are tried.
  for (auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    QTest::keyClick(Form->Memo_Status, key);
    EXPECT_TRUE(Form->Memo_Status->hasFocus()) << key;
  }
  EXPECT_TRUE(Log_Lines(*Form).isEmpty()) << "read-only: Tab adds nothing";
}

}  // namespace
}  // namespace main_window_test

// The layer viewer on the offscreen platform: its design, its painting, the
// enabled states it leaves, the layer selector and its two commands.
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <vector>

#include "test_viewer_pyramid.h"

namespace {

// Drives the viewer window through the shared fixture and compares its picture, spin edit and
// buttons with what the test pyramid predicts. A new value in the spin edit paints that layer,
// while Update_View repaints the current one. Painting tests first blacken the picture, so that
// unpainted cells read 0, and a Refresh_Recorder then collects what each forced refresh showed.
// The suite names are aliases of one fixture, so every test begins with a new window over a
// pyramid whose finest layer is 8.
constexpr int Raster = 0;
constexpr int ZOrder = 1;

// Every picture that a forced refresh showed, in order, while it lives.
class Refresh_Recorder {
public:
  // The copy has pixels of its own, so cells painted after this refresh cannot appear in the
  // recorded picture.
  explicit Refresh_Recorder(TImage_Control* Image)
      : Connection(QObject::connect(Image, &TImage_Control::Refreshed, [this, Image] {
          Pictures.push_back(Image->Picture().copy());
        })) {}
  // The slot captures this, and the viewer outlives a recorder local to a test, so the connection
  // has to end before Pictures is destroyed.
  ~Refresh_Recorder() { QObject::disconnect(Connection); }
  // A copy would hold the same connection, and its destructor would silence the first recorder.
  Refresh_Recorder(const Refresh_Recorder&) = delete;
  Refresh_Recorder& operator=(const Refresh_Recorder&) = delete;

  std::vector<QImage> Pictures;

private:
  QMetaObject::Connection Connection;
};

// Samples the top left pixel of the cell, whose gray value is the level itself because red, green
// and blue are equal. At layer 3 a cell is 256 >> 3 = 32 pixels wide, so cell (2, 1) is read at
// (64, 32) and must be 1 + (14 + 13 + 93) % 255 = 121. L must not exceed 8, where a cell is one
// pixel.
bool Cell_Painted(const QImage& Picture, std::int32_t L, std::int32_t x, std::int32_t y) {
  const int pixel = 256 >> L;
  return qGray(Picture.pixel(x * pixel, y * pixel)) == Test_Level(L, x, y);
}

using Viewer_Painting = Viewer_Test;

TEST_F(Viewer_Painting, EveryLayerInBothOrdersIsThePyramidsPicture) {
  Show_Viewer();
  for (const int order : {Raster, ZOrder})
    for (std::int32_t L = 0; L <= 8; ++L) {
      SCOPED_TRACE(testing::Message()
                   << "layer " << L << (order == Raster ? " raster" : " z-order"));
      // The spin edit must hold another layer first, or setting it to L below would change nothing
      // and paint nothing. Blacken_Picture then clears what this detour painted.
      Viewer->SpinEdit_Layer->Set_Value(L == 0 ? 1 : 0);
      Blacken_Picture();
      Viewer->RadioGroup_Repaint->Set_Item_Index(order);
      Viewer->SpinEdit_Layer->Set_Value(L);
      const QImage& picture = Viewer->Image_Pyramid->Picture();
      ASSERT_EQ(picture.size(), QSize(256, 256));
      // QImage equality compares the format as well as the pixels, so the picture is converted to
      // the format of the expected one.
      EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), Expected_Picture(L));
      EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());
      EXPECT_TRUE(Viewer->BitBtn_Analyze->isEnabled());
    }
}

// Raster order shows each row once it is complete; Z-order sequence shows the
// picture after cells 0, side, 2 side and so on, so the last side - 1 cells
// reach the screen only after painting has ended.
TEST_F(Viewer_Painting, ForcedRefreshesComeWhereEachOrderPutsThem) {
  Show_Viewer();
  for (const int order : {Raster, ZOrder})
    for (const std::int32_t L : {0, 1, 2, 3, 5, 8}) {
      SCOPED_TRACE(testing::Message()
                   << "layer " << L << (order == Raster ? " raster" : " z-order"));
      Viewer->RadioGroup_Repaint->Set_Item_Index(order);
      Viewer->SpinEdit_Layer->Set_Value(L);
      Blacken_Picture();
      // Made only after Blacken_Picture, whose own call of Update_View would otherwise add its
      // refreshes to the record.
      Refresh_Recorder recorder(Viewer->Image_Pyramid);
      Viewer->Update_View();

      const std::int32_t side = 1 << L;
      // Both orders refresh once per side cells, hence side times. It is an assertion because the
      // loops below index Pictures by r.
      ASSERT_EQ(static_cast<std::int32_t>(recorder.Pictures.size()), side);
      for (std::int32_t r = 0; r < side; ++r)
        for (std::int32_t y = 0; y < side; ++y)
          for (std::int32_t x = 0; x < side; ++x) {
            // At layer 2, with side 4, refresh 1 must show rows 0 and 1 in raster order, but
            // Morton codes 0 to 4 in Z-order. Cells not yet due must still be black, so a refresh
            // that comes too late fails as well as one that comes too early.
            const bool due = order == Raster
                                 ? y <= r
                                 : Reference_Morton(x, y) <= static_cast<std::uint32_t>(r * side);
            ASSERT_EQ(Cell_Painted(recorder.Pictures[r], L, x, y), due)
                << "refresh " << r << " cell " << x << ", " << y;
          }
    }
}

// With side 2 the refreshes come after codes 0 and 2. Code 3, cell (1, 1), has no refresh after it
// and can be found only in the finished picture. The expected cells are written out here instead
// of being computed with Reference_Morton.
TEST_F(Viewer_Painting, LayerOneInZOrderShowsCellThreeOnlyAfterReturning) {
  Show_Viewer();
  Viewer->RadioGroup_Repaint->Set_Item_Index(ZOrder);
  Viewer->SpinEdit_Layer->Set_Value(1);
  Blacken_Picture();
  Refresh_Recorder recorder(Viewer->Image_Pyramid);
  Viewer->Update_View();
  ASSERT_EQ(recorder.Pictures.size(), 2u);
  EXPECT_TRUE(Cell_Painted(recorder.Pictures[0], 1, 0, 0));
  EXPECT_FALSE(Cell_Painted(recorder.Pictures[0], 1, 1, 0));
  EXPECT_TRUE(Cell_Painted(recorder.Pictures[1], 1, 0, 1));
  EXPECT_FALSE(Cell_Painted(recorder.Pictures[1], 1, 1, 1));
  EXPECT_TRUE(Cell_Painted(Viewer->Image_Pyramid->Picture(), 1, 1, 1));
}

TEST_F(Viewer_Painting, SelectingTheOtherOrderRepaintsNothing) {
  Show_Viewer();
  Refresh_Recorder recorder(Viewer->Image_Pyramid);
  Viewer->RadioGroup_Repaint->Item(ZOrder)->click();
  EXPECT_TRUE(recorder.Pictures.empty());
  EXPECT_EQ(Viewer->RadioGroup_Repaint->Item_Index(), ZOrder);
}

using Viewer_States = Viewer_Test;

TEST_F(Viewer_States, SpeedButtonsFollowTheFinestLayer) {
  for (const std::int32_t finest : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
    SCOPED_TRACE(finest);
    // Pattern already reaches layer 8, so nothing is resized or lost: only the finest layer and
    // the cell count that the program's state declares are changed.
    Hold_Pyramid(finest, Pattern);
    Show_Viewer();
    const QToolButton* buttons[] = {Viewer->SpeedButton_Zero,  Viewer->SpeedButton_One,
                                    Viewer->SpeedButton_Two,   Viewer->SpeedButton_Three,
                                    Viewer->SpeedButton_Four,  Viewer->SpeedButton_Five,
                                    Viewer->SpeedButton_Six,   Viewer->SpeedButton_Seven,
                                    Viewer->SpeedButton_Eight, Viewer->SpeedButton_Nine};
    // With finest layer 3, buttons 0 to 3 are on and 4 to 9 off. With 9 or 12 all ten are on,
    // including Nine, although layer 9 is not painted.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(buttons[i]->isEnabled(), i <= finest) << "button " << i;
    EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());
    EXPECT_TRUE(Viewer->BitBtn_Analyze->isEnabled());
    // The spin edit stops at the finest layer; with one layer its bounds are
    // equal and it runs on.
    Viewer->SpinEdit_Layer->Set_Value(finest + 3);
    EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), finest == 0 ? 3 : finest);
    // Showing a visible window does nothing in Qt, so it is hidden to make the next pass a real
    // show over the new pyramid.
    Viewer->hide();
  }
}

// Layers that cannot be painted leave the picture as it was and both commands
// off: with one layer the spin edit lets any value through, with nine or more
// layers it reaches the finest.
TEST_F(Viewer_States, RefusedLayersPaintNothing) {
  struct Case {
    std::int32_t Finest;
    std::int32_t Layer;
  };
  // Layers 9, 10 and 12 exist in their pyramids, but a cell there would be 256 >> 9 = 0 pixels
  // wide or less than one pixel in any case.
  const Case cases[] = {{0, 1}, {0, -1}, {0, 40}, {9, 9}, {12, 12}, {12, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "finest " << c.Finest << " layer " << c.Layer);
    Hold_Pyramid(c.Finest, Pattern);
    Show_Viewer();
    const QImage before = Viewer->Image_Pyramid->Picture().copy();
    Refresh_Recorder recorder(Viewer->Image_Pyramid);
    Viewer->SpinEdit_Layer->Set_Value(c.Layer);
    // Proves that the spin edit really took the refused value; had it been bounded to a layer that
    // can be painted, the checks below would test something else.
    ASSERT_EQ(Viewer->SpinEdit_Layer->Value(), c.Layer);
    EXPECT_TRUE(recorder.Pictures.empty());
    EXPECT_EQ(Viewer->Image_Pyramid->Picture(), before);
    EXPECT_FALSE(Viewer->BitBtn_Copy->isEnabled());
    EXPECT_FALSE(Viewer->BitBtn_Analyze->isEnabled());
    Viewer->hide();
  }
}

TEST_F(Viewer_States, ButtonNineIsRefusedAboveEightLayers) {
  Hold_Pyramid(9, Pattern);
  Show_Viewer();
  Refresh_Recorder recorder(Viewer->Image_Pyramid);
  Viewer->SpeedButton_Nine->click();
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), 9);
  EXPECT_TRUE(recorder.Pictures.empty());
  EXPECT_FALSE(Viewer->BitBtn_Copy->isEnabled());
  Viewer->SpeedButton_Eight->click();
  // Layer 8 has 256 rows and raster order refreshes after each, so a refused layer does not stop
  // the next valid one from being painted in full.
  EXPECT_EQ(recorder.Pictures.size(), 256u);
  EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());
}

TEST_F(Viewer_States, OneLayerPyramidsArrowsRunOnWithoutBound) {
  Hold_Pyramid(0, Pattern);
  Show_Viewer();
  for (const int value : {1, 2, 3, 2, 1}) {
    // Steps towards the next value in the list, up to 3 and back to 1, with no stop at the only
    // layer, 0.
    Viewer->SpinEdit_Layer->stepBy(value > Viewer->SpinEdit_Layer->Value() ? 1 : -1);
    EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), value);
    EXPECT_FALSE(Viewer->BitBtn_Copy->isEnabled());
  }
  // Back from 1 to 0, the one layer there is, so both commands come on again. The two steps
  // further down lead through -1 to -2.
  Viewer->SpinEdit_Layer->stepBy(-1);
  EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());
  EXPECT_TRUE(Viewer->BitBtn_Analyze->isEnabled());
  Viewer->SpinEdit_Layer->stepBy(-1);
  Viewer->SpinEdit_Layer->stepBy(-1);
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), -2);
  EXPECT_FALSE(Viewer->BitBtn_Analyze->isEnabled());
  Viewer->SpeedButton_Zero->click();
  EXPECT_TRUE(Viewer->BitBtn_Analyze->isEnabled());
  EXPECT_EQ(Viewer->Image_Pyramid->Picture().convertToFormat(QImage::Format_RGB32),
            Expected_Picture(0));
}

TEST_F(Viewer_States, ChoosingTheShownLayerOrLeavingTheRangeDoesNothing) {
  Hold_Pyramid(5, Pattern);
  Show_Viewer();
  Viewer->SpeedButton_Five->click();
  Refresh_Recorder recorder(Viewer->Image_Pyramid);
  // The text stays at 5, so no change is reported. The step and the key press that follow both ask
  // for 6 and are bounded to 5 again.
  Viewer->SpeedButton_Five->click();
  Viewer->SpinEdit_Layer->stepBy(1);
  QTest::keyClick(Viewer->SpinEdit_Layer, Qt::Key_Up);
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), 5);
  EXPECT_TRUE(recorder.Pictures.empty());
  EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());

  Viewer->SpeedButton_Zero->click();
  // Layer 0 is a single cell, so painting it gives exactly one refresh. The count must still be 1
  // after the attempts to go below 0.
  ASSERT_EQ(recorder.Pictures.size(), 1u);
  Viewer->SpinEdit_Layer->stepBy(-1);
  QTest::keyClick(Viewer->SpinEdit_Layer, Qt::Key_Down);
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), 0);
  EXPECT_EQ(recorder.Pictures.size(), 1u);
}

TEST_F(Viewer_States, ShowingAgainShowsLayerZeroOfTheNewPyramid) {
  Show_Viewer();
  Viewer->RadioGroup_Repaint->Set_Item_Index(ZOrder);
  Viewer->SpeedButton_Six->click();
  Viewer->hide();

  std::vector<TCell> other;
  Hold_Pyramid(2, other);
  // Written after Hold_Pyramid because that call gives the empty vector its cells. The first cell
  // is the whole of layer 0, so the picture must be one even gray of 77.
  other[0] = 77;
  Show_Viewer();
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), 0);
  EXPECT_TRUE(Viewer->SpeedButton_Two->isEnabled());
  EXPECT_FALSE(Viewer->SpeedButton_Three->isEnabled());
  QImage gray(256, 256, QImage::Format_RGB32);
  gray.fill(qRgb(77, 77, 77));
  EXPECT_EQ(Viewer->Image_Pyramid->Picture().convertToFormat(QImage::Format_RGB32), gray);
  EXPECT_TRUE(Viewer->BitBtn_Copy->isEnabled());
  // The handler is called directly because the button is disabled with finest layer 2, and click()
  // on a disabled button does nothing. Its request for layer 6 is bounded to 2.
  Viewer->SpeedButton_SixClick();
  EXPECT_EQ(Viewer->SpinEdit_Layer->Value(), 2);
}

using Viewer_Design = Viewer_Test;

TEST_F(Viewer_Design, ControlsSitWhereTheDesignPutsThem) {
  struct Case {
    const char* Name;
    const char* Parent;
    QRect Geometry;
    const char* Text;
  };
  // These are the places before the window is shown: Image_Pyramid is still 258 x 25 here and
  // becomes 256 x 256 only on showing.
  const Case cases[] = {
      {"GroupBox1", "Panel_Tools", {8, 8, 161, 73}, "LAYER"},
      {"SpeedButton_Zero", "GroupBox1", {8, 16, 17, 25}, "0"},
      {"SpeedButton_Four", "GroupBox1", {76, 16, 17, 25}, "4"},
      {"SpeedButton_Five", "GroupBox1", {8, 41, 17, 25}, "5"},
      {"SpeedButton_Seven", "GroupBox1", {42, 41, 17, 25}, "7"},
      {"SpeedButton_Nine", "GroupBox1", {76, 41, 17, 25}, "9"},
      {"SpinEdit_Layer", "GroupBox1", {96, 16, 57, 25}, "0"},
      {"RadioGroup_Repaint", "Panel_Tools", {8, 88, 161, 33}, "Repaint By..."},
      {"BitBtn_Close", "Panel_Tools", {176, 13, 75, 29}, "OK"},
      {"BitBtn_Copy", "Panel_Tools", {176, 52, 75, 29}, "Copy"},
      {"BitBtn_Analyze", "Panel_Tools", {176, 92, 75, 29}, "Analyze"},
      {"Panel_Tools", "Form_View_Pyramid", {0, 0, 258, 129}, nullptr},
      {"Image_Pyramid", "Form_View_Pyramid", {0, 129, 258, 25}, nullptr},
  };
  EXPECT_EQ(Viewer->windowTitle(), QStringLiteral("View Pyramid"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* control = Viewer->findChild<QWidget*>(QLatin1String(c.Name));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget()->objectName(), QLatin1String(c.Parent));
    EXPECT_EQ(control->geometry(), c.Geometry);
    if (c.Text == nullptr) continue;
    // Buttons and the spin edit have a text property, while group boxes carry their caption as
    // title.
    const QVariant text = control->property("text").isValid() ? control->property("text")
                                                              : control->property("title");
    EXPECT_EQ(text.toString(), QLatin1String(c.Text));
    EXPECT_TRUE(control->font().bold());
  }
  EXPECT_EQ(Viewer->RadioGroup_Repaint->Item(0)->text(), QStringLiteral("Raster"));
  EXPECT_EQ(Viewer->RadioGroup_Repaint->Item(1)->text(), QStringLiteral("ZOrder"));
  EXPECT_EQ(Viewer->RadioGroup_Repaint->Item_Index(), 0);
  // The window's own font is plain, so the controls' bold does not come from it.
  EXPECT_FALSE(Viewer->font().bold());
  EXPECT_EQ(QFontInfo(Viewer->font()).pixelSize(), 11);
}

TEST_F(Viewer_Design, TabOrderSkipsTheSpeedButtons) {
  std::vector<const QWidget*> order;
  // The focus chain is a ring: with fewer than six tab stops the walk would come round and repeat
  // one, and the comparison would fail. Widgets that hand their focus to a proxy are passed over,
  // since they are no stops of their own.
  for (QWidget* at = Viewer->BitBtn_Close; order.size() < 6; at = at->nextInFocusChain())
    if ((at->focusPolicy() & Qt::TabFocus) != 0 && at->focusProxy() == nullptr) order.push_back(at);
  const std::vector<const QWidget*> expected = {Viewer->BitBtn_Close,
                                                Viewer->BitBtn_Copy,
                                                Viewer->BitBtn_Analyze,
                                                Viewer->SpinEdit_Layer,
                                                Viewer->RadioGroup_Repaint->Item(0),
                                                Viewer->RadioGroup_Repaint->Item(1)};
  EXPECT_EQ(order, expected);
  for (QToolButton* button : Viewer->findChildren<QToolButton*>())
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
}

TEST_F(Viewer_Design, ShowingSizesThePictureTo256Square) {
  Show_Viewer();
  EXPECT_EQ(Viewer->Image_Pyramid->size(), QSize(256, 256));
  EXPECT_EQ(Viewer->Image_Pyramid->geometry().top(), 129);
  // Equal minimum and maximum sizes keep the user from resizing the window.
  EXPECT_EQ(Viewer->minimumSize(), Viewer->maximumSize());
}

TEST_F(Viewer_Design, GlyphsHaveAGreyedDisabledImage) {
  for (const QPushButton* button :
       {Viewer->BitBtn_Close, Viewer->BitBtn_Copy, Viewer->BitBtn_Analyze}) {
    SCOPED_TRACE(button->objectName().toStdString());
    const QImage normal = button->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage greyed = button->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    // An icon may return a smaller pixmap than was asked for, and the loops below read all 16 x 16
    // pixels.
    ASSERT_EQ(normal.size(), QSize(16, 16));
    EXPECT_NE(normal, greyed);
    bool coloured = false;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb g = greyed.pixel(x, y), n = normal.pixel(x, y);
        // The colour of a fully transparent pixel is not seen, so it is left out of both checks.
        // At least one visible pixel of the normal image must be coloured, or the greyed image
        // would prove nothing.
        EXPECT_TRUE(qAlpha(g) == 0 || (qRed(g) == qGreen(g) && qGreen(g) == qBlue(g)));
        coloured |= qAlpha(n) != 0 && (qRed(n) != qGreen(n) || qGreen(n) != qBlue(n));
      }
    EXPECT_TRUE(coloured);
  }
}

// OK, the default button, closes the viewer, and so does its title bar's
// close box; Escape does not.
TEST_F(Viewer_Design, OkReturnOrTheCloseBoxCloseTheViewerEscapeDoesNot) {
  EXPECT_TRUE(Viewer->BitBtn_Close->isDefault());
  // A key goes where the user's would: to the control that has the focus.
  const auto press = [](Qt::Key key) {
    // The key is captured by value because the returned function is called after press has ended.
    return [key](TForm_View_Pyramid& viewer) {
      QTest::keyClick(viewer.focusWidget() ? viewer.focusWidget() : &viewer, key);
    };
  };
  const std::pair<const char*, std::function<void(TForm_View_Pyramid&)>> ways[] = {
      {"OK", [](TForm_View_Pyramid& viewer) { viewer.BitBtn_Close->click(); }},
      {"Return", press(Qt::Key_Return)},
      {"close box", [](TForm_View_Pyramid& viewer) { viewer.close(); }},
      {"Escape", press(Qt::Key_Escape)},
  };
  for (const auto& [way, close] : ways) {
    SCOPED_TRACE(way);
    Show_Viewer();
    close(*Viewer);
    // The name is made a std::string because comparing two char pointers would compare addresses,
    // not text.
    EXPECT_EQ(Viewer->isVisible(), std::string(way) == "Escape");
    Viewer->hide();
  }
}

using Viewer_Commands = Viewer_Test;

TEST_F(Viewer_Commands, AnalyzeDescribesTheLayerShown) {
  std::vector<std::string> messages;
  // Takes the message in place of the modal box, which would hold up the test until someone
  // answered it.
  Viewer->Show_Message = [&](const QString& text) { messages.push_back(text.toStdString()); };
  Show_Viewer();
  Viewer->SpeedButton_Three->click();
  Viewer->BitBtn_Analyze->click();
  // The second analysis must give the same text, so the first may leave nothing behind that
  // changes the result.
  Viewer->BitBtn_Analyze->click();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], messages[1]);
  // Layer 3's 64 cells hold 1 + (7x + 13y + 93) mod 255: 64 distinct levels.
  EXPECT_EQ(messages[0].substr(0, 10), "Layer = 3\r");
  // The sum is at most 49 + 91 + 93 = 233, so the remainder never wraps. Two cells could be equal
  // only if 7 times their distance across matched 13 times their distance down, which needs 13
  // columns, and there are 8.
  EXPECT_NE(messages[0].find("\rUnique Colors = 64\r"), std::string::npos);
  EXPECT_EQ(Viewer->Image_Pyramid->Picture().convertToFormat(QImage::Format_RGB32),
            Expected_Picture(3));
}

// Centred on the screen, wherever the viewer is.
TEST_F(Viewer_Commands, AnalysisMessageIsAPlainBoxWithOneOkCentredOnTheScreen) {
  Show_Viewer();
  // Away from the middle, a box centred on the viewer would no longer be centred on the screen as
  // well.
  Viewer->move(0, 0);
  QString title, text;
  // Starts as another icon, so NoIcon below can only have come from the box.
  QMessageBox::Icon icon = QMessageBox::Critical;
  int buttons = 0;
  QPoint centre, screen_centre;
  // Queued before the click, because the click returns only once the box is closed. The box's own
  // event loop runs this function, which reads everything first and presses OK last.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = static_cast<int>(box->buttons().size());
    centre = box->frameGeometry().center();
    screen_centre = box->screen()->availableGeometry().center();
    box->button(QMessageBox::Ok)->click();
  });
  Viewer->BitBtn_Analyze->click();
  // Centres are whole pixels, so rounding may move them by one.
  EXPECT_LE((centre - screen_centre).manhattanLength(), 1) << centre.x() << ", " << centre.y();
  EXPECT_EQ(title, QStringLiteral("Orvane"));
  EXPECT_EQ(icon, QMessageBox::NoIcon);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(text.split(QLatin1Char('\n')).size(), 8);
  // The text passed to Show_Message in the test above ends its lines with carriage returns; the
  // box must show line feeds instead, giving eight lines with the seventh empty.
  EXPECT_FALSE(text.contains(QLatin1Char('\r')));
  EXPECT_EQ(text.split(QLatin1Char('\n'))[6], QString());
}

TEST_F(Viewer_Commands, CopyReplacesTheClipboardWithThePicture) {
  // Puts text on the clipboard first, so the last check shows that copying removed it and did not
  // merely add a picture beside it.
  QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
  Show_Viewer();
  Viewer->SpeedButton_Four->click();
  Viewer->BitBtn_Copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32),
            Expected_Picture(4));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

}  // namespace

// The layer viewer on a real X server: the window's size, what the screen
// shows at each forced refresh, and the picture on the clipboard as another
// program reads it.
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <vector>

#include "test_viewer_pyramid.h"

namespace {

class Viewer_On_Screen : public Viewer_Test {
protected:
  void Show_And_Expose() {
    Show_Viewer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Viewer.get()));
  }

  QImage On_Screen() const {
    const QPoint at = Viewer->Image_Pyramid->mapToGlobal(QPoint(0, 0));
    return Viewer->screen()
        ->grabWindow(0, at.x(), at.y(), 256, 256)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // The screen once the pending ordinary repaints have been handled.
  QImage Settled_Screen() const {
    QElapsedTimer waited;
    waited.start();
    QImage shown = On_Screen();
    while (shown != Viewer->Image_Pyramid->Picture().convertToFormat(QImage::Format_RGB32) &&
           waited.elapsed() < 2000) {
      QTest::qWait(10);
      shown = On_Screen();
    }
    return shown;
  }

  // Runs a program to its end while this process keeps serving the clipboard.
  static QByteArray Output_Of(const QString& Program, const QStringList& Arguments) {
    QProcess process;
    process.start(Program, Arguments);
    QElapsedTimer waited;
    waited.start();
    while (process.state() != QProcess::NotRunning && waited.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      process.waitForFinished(20);
    }
    return process.readAllStandardOutput();
  }
};

TEST_F(Viewer_On_Screen, ShownWindowHoldsA256SquarePicture) {
  Show_And_Expose();
  EXPECT_EQ(Viewer->Image_Pyramid->size(), QSize(256, 256));
  // A bare X server draws no frame: the outer size is the client area's.
  EXPECT_EQ(Viewer->frameGeometry().size(), QSize(256, 385));
  EXPECT_EQ(Viewer->Image_Pyramid->mapTo(Viewer.get(), QPoint(0, 0)), QPoint(0, 129));
  EXPECT_EQ(Settled_Screen(), Expected_Picture(0));
}

// Every time it is shown, wherever it was moved to before.
TEST_F(Viewer_On_Screen, CentredOnTheScreenEachTimeItIsShown) {
  for (int shown = 0; shown < 2; ++shown) {
    SCOPED_TRACE(shown);
    Show_And_Expose();
    const QPoint centre = Viewer->screen()->availableGeometry().center();
    const QPoint at = Viewer->frameGeometry().center();
    EXPECT_LE((at - centre).manhattanLength(), 2) << at.x() << "," << at.y();
    Viewer->move(10, 10);
    Viewer->hide();
  }
}

TEST_F(Viewer_On_Screen, EachForcedRefreshPutsEveryFillOnTheScreen) {
  Show_And_Expose();
  for (const int order : {0, 1}) {
    SCOPED_TRACE(order);
    Viewer->RadioGroup_Repaint->Set_Item_Index(order);
    std::vector<QImage> screens;
    std::vector<QImage> pictures;
    const auto connection =
        QObject::connect(Viewer->Image_Pyramid, &TImage_Control::Refreshed, [&] {
          screens.push_back(On_Screen());
          pictures.push_back(
              Viewer->Image_Pyramid->Picture().convertToFormat(QImage::Format_RGB32));
        });
    Viewer->SpinEdit_Layer->Set_Value(3);
    QObject::disconnect(connection);
    ASSERT_EQ(screens.size(), 8u);
    for (std::size_t i = 0; i < screens.size(); ++i) EXPECT_EQ(screens[i], pictures[i]) << i;
    EXPECT_EQ(Settled_Screen(), Expected_Picture(3));
    Viewer->SpinEdit_Layer->Set_Value(0);
  }
}

TEST_F(Viewer_On_Screen, AnotherProgramPastesThePictureShown) {
  QGuiApplication::clipboard()->setText(QStringLiteral("held before"));
  Show_And_Expose();
  Viewer->SpeedButton_Five->click();
  Viewer->BitBtn_Copy->click();

  const QByteArray targets = Output_Of("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"});
  EXPECT_TRUE(targets.contains("image/png"));
  EXPECT_FALSE(targets.contains("UTF8_STRING")) << targets.toStdString();

  const QByteArray png = Output_Of("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
  const QImage pasted = QImage::fromData(png, "PNG");
  ASSERT_FALSE(pasted.isNull());
  EXPECT_EQ(pasted.convertToFormat(QImage::Format_RGB32), Expected_Picture(5));
  EXPECT_EQ(Settled_Screen(), Expected_Picture(5));
}

// Each radio item holds the whole of its circle, below the caption and
// inside the group.
TEST_F(Viewer_On_Screen, RadioItemsShowTheirWholeCircle) {
  Show_And_Expose();
  const TRadio_Group* group = Viewer->RadioGroup_Repaint;
  QStyleOptionGroupBox box;
  box.initFrom(group);
  box.text = group->title();
  box.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect caption =
      group->style()->subControlRect(QStyle::CC_GroupBox, &box, QStyle::SC_GroupBoxLabel, group);
  for (const int i : {0, 1}) {
    SCOPED_TRACE(i);
    const QRadioButton* item = group->Item(i);
    QStyleOptionButton option;
    option.initFrom(item);
    const QRect circle =
        item->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, item);
    EXPECT_TRUE(item->rect().contains(circle))
        << "circle " << circle.y() << "+" << circle.height() << " in " << item->height();
    EXPECT_TRUE(group->rect().contains(item->geometry()));
    EXPECT_GT(item->geometry().top(), caption.bottom());
  }
}

}  // namespace

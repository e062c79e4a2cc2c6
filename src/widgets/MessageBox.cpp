#include "MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "ApplicationTitle.h"
#include "ScreenCentre.h"
#include "WindowFonts.h"

namespace {

// The caption as a title bar shows it (its font is the window manager's;
// the application's bold font stands in), beside the window's icon and three
// title-bar buttons of about 40 pixels each.
int Caption_Room(const QString& Caption) {
  return QFontMetrics(Bold(QApplication::font())).horizontalAdvance(Caption) + 4 * 40;
}

class TMessage_Box : public QMessageBox {
public:
  TMessage_Box(QWidget* Owner, Icon Kind, const QString& Text, TBox_Place Place)
      : QMessageBox(Kind, QString::fromUtf8(Application_Title), Text, Ok, Owner), Place(Place) {
    setTextFormat(Qt::PlainText);
    // The box sizes itself to its grid when shown: a row holding only a
    // spacer gives the grid its least width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
      grid->addItem(new QSpacerItem(Caption_Room(windowTitle()), 0), grid->rowCount(), 0, 1,
                    grid->columnCount());
  }

protected:
  void showEvent(QShowEvent* Event) override {
    QMessageBox::showEvent(Event);  // sizes the box and places it over its owner
    if (Place == TBox_Place::Screen_Centre) Centre_On_Screen(*this);
  }

private:
  TBox_Place Place;
};

}  // namespace

void Show_Message_Box(QWidget* Owner, QMessageBox::Icon Icon, const QString& Text,
                      TBox_Place Place) {
  TMessage_Box box(Owner, Icon, Text, Place);
  box.exec();
}

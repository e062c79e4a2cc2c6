#include "RadioGroup.h"

#include <QStyle>
#include <QStyleOptionGroupBox>

TRadio_Group::TRadio_Group(const QString& Caption, const QStringList& Items, int Columns,
                           QWidget* parent)
    : QGroupBox(Caption, parent), Columns_(Columns) {
  for (int i = 0; i < Items.size(); ++i) {
    auto* item = new QRadioButton(Items[i], this);
    Buttons.addButton(item, i);
    Items_.push_back(item);
  }
}

void TRadio_Group::Set_Item_Index(int Index) { Buttons.button(Index)->setChecked(true); }

// The items share the band between the caption and the frame's bottom edge
// in equal columns and rows. The style's contents rectangle keeps a margin
// inside the frame as well, which leaves a group as low as the viewer's too
// little height for a radio circle.
void TRadio_Group::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  const QRect caption =
      style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
  const QRect area(QPoint(8, caption.bottom() + 1), QPoint(width() - 5, height() - 2));
  const int count = static_cast<int>(Items_.size());
  const int rows = (count + Columns_ - 1) / Columns_;
  const int column_width = area.width() / Columns_;
  const int row_height = area.height() / rows;
  for (int i = 0; i < count; ++i)
    Items_[i]->setGeometry(area.left() + (i / rows) * column_width,
                           area.top() + (i % rows) * row_height, column_width, row_height);
}

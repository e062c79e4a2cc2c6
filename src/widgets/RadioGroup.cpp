#include "RadioGroup.h"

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

// The items share the area below the caption in equal columns and rows.
void TRadio_Group::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  const QRect area = contentsRect().adjusted(8, 0, -4, -2);
  const int count = static_cast<int>(Items_.size());
  const int rows = (count + Columns_ - 1) / Columns_;
  const int width = area.width() / Columns_;
  const int height = area.height() / rows;
  for (int i = 0; i < count; ++i)
    Items_[i]->setGeometry(area.left() + (i / rows) * width, area.top() + (i % rows) * height,
                           width, height);
}

#pragma once
// A framed group of radio items laid out in columns, read by the index of the
// selected item.

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <vector>

class TRadio_Group : public QGroupBox {
  Q_OBJECT

public:
  TRadio_Group(const QString& Caption, const QStringList& Items, int Columns,
               QWidget* parent = nullptr);

  int Item_Index() const { return Buttons.checkedId(); }
  void Set_Item_Index(int Index);
  QRadioButton* Item(int Index) const { return Items_[Index]; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  QButtonGroup Buttons;
  std::vector<QRadioButton*> Items_;
  int Columns_;
};

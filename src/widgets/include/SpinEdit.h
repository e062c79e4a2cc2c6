#pragma once
// A spin edit that bounds its value only when its minimum and maximum differ
// (with equal bounds its arrows run on without limit), announces a change
// only when the shown number changes, steps by one and takes no typing. QSpinBox clamps
// always, so the bounds are kept here and the base box spans all of int.

#include <QSpinBox>

class TSpin_Edit : public QSpinBox {
  Q_OBJECT

public:
  explicit TSpin_Edit(QWidget* parent = nullptr);

  int Value() const { return value(); }
  // Bounded to Minimum..Maximum when they differ; Changed fires when the
  // shown number changes.
  void Set_Value(int New_Value);
  // Leave the value as it is and fire nothing.
  void Set_Minimum(int New_Minimum) { Min_Value = New_Minimum; }
  void Set_Maximum(int New_Maximum) { Max_Value = New_Maximum; }

  void stepBy(int Steps) override;

signals:
  void Changed();

protected:
  StepEnabled stepEnabled() const override;

private:
  int Min_Value = 0;
  int Max_Value = 0;
};

#include "SpinEdit.h"

#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <limits>

TSpin_Edit::TSpin_Edit(QWidget* parent) : QSpinBox(parent) {
  setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
  setKeyboardTracking(false);
  lineEdit()->setReadOnly(true);
  connect(this, &QSpinBox::valueChanged, this, &TSpin_Edit::Changed);
}

void TSpin_Edit::Set_Value(int New_Value) {
  if (Min_Value != Max_Value) New_Value = std::clamp(New_Value, Min_Value, Max_Value);
  setValue(New_Value);
}

void TSpin_Edit::stepBy(int Steps) {
  // Every step is one, Page Up and Page Down included. Widened so that
  // arrowing past the end of int stops there instead of wrapping.
  const std::int64_t target = std::int64_t{value()} + (Steps > 0) - (Steps < 0);
  Set_Value(static_cast<int>(std::clamp<std::int64_t>(target, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max())));
}

QAbstractSpinBox::StepEnabled TSpin_Edit::stepEnabled() const {
  if (Min_Value == Max_Value) return StepUpEnabled | StepDownEnabled;
  StepEnabled enabled = StepNone;
  if (value() < Max_Value) enabled |= StepUpEnabled;
  if (value() > Min_Value) enabled |= StepDownEnabled;
  return enabled;
}

#pragma once
// A control given the name the windows' code and tests find it by.

#include <QObject>
#include <QString>

template <typename Control>
Control* Named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

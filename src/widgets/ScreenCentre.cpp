/*
 * Centres a window's frame in its screen's available area; without a screen it stays put.
 */
#include "ScreenCentre.h"

#include <QScreen>
#include <QWidget>

void Centre_On_Screen(QWidget& Window) {
  if (Window.screen() == nullptr) return;
  QRect frame = Window.frameGeometry();
  frame.moveCenter(Window.screen()->availableGeometry().center());
  Window.move(frame.topLeft());
}

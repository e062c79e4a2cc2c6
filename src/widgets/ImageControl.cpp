#include "ImageControl.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

TImage_Control::TImage_Control(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage_Control::Fill_Rect(int Left, int Top, int Right, int Bottom, QRgb Colour) {
  if (Bitmap.isNull()) {
    Bitmap = QImage(size(), QImage::Format_RGB32);
    Bitmap.fill(Qt::white);
  }
  const QRect cell = QRect(QPoint(Left, Top), QPoint(Right - 1, Bottom - 1)) & Bitmap.rect();
  if (cell.isEmpty()) return;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(Bitmap.scanLine(y));
    std::fill(line + cell.left(), line + cell.right() + 1, Colour);
  }
  // Marking the whole unrefreshed rectangle keeps the pending repaint one
  // rectangle instead of a region of thousands of cells.
  Unrefreshed |= cell;
  update(Unrefreshed);
}

void TImage_Control::Refresh() {
  repaint(Unrefreshed);
  Unrefreshed = QRect();
  emit Refreshed();
}

void TImage_Control::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Around the picture, and before it exists, the window's own background.
  const QRegion uncovered = QRegion(event->rect()) - QRegion(Bitmap.rect());
  for (const QRect& r : uncovered) painter.fillRect(r, palette().window());
  painter.drawImage(event->rect().topLeft(), Bitmap, event->rect());
}

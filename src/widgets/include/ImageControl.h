#pragma once
// An image control holding one picture. The picture is created at the
// control's size by the first fill and never cleared afterwards; fills mark
// the control for an ordinary repaint, Refresh shows every fill at once.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QWidget>

class TImage_Control : public QWidget {
  Q_OBJECT

public:
  explicit TImage_Control(QWidget* parent = nullptr);

  const QImage& Picture() const { return Bitmap; }
  // Right and bottom exclusive.
  void Fill_Rect(int Left, int Top, int Right, int Bottom, QRgb Colour);
  // Paints the control now, synchronously (nothing visible while hidden).
  void Refresh();

signals:
  // After each forced refresh: lets a caller see the picture at that moment.
  void Refreshed();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QImage Bitmap;
  // Filled since the last forced refresh; what that refresh has to paint.
  QRect Unrefreshed;
};

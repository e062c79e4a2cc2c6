/*
 * Cuts one picture into two square halves, keys out olive in both, and returns them as the normal
 * and disabled pixmaps of an icon.
 */
#include "Glyphs.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>

namespace {

QPixmap Transparent_Olive(const QImage& Half) {
  QPixmap pixmap = QPixmap::fromImage(Half);
  pixmap.setMask(QBitmap::fromImage(Half.createMaskFromColor(qRgb(0x80, 0x80, 0x00))));
  return pixmap;
}

}  // namespace

QIcon Two_State_Glyph(const QString& Resource_Path) {
  const QImage both(Resource_Path);
  const int side = both.height();
  QIcon icon;
  icon.addPixmap(Transparent_Olive(both.copy(0, 0, side, side)), QIcon::Normal);
  // For a 32 x 16 picture side is 16, so this copies columns 16 to 31.
  icon.addPixmap(Transparent_Olive(both.copy(side, 0, side, side)), QIcon::Disabled);
  return icon;
}

// Build tool: draws the program's scalable icon as a PNG of a given side, the
// format that desktops look for among installed icons at fixed sizes. Every
// size comes from the one drawing, so the small ones are the design shrunk
// with its edges smoothed, not a copy of the large one scaled by a panel.
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: orvane-icon-png ICON.svg PNG SIDE\n");
    return 2;
  }
  QSvgRenderer drawing(QString::fromLocal8Bit(argv[1]));
  const int side = std::atoi(argv[3]);
  bool saved = false;
  if (drawing.isValid() && side > 0) {
    QImage picture(side, side, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(0, 0, side, side));
    painter.end();
    saved = picture.save(QString::fromLocal8Bit(argv[2]), "PNG");
  }
  if (!saved) {
    std::fprintf(stderr, "orvane-icon-png: cannot draw %s at side %s\n", argv[1], argv[3]);
    return 1;
  }
  return 0;
}

// Build tool: writes a picture of the program's resources as PNG, the format
// that desktops look for among installed icons, optionally scaled to a larger
// side. Scaling repeats each pixel (nearest neighbour), so the larger icons
// show the same design with its hard edges, not a blur of it.
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: orvane-icon-png PICTURE PNG [SIDE]\n");
    return 2;
  }
  QImage picture(QString::fromLocal8Bit(argv[1]));
  const int side = argc == 4 ? std::atoi(argv[3]) : picture.width();
  if (!picture.isNull() && side > 0 && side != picture.width())
    picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  if (picture.isNull() || side <= 0 || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "orvane-icon-png: cannot convert %s\n", argv[1]);
    return 1;
  }
  return 0;
}

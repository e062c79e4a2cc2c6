// Build tool: writes a picture of the program's resources as PNG, the format
// that desktops look for among installed icons.
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvane-icon-png PICTURE PNG\n");
    return 2;
  }
  const QImage picture(QString::fromLocal8Bit(argv[1]));
  if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "orvane-icon-png: cannot convert %s\n", argv[1]);
    return 1;
  }
  return 0;
}

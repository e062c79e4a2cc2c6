#include "WindowFonts.h"

#include <QStringList>

QFont Form_Font() {
  // No alias exists for "MS Sans Serif"; Liberation Sans keeps Arial's metrics.
  QFont font;
  font.setFamilies(QStringList{"MS Sans Serif", "Liberation Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

QFont Log_Font() {
  QFont font("Courier New", 8, QFont::Bold);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

QFont Bold(QFont Font) {
  Font.setBold(true);
  return Font;
}

#pragma once
// The windows' fonts. The families asked for are the classic Windows
// ones; fontconfig's metric aliases (Liberation, Debian's fonts-liberation2)
// stand in for them, and the style hints pick a real font of the same kind
// where even those are missing.

#include <QFont>

// "MS Sans Serif", 8 points: both windows' default font.
QFont Form_Font();
// "Courier New", 8 points, bold: the log, whose 27-character labels must line up.
QFont Log_Font();
// Font with bold set: the captions the designs set in bold.
QFont Bold(QFont Font);

#pragma once
// Button glyphs drawn as one 32 x 16 picture: the normal 16 x 16 image on the
// left, the greyed image for the disabled state on the right, olive standing
// for transparent.

#include <QIcon>
#include <QString>

QIcon Two_State_Glyph(const QString& Resource_Path);

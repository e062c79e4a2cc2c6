#pragma once
// The program's modal message boxes: the application's title as caption,
// plain text, one OK button, and wide enough that a title bar shows the whole
// caption however short the text.

#include <QMessageBox>
#include <QString>

class QWidget;

enum class TBox_Place {
  Over_Owner,    // centred over the window that owns it, as dialogs open
  Screen_Centre  // centred on the screen
};

// Returns when the user has closed the box.
void Show_Message_Box(QWidget* Owner, QMessageBox::Icon Icon, const QString& Text,
                      TBox_Place Place);

/*
 * Sets up a read-only, unwrapped text view and swallows the Tab keys before the base class can act
 * on them.
 */
#include "LogMemo.h"

#include <QKeyEvent>

#include "WindowFonts.h"

TLog_Memo::TLog_Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFont(Log_Font());
}

bool TLog_Memo::event(QEvent* Event) {
  if (Event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // Qt reports Shift+Tab as Key_Backtab, so both need testing.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      Event->accept();
      return true;
    }
  }
  return QPlainTextEdit::event(Event);
}

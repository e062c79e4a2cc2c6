#pragma once
// The main window's log: read-only lines in a fixed-pitch font that never
// wrap, so long lines run past the right edge; only a vertical scroll bar.
// Tab and Backtab stay inside it, as in a memo that wants tabs.

#include <QPlainTextEdit>

class TLog_Memo : public QPlainTextEdit {
public:
  explicit TLog_Memo(QWidget* parent = nullptr);

protected:
  // Read-only, QPlainTextEdit would move the focus on Tab, and an ignored key
  // would reach the parent, which moves it too: the key is taken here.
  bool event(QEvent* Event) override;
};

/*
 * Turns a std::exception from a command or an event handler into a modal error box. Run_Command
 * adds a busy cursor and goes through Run_Guarded, as does notify, so one catch serves both. The
 * box's text gets its full stop on the way.
 */
#include "GeneralErrorHandler.h"

#include <QApplication>
#include <exception>

#include "MessageBox.h"

namespace {

class TBusy_Cursor {
public:
  TBusy_Cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusy_Cursor() { QApplication::restoreOverrideCursor(); }
  TBusy_Cursor(const TBusy_Cursor&) = delete;
  TBusy_Cursor& operator=(const TBusy_Cursor&) = delete;
};

}  // namespace

QString With_Full_Stop(const QString& Text) {
  // "Is a directory)" stays as it is: ')' is 0x29, below the full stop's 0x2E.
  if (!Text.isEmpty() && Text.back() > QChar(u'.')) return Text + u'.';
  return Text;
}

void Show_Error_Box(QWidget* Owner, const QString& Text) {
  Show_Message_Box(Owner, QMessageBox::Critical, With_Full_Stop(Text), TBox_Place::Over_Owner);
}

void Run_Guarded(QWidget* Owner, const std::function<void()>& Command) {
  try {
    Command();
  } catch (const std::exception& error) {
    Show_Error_Box(Owner, QString::fromUtf8(error.what()));
  }
}

void Run_Command(QWidget* Owner, const std::function<void()>& Command) {
  // Unwinding ends the busy cursor before the error box opens.
  Run_Guarded(Owner, [&] {
    TBusy_Cursor busy;
    Command();
  });
}

bool TGuarded_Application::notify(QObject* Receiver, QEvent* Event) {
  // Stays false when the handler throws, so Qt sees the event as unhandled.
  bool handled = false;
  Run_Guarded(activeModalWidget(), [&] { handled = QApplication::notify(Receiver, Event); });
  return handled;
}

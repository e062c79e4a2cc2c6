#pragma once
// The general error handler: a command's error ends that command (what it
// already changed stays) and is shown in a modal error box captioned with the
// application's title; the program then waits for the next command. Errors
// never unwind through the event loop.

#include <QApplication>
#include <QString>
#include <functional>

class QWidget;

// Text with a full stop appended when its last character sorts after the
// full stop (a letter or a digit, for instance).
QString With_Full_Stop(const QString& Text);

// The modal box: error icon, one OK button, the application's title.
void Show_Error_Box(QWidget* Owner, const QString& Text);

// Runs Command; an error it throws goes to the error box.
void Run_Guarded(QWidget* Owner, const std::function<void()>& Command);
// The same under a busy cursor, which is gone before any box shows.
void Run_Command(QWidget* Owner, const std::function<void()>& Command);

// The application object of the program: an error that escapes any event
// handler (the viewer's too) is shown like a command's and goes no further,
// so it never unwinds through the event loop.
class TGuarded_Application : public QApplication {
public:
  TGuarded_Application(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* Receiver, QEvent* Event) override;
};

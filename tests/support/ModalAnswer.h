#pragma once
// For the window tests: answering the modal windows that a command opens,
// and readable failure messages for Qt's values.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for QString, QStringList and QSize values.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QSize& Size, std::ostream* Out) {
  *Out << Size.width() << " x " << Size.height();
}

// Answers the first modal window of type T that opens: a timer polls
// QApplication::activeModalWidget(), as Qt's own tests do. A window never
// answered is closed after a few seconds, so a test fails instead of hanging.
template <typename T>
class TModal_Answer {
public:
  explicit TModal_Answer(std::function<void(T&)> Answer) : Answer(std::move(Answer)) {
    QObject::connect(&Poll, &QTimer::timeout, [this] { Look(); });
    Poll.start(10);
  }
  bool Answered() const { return Done; }

private:
  void Look() {
    auto* modal = QApplication::activeModalWidget();
    if (auto* window = qobject_cast<T*>(modal); window != nullptr && window->isVisible()) {
      Poll.stop();
      Done = true;
      Answer(*window);
    } else if (modal != nullptr && ++Ticks > 500) {
      Poll.stop();
      ADD_FAILURE() << "unanswered modal window " << modal->metaObject()->className();
      modal->close();
    }
  }

  std::function<void(T&)> Answer;
  QTimer Poll;
  bool Done = false;
  int Ticks = 0;
};

// What the error box showed.
struct TError_Box {
  QString Title, Text;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
  bool Busy_Cursor = false;
};

inline std::unique_ptr<TModal_Answer<QMessageBox>> Record_Error_Box(TError_Box& Box) {
  return std::make_unique<TModal_Answer<QMessageBox>>([&Box](QMessageBox& box) {
    Box.Title = box.windowTitle();
    Box.Text = box.text();
    Box.Icon = box.icon();
    for (QAbstractButton* button : box.buttons()) Box.Buttons << button->text();
    Box.Busy_Cursor = QApplication::overrideCursor() != nullptr;
    box.button(QMessageBox::Ok)->click();
  });
}

// The design's error box: the application's title, the text, an error icon
// and one OK button, with no busy cursor left over it.
inline void Expect_Error_Box(const TError_Box& Box, const char* Text) {
  EXPECT_EQ(Box.Title, "Orvane");
  EXPECT_EQ(Box.Text, Text);
  EXPECT_EQ(Box.Icon, QMessageBox::Critical);
  EXPECT_EQ(Box.Buttons, QStringList{"OK"});
  EXPECT_FALSE(Box.Busy_Cursor);
}

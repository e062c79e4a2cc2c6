#pragma once
// Shared by the main-window tests: a fresh main window per test, folders of
// files, and answering the modal windows that the commands open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "ApplicationTitle.h"
#include "GeneratePyramidUnit.h"
#include "LogMemo.h"
#include "TempFolder.h"

// Readable failure messages for QString, QStringList and QSize values.
inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}
inline void PrintTo(const QSize& Size, std::ostream* Out) {
  *Out << Size.width() << " x " << Size.height();
}

namespace main_window_test {

// QFileDialog::accept is protected; through QDialog it is the same virtual call.
inline void Accept(QFileDialog& Dialog) { static_cast<QDialog&>(Dialog).accept(); }

inline QStringList Log_Lines(const TForm_Main& Form) {
  const QString text = Form.Memo_Status->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

inline std::string Status_Text(const TForm_Main& Form) {
  return Form.StatusBar1_Panel->text().toStdString();
}

inline bool View_Shown(const TForm_Main& Form) { return !Form.BitBtn_View->isHidden(); }

inline void Write_File(const std::filesystem::path& Name, std::size_t Size, char Fill = 7) {
  std::ofstream(Name, std::ios::binary) << std::string(Size, Fill);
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

// Each test gets a fresh main window, shown, and the state it leaves released.
class Main_Window : public testing::Test {
protected:
  void SetUp() override {
    QApplication::setApplicationName(Application_Title);
    Form = std::make_unique<TForm_Main>();
    Form->show();
  }
  void TearDown() override { Form->Close1->trigger(); }

  // The dialogs answered without showing them: Choose picks the file.
  void Choose_Without_Dialog(const std::filesystem::path& File) {
    Form->Execute_Dialog = [File](QFileDialog& Dialog) {
      Dialog.selectFile(QString::fromStdString(File.string()));
      Accept(Dialog);
      return Dialog.result() == QDialog::Accepted;
    };
  }
  void Convert(const std::filesystem::path& File) {
    Choose_Without_Dialog(File);
    Form->OpenLayer1->trigger();
  }
  void Load(const std::filesystem::path& File) {
    Choose_Without_Dialog(File);
    Form->OpenPyramid1->trigger();
  }

  std::unique_ptr<TForm_Main> Form;
  const TTemp_Folder Folder{"orvane-main-window"};
};

}  // namespace main_window_test

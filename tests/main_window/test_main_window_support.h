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
#include <vector>

#include "ApplicationTitle.h"
#include "GeneratePyramidUnit.h"
#include "LogMemo.h"
#include "ModalAnswer.h"
#include "TempFolder.h"

namespace main_window_test {

// QFileDialog::accept is protected; through QDialog it is the same virtual call.
inline void Accept(QFileDialog& Dialog) { static_cast<QDialog&>(Dialog).accept(); }

inline QStringList Log_Lines(const TForm_Main& Form) {
  const QString text = Form.Memo_Status->toPlainText();
  return text.isEmpty() ? QStringList() : text.split(u'\n');
}

// Expected log lines as the log control holds them.
inline QStringList Q_Lines(const std::vector<std::string>& Lines) {
  QStringList list;
  for (const std::string& line : Lines) list << QString::fromStdString(line);
  return list;
}

inline std::string Status_Text(const TForm_Main& Form) {
  return Form.StatusBar1_Panel->text().toStdString();
}

inline bool View_Shown(const TForm_Main& Form) { return !Form.BitBtn_View->isHidden(); }

inline void Write_File(const std::filesystem::path& Name, std::size_t Size, char Fill = 7) {
  std::ofstream(Name, std::ios::binary) << std::string(Size, Fill);
}

// What a command leaves to be seen.
struct TShown {
  QStringList Log;
  std::string Status;
  bool View = false;
  QString Box;  // the error box's text; empty when none opened
};

inline void PrintTo(const TShown& Shown, std::ostream* Out) {
  *Out << "log {" << Shown.Log.join(" | ").toStdString() << "} status '" << Shown.Status
       << "' view " << Shown.View << " box '" << Shown.Box.toStdString() << "'";
}

inline bool operator==(const TShown& a, const TShown& b) {
  return a.Log == b.Log && a.Status == b.Status && a.View == b.View && a.Box == b.Box;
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

  // What Command leaves to be seen, after File > Close.
  TShown Shown_After(const std::function<void()>& Command) {
    Form->Close1->trigger();
    TError_Box box;
    const auto answer = Record_Error_Box(box);
    Command();
    return {Log_Lines(*Form), Status_Text(*Form), View_Shown(*Form), box.Text};
  }

  std::unique_ptr<TForm_Main> Form;
  const TTemp_Folder Folder{"orvane-main-window"};
};

}  // namespace main_window_test

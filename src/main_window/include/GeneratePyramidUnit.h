#pragma once
// The main window: the menu with the conversion and loading commands, the
// View button, the log and the status bar. The commands come from
// TPyramid_Commands; this window binds their four display operations to its
// controls and runs each command through the general error handler.

#include <QMainWindow>
#include <functional>
#include <optional>
#include <string>

#include "GeneratePyramidCommands.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class TLog_Memo;

class TForm_Main : public QMainWindow, public TPyramid_Commands {
  Q_OBJECT

public:
  explicit TForm_Main(QWidget* parent = nullptr);

  QMenuBar* MainMenu1;
  QMenu* File1;
  QAction* OpenLayer1;
  QAction* OpenPyramid1;
  QAction* Close1;
  QAction* Exit1;
  QWidget* Panel1;
  QPushButton* BitBtn_View;
  TLog_Memo* Memo_Status;
  QStatusBar* StatusBar1;
  QLabel* StatusBar1_Panel;  // the status bar's one text panel
  QFileDialog* OpenDialogLayer1;
  QFileDialog* OpenDialogPyramid1;

  // Opens a file named on the command line or dropped on the window as the
  // File menu would have opened it when chosen in its dialog: a layer file's extension converts it
  // (Open Layer...), any other is loaded as a pyramid (Open Pyramid...).
  void Open_File(const std::string& FileName);

  // Runs a file dialog modally; true when the user chose a file. Tests
  // answer the dialogs through it.
  std::function<bool(QFileDialog&)> Execute_Dialog;

protected:
  void showEvent(QShowEvent* Event) override;
  // A local file dropped on the window is opened as Open_File opens it.
  void dragEnterEvent(QDragEnterEvent* Event) override;
  void dropEvent(QDropEvent* Event) override;

  void Add_Log_Line(const std::string& Text) override;
  void Clear_Log() override;
  void Set_Status_Text(const std::string& Text) override;
  void Set_View_Visible(bool Visible) override;

private:
  // After a command that a picture's file failed by the design's report, a
  // log line naming the companion's import, which makes a layer file of it.
  void Add_Picture_Hint(const std::string& FileName);

private slots:
  void OpenLayer1Click();
  void OpenPyramid1Click();
  void Close1Click();
  void Exit1Click();
  void BitBtn_ViewClick();

private:
  void Create_Menu();
  QWidget* Create_Panel();
  void Create_Status_Bar();
  void Set_Least_Size();
  void FormCreate();
  // The full path of the file chosen in Dialog; none when cancelled.
  std::optional<std::string> Chosen_File(QFileDialog& Dialog);

  bool Centred = false;
};

extern TForm_Main* Form_Main;

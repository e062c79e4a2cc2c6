#include "GeneratePyramidUnit.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QExposeEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>
#include <QtMath>
#include <filesystem>

#include "ApplicationTitle.h"
#include "DefinePyramidUnit.h"
#include "FileNames.h"
#include "GeneralErrorHandler.h"
#include "Glyphs.h"
#include "Hint.h"
#include "LogMemo.h"
#include "Named.h"
#include "OpenDialogs.h"
#include "ScreenCentre.h"
#include "ShellWord.h"
#include "ViewPyramidUnit.h"
#include "WindowFonts.h"

TForm_Main* Form_Main = nullptr;

namespace {

// The client area below the menu bar: panel, log and status bar.
constexpr int Client_Width = 494;
constexpr int Panel_Height = 41;
constexpr int Log_Height = 239;
constexpr int Status_Bar_Height = 28;

// The one file that a drag brings, when it is a local file that is no folder
// and the drag lets it be copied: the window only reads it, so a drag that
// only moves the file, which the file manager would then delete, is refused.
// The name's bytes are taken from the URL as sent, so that a name that is not
// valid UTF-8 is opened too.
std::optional<std::string> Dropped_File(const QDropEvent& Event) {
  const QList<QUrl> urls = Event.mimeData()->urls();
  if (urls.size() != 1 || !(Event.possibleActions() & Qt::CopyAction)) return std::nullopt;
  const QUrl& url = urls.first();
  if (!url.isLocalFile() || !url.host().isEmpty()) return std::nullopt;
  const std::string file =
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  std::error_code error;
  if (file.empty() || std::filesystem::is_directory(file, error)) return std::nullopt;
  return file;
}

}  // namespace

TForm_Main::TForm_Main(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form_Main");
  setWindowTitle(Application_Title);
  setWindowIcon(QIcon(":/main_window/orvane.xpm"));
  setFont(Form_Font());

  Create_Menu();
  auto* client = new QWidget(this);
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(Create_Panel());
  Memo_Status = Named(new TLog_Memo(client), "Memo_Status");
  column->addWidget(Memo_Status, 1);
  setCentralWidget(client);
  Create_Status_Bar();

  OpenDialogLayer1 = Named(New_Layer_Dialog(this), "OpenDialogLayer1");
  OpenDialogPyramid1 = Named(New_Pyramid_Dialog(this), "OpenDialogPyramid1");
  Execute_Dialog = [](QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };

  setAcceptDrops(true);

  resize(Client_Width,
         MainMenu1->sizeHint().height() + Panel_Height + Log_Height + Status_Bar_Height);
  Set_Least_Size();
  FormCreate();
}

// However small the user makes the window, the panel keeps the View button
// whole, the log one whole line and the status bar its height.
void TForm_Main::Set_Least_Size() {
  const QRect button = BitBtn_View->geometry();
  Panel1->setMinimumWidth(button.right() + 1 + button.left());
  const int line = Memo_Status->fontMetrics().lineSpacing() +
                   2 * qCeil(Memo_Status->document()->documentMargin());
  Memo_Status->setMinimumHeight(line + 2 * Memo_Status->frameWidth());
}

void TForm_Main::Create_Menu() {
  MainMenu1 = Named(menuBar(), "MainMenu1");
  File1 = Named(MainMenu1->addMenu("&File"), "File1");
  OpenLayer1 =
      Named(File1->addAction("&Open Layer...", this, &TForm_Main::OpenLayer1Click), "OpenLayer1");
  OpenPyramid1 = Named(File1->addAction("Open Pyramid...", this, &TForm_Main::OpenPyramid1Click),
                       "OpenPyramid1");
  Close1 = Named(File1->addAction("&Close", this, &TForm_Main::Close1Click), "Close1");
  Exit1 = Named(File1->addAction("E&xit", this, &TForm_Main::Exit1Click), "Exit1");
}

QWidget* TForm_Main::Create_Panel() {
  auto* panel = Named(new QFrame(this), "Panel1");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setFixedHeight(Panel_Height);
  Panel1 = panel;

  BitBtn_View = Named(new QPushButton(Two_State_Glyph(":/main_window/view.xpm"), "View", Panel1),
                      "BitBtn_View");
  BitBtn_View->setFont(Bold(Form_Font()));
  BitBtn_View->setIconSize(QSize(16, 16));
  BitBtn_View->setGeometry(8, 8, 75, 25);
  connect(BitBtn_View, &QPushButton::clicked, this, &TForm_Main::BitBtn_ViewClick);
  return Panel1;
}

void TForm_Main::Create_Status_Bar() {
  StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
  StatusBar1->setFont(Bold(Form_Font()));
  StatusBar1->setFixedHeight(Status_Bar_Height);
  // One panel, which as the last one reaches to the bar's right end.
  StatusBar1_Panel = Named(new QLabel(StatusBar1), "StatusBar1_Panel");
  StatusBar1_Panel->setTextFormat(Qt::PlainText);
  StatusBar1_Panel->setAlignment(Qt::AlignCenter);
  // A label would widen the window to its text: a long name is cut at the
  // panel's edges instead, and shown whole as its tooltip.
  StatusBar1_Panel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StatusBar1->addWidget(StatusBar1_Panel, 1);
  setStatusBar(StatusBar1);
}

void TForm_Main::FormCreate() { Reset_Pyramid(); }

void TForm_Main::showEvent(QShowEvent* Event) {
  if (!Centred) {
    Centred = true;
    Centre_On_Screen(*this);
  }
  QMainWindow::showEvent(Event);
}

void TForm_Main::Add_Log_Line(const std::string& Text) {
  Memo_Status->appendPlainText(QString::fromStdString(Text));
}

void TForm_Main::Clear_Log() { Memo_Status->clear(); }

void TForm_Main::Set_Status_Text(const std::string& Text) {
  StatusBar1_Panel->setText(QString::fromStdString(Text));
  StatusBar1_Panel->setToolTip(StatusBar1_Panel->text());
}

void TForm_Main::Set_View_Visible(bool Visible) { BitBtn_View->setVisible(Visible); }

std::optional<std::string> TForm_Main::Chosen_File(QFileDialog& Dialog) {
  if (!Execute_Dialog(Dialog)) return std::nullopt;
  // The dialog's closing exposed the window, but the command holds up the
  // event loop, and with it the window system's expose: the screen would show
  // the dialog until the command ends. Handled now, the expose paints what is
  // due and puts the whole window back on the screen, taking no input.
  if (QWindow* window = windowHandle(); window != nullptr && window->isExposed()) {
    QExposeEvent exposed{QRegion(rect())};
    QCoreApplication::sendEvent(window, &exposed);
  }
  const QStringList files = Dialog.selectedFiles();
  if (files.isEmpty()) return std::nullopt;
  return QFile::encodeName(files.first()).toStdString();
}

void TForm_Main::OpenLayer1Click() {
  if (const auto file = Chosen_File(*OpenDialogLayer1))
    Run_Command(this, [&] {
      Generate_Pyramid(*file);
      Add_Picture_Hint(*file);
    });
}

void TForm_Main::OpenPyramid1Click() {
  if (const auto file = Chosen_File(*OpenDialogPyramid1))
    Run_Command(this, [&] {
      Load_Pyramid(*file);
      Add_Picture_Hint(*file);
    });
}

void TForm_Main::Open_File(const std::string& FileName) {
  // The full path, as a dialog reports the file chosen in it.
  const std::string file = std::filesystem::absolute(FileName).lexically_normal().string();
  if (Layer_From_Extension(Extract_File_Ext(file)) >= 0)
    Run_Command(this, [&] { Generate_Pyramid(file); });
  else
    Run_Command(this, [&] {
      Load_Pyramid(file);
      Add_Picture_Hint(file);
    });
}

void TForm_Main::Add_Picture_Hint(const std::string& FileName) {
  // A command that ended without an I/O error and without a pyramid was
  // refused by its report: after the report's lines, the way on for a picture.
  if (!BitBtn_View->isHidden() || !Named_As_Picture(FileName)) return;
  // Two short lines by the file's own name, so that the log's width shows
  // them whole, where the companion's one line with the full path would be
  // cut off.
  const std::string name = Shell_Word(std::filesystem::path(FileName).filename().string());
  Add_Log_Line(name + " is a picture: make a layer file of it");
  Add_Log_Line("with orvane-cli import " + name + " LAYER_FILE");
}

void TForm_Main::dragEnterEvent(QDragEnterEvent* Event) {
  if (!Dropped_File(*Event)) return Event->ignore();
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
}

void TForm_Main::dropEvent(QDropEvent* Event) {
  const auto file = Dropped_File(*Event);
  if (!file) return Event->ignore();
  Event->setDropAction(Qt::CopyAction);
  Event->accept();
  // Queued, so that the drag ends at once and the command runs inside the
  // loop, as a menu command does, with its error box the loop's like theirs.
  QMetaObject::invokeMethod(
      this, [this, name = *file] { Open_File(name); }, Qt::QueuedConnection);
}

void TForm_Main::Close1Click() { Free_Pyramid(); }

void TForm_Main::Exit1Click() { close(); }

void TForm_Main::BitBtn_ViewClick() {
  Run_Guarded(this, [] {
    Form_View_Pyramid->SpinEdit_Layer->Set_Value(0);
    Form_View_Pyramid->exec();
  });
}

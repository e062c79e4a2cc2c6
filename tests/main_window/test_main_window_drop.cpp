// A file dropped on the main window, from a file manager, is opened as the
// File menu opens the file chosen in its dialog: the same log, status, View
// button and error box, the command picked by the file's extension. Only a
// single local file that may be copied is taken.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "test_main_window_support.h"

namespace main_window_test {
namespace {

class Drop_On_Window : public Main_Window {
protected:
  // The point of the window a file manager's drag is over: the log.
  QPoint Over_Log() const { return Form->Memo_Status->geometry().center(); }

  std::unique_ptr<QMimeData> Urls(const QList<QUrl>& List) const {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(List);
    return data;
  }
  static QUrl File_Url(const std::filesystem::path& File) {
    return QUrl::fromLocalFile(QString::fromStdString(File.string()));
  }

  // Whether a drag of Data entering the window is accepted, and so may be
  // dropped, with the action the window takes.
  std::pair<bool, Qt::DropAction> Enter(const QMimeData& Data,
                                        Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction) {
    QDragEnterEvent enter(Over_Log(), Actions, &Data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);  // what a file manager proposes within one disk
    QCoreApplication::sendEvent(Form.get(), &enter);
    return {enter.isAccepted(), enter.dropAction()};
  }

  // Drags Data over the window and drops it, and lets the command run.
  bool Drop(const QMimeData& Data, Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction) {
    Enter(Data, Actions);
    QDropEvent drop(Over_Log(), Actions, &Data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QCoreApplication::sendEvent(Form.get(), &drop);
    QCoreApplication::processEvents();
    return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
  }
  void Drop_File(const std::filesystem::path& File) { EXPECT_TRUE(Drop(*Urls({File_Url(File)}))); }
};

TEST_F(Drop_On_Window, OpensTheFileAsTheMenuCommandItsExtensionNames) {
  Write_File(Folder / "chart.016", 256, 90);
  Write_File(Folder / "chart.pyr", 341, 40);
  Write_File(Folder / "short.PYR", 2);
  Write_File(Folder / "long.004", 17);
  // Extensions are matched exactly: ".1k" names no layer, so it is loaded.
  Write_File(Folder / "lower.1k", 5);
  const struct {
    const char* name;
    bool converts;
  } cases[] = {{"chart.016", true},
               {"chart.pyr", false},
               {"short.PYR", false},
               {"long.004", true},
               {"lower.1k", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = Folder / c.name;
    const TShown by_menu = Shown_After([&] { c.converts ? Convert(file) : Load(file); });
    const TShown dropped = Shown_After([&] { Drop_File(file); });
    EXPECT_EQ(dropped, by_menu);
    EXPECT_FALSE(dropped.Log.isEmpty() && dropped.Box.isEmpty()) << "nothing happened";
  }
}

// A file gone since the drag began, which no dialog lets the user choose,
// fails as a file gone since it was chosen does: the conversion's header and
// allocation lines, or no line for a load, then the error box.
TEST_F(Drop_On_Window, AFileGoneSinceTheDragGetsTheErrorBoxOfItsCommand) {
  const struct {
    const char* name;
    qsizetype lines;
  } cases[] = {{"gone.256", 10}, {"gone.PYR", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TShown shown = Shown_After([&] { Drop_File(Folder / c.name); });
    EXPECT_EQ(shown.Box, "File not found.");
    EXPECT_EQ(shown.Log.size(), c.lines);
    EXPECT_FALSE(shown.View);
  }
}

// The drag's data is the file's name: a name that is not valid UTF-8, which
// no dialog lists, is opened too.
TEST_F(Drop_On_Window, ANameThatIsNotUtf8IsOpened) {
  const std::filesystem::path layer = Folder / "odd\xff\xfe.004";
  Write_File(layer, 16, 30);
  // As a file manager puts it in text/uri-list: the name's bytes, percent-encoded.
  const QUrl url = QUrl::fromEncoded(
      "file://" + QByteArray::fromStdString(layer.string()).toPercentEncoding("/"));
  ASSERT_TRUE(Enter(*Urls({url})).first) << url.toString().toStdString();
  Shown_After([&] { EXPECT_TRUE(Drop(*Urls({url}))); });
  EXPECT_EQ(std::filesystem::file_size(Folder / "odd\xff\xfe.PYR"), 21u);
  EXPECT_TRUE(View_Shown(*Form));
}

// A local file is taken as a copy, never moved: a file manager deletes the
// file that a move took.
TEST_F(Drop_On_Window, ALocalFileIsTakenAsACopy) {
  Write_File(Folder / "chart.004", 16);
  const auto data = Urls({File_Url(Folder / "chart.004")});
  EXPECT_EQ(Enter(*data), std::make_pair(true, Qt::CopyAction));
  EXPECT_EQ(Enter(*data, Qt::CopyAction), std::make_pair(true, Qt::CopyAction));
  Shown_After([&] { EXPECT_TRUE(Drop(*data)); });
  EXPECT_TRUE(std::filesystem::exists(Folder / "chart.004"));
  EXPECT_TRUE(std::filesystem::exists(Folder / "chart.PYR"));
}

// What is no single local file, or may only be moved, is refused as it
// enters, and changes nothing if dropped all the same.
TEST_F(Drop_On_Window, RefusesWhatIsNoSingleLocalFileToCopy) {
  Write_File(Folder / "chart.004", 16);
  Write_File(Folder / "other.004", 16);
  std::filesystem::create_directory(Folder / "folder.256");
  const QUrl file = File_Url(Folder / "chart.004");
  auto text = std::make_unique<QMimeData>();
  text->setText(QString::fromStdString((Folder / "chart.004").string()));
  const struct {
    const char* what;
    std::unique_ptr<QMimeData> data;
    Qt::DropActions actions;
  } cases[] = {
      {"a web address", Urls({QUrl("https://example.org/chart.004")}), Qt::CopyAction},
      {"a file on another host", Urls({QUrl("file://server/share/chart.004")}), Qt::CopyAction},
      {"two files", Urls({file, File_Url(Folder / "other.004")}), Qt::CopyAction},
      {"a folder", Urls({File_Url(Folder / "folder.256")}), Qt::CopyAction},
      {"no file", Urls({}), Qt::CopyAction},
      {"a name as text", std::move(text), Qt::CopyAction},
      {"a file that may only be moved", Urls({file}), Qt::MoveAction},
  };
  Form->Open_File((Folder / "other.004").string());
  const TShown before = {Log_Lines(*Form), Status_Text(*Form), View_Shown(*Form), {}};
  ASSERT_TRUE(before.View);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Enter(*c.data, c.actions).first);
    TError_Box box;
    const auto answer = Record_Error_Box(box);
    EXPECT_FALSE(Drop(*c.data, c.actions));
    const TShown after = {Log_Lines(*Form), Status_Text(*Form), View_Shown(*Form), box.Text};
    EXPECT_EQ(after, before);
  }
  EXPECT_FALSE(std::filesystem::exists(Folder / "chart.PYR"));
}

}  // namespace
}  // namespace main_window_test

// The two open dialogs: their filters as shown, what each filter lists, and
// what they remember between uses.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>

#include "test_main_window_support.h"

namespace main_window_test {
namespace {

QStringList Shown_Filters(QFileDialog& Dialog) {
  auto* combo = Dialog.findChild<QComboBox*>("fileTypeCombo");
  QStringList shown;
  for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
  return shown;
}

TEST_F(Main_Window, FiltersShowTheirNamesInOrderTheFirstSelected) {
  const std::pair<QFileDialog*, QStringList> dialogs[] = {
      {Form->OpenDialogLayer1,
       {"256x256", "128x128", "64x64", "32x32", "16x16", "8x8", "4x4", "2x2", "1x1",
        "All Files (*.*)"}},
      {Form->OpenDialogPyramid1, {"Pyramid Files (*.pyr)", "All Files (*.*)"}},
  };
  for (const auto& [dialog, names] : dialogs) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    EXPECT_EQ(Shown_Filters(*dialog), names);
    EXPECT_EQ(dialog->findChild<QComboBox*>("fileTypeCombo")->currentIndex(), 0);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog->parent(), Form.get());
  }
  EXPECT_EQ(Form->OpenDialogLayer1->defaultSuffix(), "256");
  EXPECT_EQ(Form->OpenDialogPyramid1->defaultSuffix(), "");
}

// The names a dialog lists in Folder under its filter number Filter.
QStringList Listed(QFileDialog& Dialog, const std::filesystem::path& Folder, int Filter) {
  auto* model = Dialog.findChild<QFileSystemModel*>();
  auto* view = Dialog.findChild<QAbstractItemView*>("listView");
  Dialog.setDirectory(QString::fromStdString(Folder.string()));
  Dialog.selectNameFilter(Dialog.nameFilters()[Filter]);
  Dialog.show();
  const QModelIndex root = view->rootIndex();
  // The model reads the folder in the background; then the filter hides rows.
  (void)QTest::qWaitFor(
      [&] { return model->rowCount(model->index(QString::fromStdString(Folder.string()))) > 0; });
  const auto shown = [&] {
    QStringList names;
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names << view->model()->index(row, 0, root).data().toString();
    names.sort();
    return names;
  };
  // Rows the last filter hid come back from the background reader, later on
  // a busy machine: the list is taken once it has held still for a while.
  QStringList names = shown();
  QElapsedTimer still, waited;
  still.start();
  waited.start();
  while (still.elapsed() < 250 && waited.elapsed() < 5000) {
    QTest::qWait(20);
    if (const QStringList now = shown(); now != names) {
      names = now;
      still.restart();
    }
  }
  Dialog.reject();
  return names;
}

// Files without a dot in their name are listed by "All Files (*.*)"; the
// ".PYR" files that the conversion writes are listed as pyramid files.
TEST_F(Main_Window, EachFilterListsTheFilesItNames) {
  for (const char* name : {"README", "chart.256", "chart.PYR", "old.pyr", "tiny.004", "notes.txt"})
    Write_File(Folder / name, 5);
  struct TCase {
    QFileDialog* Dialog;
    int Filter;
    QStringList Names;
  };
  const QStringList all = {"README", "chart.256", "chart.PYR", "notes.txt", "old.pyr", "tiny.004"};
  const TCase cases[] = {
      {Form->OpenDialogLayer1, 0, {"chart.256"}},
      {Form->OpenDialogLayer1, 7, {}},
      {Form->OpenDialogLayer1, 6, {"tiny.004"}},
      {Form->OpenDialogLayer1, 9, all},
      {Form->OpenDialogPyramid1, 0, {"chart.PYR", "old.pyr"}},
      {Form->OpenDialogPyramid1, 1, all},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Dialog->objectName().toStdString() + " filter " + std::to_string(c.Filter));
    EXPECT_EQ(Listed(*c.Dialog, Folder.Path, c.Filter), c.Names);
  }
}

// Each dialog opens again with the file name and the filter last chosen in it.
TEST_F(Main_Window, EachDialogRemembersItsLastFileAndFilter) {
  Write_File(Folder / "big.2K", 16);
  Write_File(Folder / "five.pyr", 5);
  Form->Execute_Dialog = [](QFileDialog& Dialog) { return Dialog.exec() == QDialog::Accepted; };
  struct TCase {
    QAction* Item;
    QFileDialog* Dialog;
    const char* File;
    int Filter;
  };
  const TCase cases[] = {
      {Form->OpenLayer1, Form->OpenDialogLayer1, "big.2K", 9},
      {Form->OpenPyramid1, Form->OpenDialogPyramid1, "five.pyr", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    {
      TModal_Answer<QFileDialog> choose([&](QFileDialog& dialog) {
        dialog.setDirectory(QString::fromStdString(Folder.Path.string()));
        dialog.selectNameFilter(dialog.nameFilters()[c.Filter]);
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(c.File);
        Accept(dialog);
      });
      c.Item->trigger();
      ASSERT_TRUE(choose.Answered());
    }
    QString name_shown;
    int filter_shown = -1;
    TModal_Answer<QFileDialog> look([&](QFileDialog& dialog) {
      name_shown = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
      filter_shown = dialog.findChild<QComboBox*>("fileTypeCombo")->currentIndex();
      dialog.reject();
    });
    c.Item->trigger();
    ASSERT_TRUE(look.Answered());
    EXPECT_EQ(name_shown, c.File);
    EXPECT_EQ(filter_shown, c.Filter);
    EXPECT_EQ(c.Dialog->directory().absolutePath().toStdString(), Folder.Path.string());
  }
}

// Only existing files are accepted: a name typed that does not exist is
// refused with a warning, and the dialog stays open.
TEST_F(Main_Window, ANameThatDoesNotExistIsNotAccepted) {
  for (QFileDialog* dialog : {Form->OpenDialogLayer1, Form->OpenDialogPyramid1}) {
    SCOPED_TRACE(dialog->objectName().toStdString());
    dialog->setDirectory(QString::fromStdString(Folder.Path.string()));
    dialog->show();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("missing.256");
    TModal_Answer<QMessageBox> warning([](QMessageBox& box) { box.accept(); });
    Accept(*dialog);
    EXPECT_TRUE(warning.Answered());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    dialog->reject();
  }
}

// The dialogs keep a history for all Qt programs (QtProject.conf): a test's
// goes to the configuration folder of its own process, which the runtime
// folder beside it shows to be private, never to the user's.
TEST_F(Main_Window, TheDialogsHistoryStaysInTheTestsOwnFolders) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  ASSERT_NE(config, nullptr);
  ASSERT_NE(runtime, nullptr);
  const passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(std::filesystem::path(config), std::filesystem::path(user->pw_dir) / ".config");
  struct stat folder {};
  ASSERT_EQ(stat(runtime, &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);

  const std::filesystem::path history = std::filesystem::path(config) / "QtProject.conf";
  std::filesystem::remove(history);
  Write_File(Folder / "chart.256", 5);
  (void)Listed(*std::make_unique<TForm_Main>()->OpenDialogLayer1, Folder.Path, 0);
  // A dialog writes its history when it goes, with its window.
  EXPECT_TRUE(std::filesystem::exists(history));
  std::ifstream file(history);
  const std::string text{std::istreambuf_iterator<char>(file), {}};
  EXPECT_NE(text.find(Folder.Path.string()), std::string::npos) << text;
}

}  // namespace
}  // namespace main_window_test

#include "OpenDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QStringList>
#include <initializer_list>

namespace {

struct TFilter {
  const char* Shown;
  const char* Patterns;
};

// "*.*" would hide files without a dot in their name: all files means "*".
constexpr TFilter All_Files{"All Files (*.*)", "*"};

// Qt takes a filter's patterns from its last parenthesised group and, with
// HideNameFilterDetails, shows only the text before that group: so the names
// show exactly as given, "All Files (*.*)" included.
QFileDialog* New_Open_Dialog(QWidget* Owner, std::initializer_list<TFilter> Filters) {
  auto* dialog = new QFileDialog(Owner);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setOption(QFileDialog::HideNameFilterDetails);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  QStringList filters;
  for (const TFilter& filter : Filters)
    filters << QString("%1 (%2)").arg(QString::fromUtf8(filter.Shown),
                                      QString::fromUtf8(filter.Patterns));
  dialog->setNameFilters(filters);
  // Return on a name that the completer matches accepts the dialog but leaves
  // the completer's list open, and the list would take the user's next click
  // or key, wherever it goes, just to close itself.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>())
      completer->popup()->hide();
  });
  return dialog;
}

}  // namespace

QFileDialog* New_Layer_Dialog(QWidget* Owner) {
  QFileDialog* dialog = New_Open_Dialog(Owner, {{"256x256", "*.256"},
                                                {"128x128", "*.128"},
                                                {"64x64", "*.064"},
                                                {"32x32", "*.032"},
                                                {"16x16", "*.016"},
                                                {"8x8", "*.008"},
                                                {"4x4", "*.004"},
                                                {"2x2", "*.002"},
                                                {"1x1", "*.001"},
                                                All_Files});
  dialog->setDefaultSuffix("256");
  return dialog;
}

QFileDialog* New_Pyramid_Dialog(QWidget* Owner) {
  // The conversion writes ".PYR"; the patterns match either case.
  return New_Open_Dialog(Owner, {{"Pyramid Files (*.pyr)", "*.pyr *.PYR"}, All_Files});
}

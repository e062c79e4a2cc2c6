#pragma once
// The main window's two file-open dialogs. Qt's own (not the desktop's)
// dialog is used everywhere, so the filters behave alike on every desktop.

class QFileDialog;
class QWidget;

// Layer files by side, 256x256 first, then "All Files (*.*)"; default extension "256".
QFileDialog* New_Layer_Dialog(QWidget* Owner);
// "Pyramid Files (*.pyr)", then "All Files (*.*)".
QFileDialog* New_Pyramid_Dialog(QWidget* Owner);

#pragma once
// The layer viewer: a modal window that paints one layer of the pyramid as a
// 256 x 256 gray picture, row by row or in Z-order sequence, and copies or
// analyses what it shows.

#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <array>
#include <cstdint>
#include <functional>

#include "DefinePyramidUnit.h"
#include "ImageControl.h"
#include "RadioGroup.h"
#include "SpinEdit.h"

class TForm_View_Pyramid : public QDialog {
  Q_OBJECT

public:
  explicit TForm_View_Pyramid(QWidget* parent = nullptr);

  QWidget* Panel_Tools;
  QPushButton* BitBtn_Close;
  TImage_Control* Image_Pyramid;
  TRadio_Group* RadioGroup_Repaint;
  QGroupBox* GroupBox1;
  QToolButton* SpeedButton_Zero;
  TSpin_Edit* SpinEdit_Layer;
  QToolButton* SpeedButton_One;
  QToolButton* SpeedButton_Two;
  QToolButton* SpeedButton_Three;
  QToolButton* SpeedButton_Four;
  QPushButton* BitBtn_Copy;
  QPushButton* BitBtn_Analyze;
  QToolButton* SpeedButton_Five;
  QToolButton* SpeedButton_Six;
  QToolButton* SpeedButton_Seven;
  QToolButton* SpeedButton_Eight;
  QToolButton* SpeedButton_Nine;

  // Shows the analysis text, its lines separated by carriage returns, and
  // returns when the user has closed it. A modal message box unless replaced.
  std::function<void(const QString& Text)> Show_Message;

public slots:
  void FormShow();
  void FormCreate();
  void Update_View();
  void SpeedButton_ZeroClick();
  void SpeedButton_OneClick();
  void SpeedButton_TwoClick();
  void SpeedButton_ThreeClick();
  void SpeedButton_FourClick();
  void BitBtn_CopyClick();
  void BitBtn_AnalyzeClick();
  void SpeedButton_FiveClick();
  void SpeedButton_SixClick();
  void SpeedButton_SevenClick();
  void SpeedButton_EightClick();
  void SpeedButton_NineClick();

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void Create_Panel();
  void Create_Layer_Group();
  void Create_Repaint_Group();
  void Create_Command_Buttons();
  void Set_Tab_Order();
  void Place_Panel_And_Image();

  std::array<QToolButton*, 10> Speed_Buttons() const;
  void Paint_Raster(std::int32_t Start, std::int32_t Side, std::int32_t Pixel_Size);
  void Paint_ZOrder(std::int32_t Start, std::int32_t Cells, std::int32_t Side,
                    std::int32_t Pixel_Size);
  void Paint_Cell(std::int32_t Left, std::int32_t Top, std::int32_t Pixel_Size, TCell Cell);

  std::int32_t Extra_Height = 0;
  std::int32_t Extra_Width = 0;
};

extern TForm_View_Pyramid* Form_View_Pyramid;

/*
 * Builds the viewer's controls in code and paints the chosen layer of Pyramid_Data into
 * Image_Pyramid. The spin edit holds the choice of layer: the speed buttons merely set it, and its
 * Changed signal runs Update_View, which checks the layer, paints it in the chosen order and then
 * enables Copy and Analyze. The constructor makes the controls, places them and has FormCreate
 * measure the window; FormShow uses those measures at each showing to size the window before it
 * paints. Copy takes the painted picture, while Analyze goes back to the pyramid's cells.
 */
#include "ViewPyramidUnit.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>

#include "Glyphs.h"
#include "MessageBox.h"
#include "Named.h"
#include "RangeCheck.h"
#include "ScreenCentre.h"
#include "ViewPyramidAnalysis.h"
#include "WindowFonts.h"

TForm_View_Pyramid* Form_View_Pyramid = nullptr;

namespace {

// The repaint group ends at 88 + 33 = 121, and 8 more pixels leave the same margin below it as
// above the layer group.
constexpr int Panel_Height = 129;
constexpr int Picture_Side = 256;

QPushButton* Glyph_Button(const QString& caption, const QString& glyph, QRect where,
                          QWidget* parent) {
  auto* button = new QPushButton(Two_State_Glyph(glyph), caption, parent);
  button->setIconSize(QSize(16, 16));
  button->setFont(Bold(Form_Font()));
  button->setGeometry(where);
  return button;
}

QToolButton* Speed_Button(int layer, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(QString::number(layer));
  button->setFont(Bold(Form_Font()));
  button->setFocusPolicy(Qt::NoFocus);
  // Five buttons to a row, the rows touching: layer 7 goes to x = 8 + 17 * 2 = 42, y = 41.
  button->setGeometry(8 + 17 * (layer % 5), layer < 5 ? 16 : 41, 17, 25);
  return button;
}

// The palette holds colour values with red in the low byte.
QRgb Screen_Colour(std::uint32_t colour) {
  // qRgb takes red first and makes the colour opaque: 0x00FF8040 has red 0x40, green 0x80 and blue
  // 0xFF, and becomes 0xFF4080FF.
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

}  // namespace

TForm_View_Pyramid::TForm_View_Pyramid(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("Form_View_Pyramid"));
  setWindowTitle(QStringLiteral("View Pyramid"));
  setFont(Form_Font());
  // A provisional size, from which FormCreate works out the extras; FormShow sets the final one.
  setFixedSize(258, 154);

  Create_Panel();
  Image_Pyramid = Named(new TImage_Control(this), "Image_Pyramid");
  Create_Layer_Group();
  Create_Repaint_Group();
  Create_Command_Buttons();
  Set_Tab_Order();
  Show_Message = [this](const QString& Text) {
    Show_Message_Box(this, QMessageBox::NoIcon, QString(Text).replace(u'\r', u'\n'),
                     TBox_Place::Screen_Centre);
  };

  // FormCreate measures the image, so the image must have its place first.
  Place_Panel_And_Image();
  FormCreate();
}

void TForm_View_Pyramid::Create_Panel() {
  auto* panel = Named(new QFrame(this), "Panel_Tools");
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel_Tools = panel;
}

// The layer's ten speed buttons in two rows and the spin edit beside them.
void TForm_View_Pyramid::Create_Layer_Group() {
  GroupBox1 = Named(new QGroupBox(QStringLiteral("LAYER"), Panel_Tools), "GroupBox1");
  GroupBox1->setGeometry(8, 8, 161, 73);
  GroupBox1->setFont(Bold(Form_Font()));
  SpeedButton_Zero = Named(Speed_Button(0, GroupBox1), "SpeedButton_Zero");
  SpeedButton_One = Named(Speed_Button(1, GroupBox1), "SpeedButton_One");
  SpeedButton_Two = Named(Speed_Button(2, GroupBox1), "SpeedButton_Two");
  SpeedButton_Three = Named(Speed_Button(3, GroupBox1), "SpeedButton_Three");
  SpeedButton_Four = Named(Speed_Button(4, GroupBox1), "SpeedButton_Four");
  SpeedButton_Five = Named(Speed_Button(5, GroupBox1), "SpeedButton_Five");
  SpeedButton_Six = Named(Speed_Button(6, GroupBox1), "SpeedButton_Six");
  SpeedButton_Seven = Named(Speed_Button(7, GroupBox1), "SpeedButton_Seven");
  SpeedButton_Eight = Named(Speed_Button(8, GroupBox1), "SpeedButton_Eight");
  SpeedButton_Nine = Named(Speed_Button(9, GroupBox1), "SpeedButton_Nine");
  // Entry i is connected to button i of Speed_Buttons, so both lists must keep the order of the
  // layers.
  const std::array<void (TForm_View_Pyramid::*)(), 10> clicks = {
      &TForm_View_Pyramid::SpeedButton_ZeroClick,  &TForm_View_Pyramid::SpeedButton_OneClick,
      &TForm_View_Pyramid::SpeedButton_TwoClick,   &TForm_View_Pyramid::SpeedButton_ThreeClick,
      &TForm_View_Pyramid::SpeedButton_FourClick,  &TForm_View_Pyramid::SpeedButton_FiveClick,
      &TForm_View_Pyramid::SpeedButton_SixClick,   &TForm_View_Pyramid::SpeedButton_SevenClick,
      &TForm_View_Pyramid::SpeedButton_EightClick, &TForm_View_Pyramid::SpeedButton_NineClick};
  const auto buttons = Speed_Buttons();
  for (std::size_t i = 0; i < buttons.size(); ++i)
    connect(buttons[i], &QToolButton::clicked, this, clicks[i]);

  SpinEdit_Layer = Named(new TSpin_Edit(GroupBox1), "SpinEdit_Layer");
  SpinEdit_Layer->setGeometry(96, 16, 57, 25);
  SpinEdit_Layer->setFixedHeight(25);
  SpinEdit_Layer->Set_Minimum(0);
  // A stand-by limit until FormShow puts the pyramid's own top layer in its place.
  SpinEdit_Layer->Set_Maximum(12);
  SpinEdit_Layer->Set_Value(0);
  // Connected after the values above are set, so that setting them cannot run Update_View, which
  // uses the Copy and Analyze buttons that the constructor makes later.
  connect(SpinEdit_Layer, &TSpin_Edit::Changed, this, &TForm_View_Pyramid::Update_View);
}

void TForm_View_Pyramid::Create_Repaint_Group() {
  RadioGroup_Repaint =
      Named(new TRadio_Group(QStringLiteral("Repaint By..."),
                             {QStringLiteral("Raster"), QStringLiteral("ZOrder")}, 2, Panel_Tools),
            "RadioGroup_Repaint");
  RadioGroup_Repaint->setGeometry(8, 88, 161, 33);
  RadioGroup_Repaint->setFont(Bold(Form_Font()));
  // Item 0 is Raster, the index Update_View tests for. No signal is connected here, so a new
  // choice shows at the next Update_View and does not repaint by itself.
  RadioGroup_Repaint->Set_Item_Index(0);
}

// OK, the default button, closes the window; Copy and Analyze run their commands.
void TForm_View_Pyramid::Create_Command_Buttons() {
  BitBtn_Close = Named(Glyph_Button(QStringLiteral("OK"), QStringLiteral(":/glyphs/ok.xpm"),
                                    QRect(176, 13, 75, 29), Panel_Tools),
                       "BitBtn_Close");
  BitBtn_Close->setDefault(true);
  connect(BitBtn_Close, &QPushButton::clicked, this, &QDialog::accept);
  BitBtn_Copy = Named(Glyph_Button(QStringLiteral("Copy"), QStringLiteral(":/glyphs/copy.xpm"),
                                   QRect(176, 52, 75, 29), Panel_Tools),
                      "BitBtn_Copy");
  connect(BitBtn_Copy, &QPushButton::clicked, this, &TForm_View_Pyramid::BitBtn_CopyClick);
  BitBtn_Analyze =
      Named(Glyph_Button(QStringLiteral("Analyze"), QStringLiteral(":/glyphs/analyze.xpm"),
                         QRect(176, 92, 75, 29), Panel_Tools),
            "BitBtn_Analyze");
  connect(BitBtn_Analyze, &QPushButton::clicked, this, &TForm_View_Pyramid::BitBtn_AnalyzeClick);
}

// OK, Copy, Analyze, the spin edit, then the two radio items; the speed
// buttons take no focus.
void TForm_View_Pyramid::Set_Tab_Order() {
  setTabOrder(BitBtn_Close, BitBtn_Copy);
  setTabOrder(BitBtn_Copy, BitBtn_Analyze);
  setTabOrder(BitBtn_Analyze, SpinEdit_Layer);
  setTabOrder(SpinEdit_Layer, RadioGroup_Repaint->Item(0));
  setTabOrder(RadioGroup_Repaint->Item(0), RadioGroup_Repaint->Item(1));
}

// Position i holds layer i's button. The members have no initial value, so this may be called only
// after Create_Layer_Group has made the ten buttons.
std::array<QToolButton*, 10> TForm_View_Pyramid::Speed_Buttons() const {
  return {SpeedButton_Zero,  SpeedButton_One,  SpeedButton_Two, SpeedButton_Three,
          SpeedButton_Four,  SpeedButton_Five, SpeedButton_Six, SpeedButton_Seven,
          SpeedButton_Eight, SpeedButton_Nine};
}

// The panel runs across the top; the image takes the whole client area below it.
void TForm_View_Pyramid::Place_Panel_And_Image() {
  Panel_Tools->setGeometry(0, 0, width(), Panel_Height);
  Image_Pyramid->setGeometry(0, Panel_Height, width(), height() - Panel_Height);
}

// Qt holds back a hidden widget's resize event until it is shown, so the constructor's
// setFixedSize does not get here before the panel and the image exist. That is also why the
// constructor places them itself.
void TForm_View_Pyramid::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  Place_Panel_And_Image();
}

// Only OK (Return too, as the default button) and the title bar close the
// window; a dialog would also take Escape as a close.
void TForm_View_Pyramid::keyPressEvent(QKeyEvent* event) {
  // Returning without the base call keeps QDialog from rejecting the window.
  if (event->matches(QKeySequence::Cancel)) return;
  QDialog::keyPressEvent(event);
}

void TForm_View_Pyramid::showEvent(QShowEvent* event) {
  // Ahead of the base call, so the size, the position and the picture are settled first.
  FormShow();
  QDialog::showEvent(event);
}

// Before the window is first mapped it has no frame, so its outer size is its
// client size; the extras are what the tool panel adds to the picture.
void TForm_View_Pyramid::FormCreate() {
  Extra_Width = frameGeometry().width() - Image_Pyramid->width();
  Extra_Height = frameGeometry().height() - Image_Pyramid->height();
}

// Gives the image exactly 256 x 256 pixels. The constructor's 258 x 154 window leaves the image
// 258 x 25, so the extras are 0 and 129 and the window becomes 256 x 385. Sizing comes before
// centring, which depends on the size, and before painting.
void TForm_View_Pyramid::FormShow() {
  setFixedSize(Extra_Width + Picture_Side, Extra_Height + Picture_Side);
  Place_Panel_And_Image();
  Centre_On_Screen(*this);
  SpinEdit_Layer->Set_Maximum(Layer_Number);
  // Called outright, because the pyramid may have changed since the last showing while the spin
  // edit's value stayed the same.
  Update_View();
}

void TForm_View_Pyramid::Update_View() {
  const auto buttons = Speed_Buttons();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(buttons.size()); ++i)
    buttons[i]->setEnabled(Layer_Number >= i);
  // Off until the painting is done, so the early return below leaves them off.
  BitBtn_Copy->setEnabled(false);
  BitBtn_Analyze->setEnabled(false);

  const std::int32_t L = SpinEdit_Layer->Value();
  // The button for layer 9 can be enabled, but layers above 8 are not painted: the earlier picture
  // stays, with Copy and Analyze disabled.
  if (L < 0 || L > Layer_Number || L > 8) return;

  const TLayer_Geometry g = Layer_Geometry(L);
  // Whole pixels per cell: a side of 64 gives squares of 4 x 4. A side above 256 would give 0 and
  // paint nothing.
  const std::int32_t pixel_size = Picture_Side / g.Side;

  if (RadioGroup_Repaint->Item_Index() == 0)
    Paint_Raster(g.Start, g.Side, pixel_size);
  else
    Paint_ZOrder(g.Start, g.Cells, g.Side, pixel_size);

  BitBtn_Copy->setEnabled(true);
  BitBtn_Analyze->setEnabled(true);
}

// A cell's right and bottom edges are the left and top of its neighbours, so the squares tile the
// picture.
void TForm_View_Pyramid::Paint_Cell(std::int32_t Left, std::int32_t Top, std::int32_t Pixel_Size,
                                    TCell Cell) {
  Image_Pyramid->Fill_Rect(Left, Top, Left + Pixel_Size, Top + Pixel_Size,
                           Screen_Colour(Gray_Palette[Cell]));
}

// Row by row, each row shown as soon as it is complete.
void TForm_View_Pyramid::Paint_Raster(std::int32_t Start, std::int32_t Side,
                                      std::int32_t Pixel_Size) {
  std::int32_t top = 0;
  for (std::uint16_t row = 0; row < Side; ++row) {
    std::int32_t left = 0;
    for (std::uint16_t column = 0; column < Side; ++column) {
      // The layer's cells are stored in Z-order from Start, so a raster walk has to look up each
      // place: column 1, row 1 is cell 3 of the layer. The sum is made in 64 bits so that it
      // cannot overflow before Checked_Index gets it.
      Paint_Cell(left, top, Pixel_Size,
                 Pyramid_Data[Checked_Index(std::int64_t{Start} + ZOrder_Index(column, row))]);
      left += Pixel_Size;
    }
    Image_Pyramid->Refresh();
    top += Pixel_Size;
  }
}

// In the buffer's own order, shown after every Side-th cell starting with the
// first, so the cells after the last of those show with the next ordinary repaint.
void TForm_View_Pyramid::Paint_ZOrder(std::int32_t Start, std::int32_t Cells, std::int32_t Side,
                                      std::int32_t Pixel_Size) {
  for (std::int32_t i = 0; i < Cells; ++i) {
    std::uint16_t column = 0;
    std::uint16_t row = 0;
    // The reverse of the lookup in Paint_Raster: the buffer is read straight through and the place
    // on the picture is worked out from i.
    ZOrder_Cell(static_cast<std::uint32_t>(i), column, row);
    Paint_Cell(column * Pixel_Size, row * Pixel_Size, Pixel_Size,
               Pyramid_Data[Checked_Index(std::int64_t{Start} + i)]);
    // With a side of 4 and 16 cells this shows the picture after cells 0, 4, 8 and 12, leaving 13
    // to 15 for the later repaint.
    if (i % Side == 0) Image_Pyramid->Refresh();
  }
}

// This and the nine handlers after it do not paint; the repaint comes through the spin edit's
// Changed signal.
void TForm_View_Pyramid::SpeedButton_ZeroClick() { SpinEdit_Layer->Set_Value(0); }
void TForm_View_Pyramid::SpeedButton_OneClick() { SpinEdit_Layer->Set_Value(1); }
void TForm_View_Pyramid::SpeedButton_TwoClick() { SpinEdit_Layer->Set_Value(2); }
void TForm_View_Pyramid::SpeedButton_ThreeClick() { SpinEdit_Layer->Set_Value(3); }
void TForm_View_Pyramid::SpeedButton_FourClick() { SpinEdit_Layer->Set_Value(4); }
void TForm_View_Pyramid::SpeedButton_FiveClick() { SpinEdit_Layer->Set_Value(5); }
void TForm_View_Pyramid::SpeedButton_SixClick() { SpinEdit_Layer->Set_Value(6); }
void TForm_View_Pyramid::SpeedButton_SevenClick() { SpinEdit_Layer->Set_Value(7); }
void TForm_View_Pyramid::SpeedButton_EightClick() { SpinEdit_Layer->Set_Value(8); }
void TForm_View_Pyramid::SpeedButton_NineClick() { SpinEdit_Layer->Set_Value(9); }

void TForm_View_Pyramid::BitBtn_CopyClick() {
  // The button is enabled only after a finished paint, so what is copied is a whole layer and not
  // one half drawn.
  QGuiApplication::clipboard()->setImage(Image_Pyramid->Picture());
}

void TForm_View_Pyramid::BitBtn_AnalyzeClick() {
  // Update_View enables this button only for a layer it has painted, so L has already passed its
  // range test.
  const std::int32_t L = SpinEdit_Layer->Value();
  Show_Message(QString::fromStdString(Analysis_Text(Analyze_Layer(L, Pyramid_Data))));
}

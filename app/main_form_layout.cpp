// The main window's components at their designed places and sizes (96 pixels
// per inch, scaled to the screen), its menu and its tab order.
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

#include "app/main_form.h"
#include "platform/controls.h"
#include "platform/glyphs.h"
#include "platform/paint_box.h"

using namespace platform;

namespace {

// Builds the window's controls, menu and tab order during construction, then keeps the large areas
// docked at every resize. create_layout has to run first: it sets scale_ and makes the widgets
// that the other methods and connect_handlers dereference. Scroll bars and radio buttons are built
// on the ranges and radio states inside params, so control and parameter belong together from the
// start. After that, dock and FormResize share the work: FormResize sets the heights and
// bottom_panel_top_, and dock turns them into positions and full widths.
QFont arial(int pixel_height, bool bold_italic = false) {
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(pixel_height);
  f.setBold(bold_italic);
  f.setItalic(bold_italic);
  return f;
}

// Without a bevel the frame draws nothing and only serves as a parent, so its children are placed
// relative to its corner.
QFrame* panel(QWidget* parent, bool bevel) {
  auto* p = new QFrame(parent);
  if (bevel) {
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
  }
  return p;
}

}  // namespace

void TMainForm::create_layout() {
  // Never below 1: at 120 dots per inch the scale is 1.25, while at 72 the quotient 0.75 is raised
  // to 1.
  scale_ = std::max(1.0, logicalDpiY() / 96.0);
  // Adding 0.5 before the cast rounds to the nearest pixel, which holds for the non-negative
  // values used here: at scale 1.25, 22 becomes 27.5 and then 28, while 57 becomes 71.25 and then
  // 71.
  const auto s = [this](int v) { return static_cast<int>(v * scale_ + 0.5); };
  const auto place = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(s(x), s(y), s(width), s(height));
  };
  const auto label = [&](QWidget* parent, const char* caption, int x, int y, int w, int h,
                         bool bold_italic = false) {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    place(l, x, y, w, h);
    if (bold_italic) l->setFont(arial(s(12), true));
    return l;
  };
  const auto value_label = [&](QWidget* parent, int x, int y, int w, int h) {
    QLabel* l = label(parent, "", x, y, w, h);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  const auto hbar = [&](QWidget* parent, scroll_range& r, int x, int y, int w, int h) {
    auto* b = new t_scroll_bar(Qt::Horizontal, r, parent);
    place(b, x, y, w, h);
    return b;
  };
  const auto button = [&](QWidget* parent, const char* caption, int x, int y, int w, int h) {
    auto* b = new t_button(QString::fromLatin1(caption), parent);
    place(b, x, y, w, h);
    return b;
  };

  setWindowTitle(QStringLiteral("Titlora"));
  setWindowIcon(program_icon());
  setFont(arial(s(12)));
  // The controls hang under a central widget, so the coordinate 0, 0 lies below the menu bar, not
  // under it.
  auto* client = new QWidget(this);
  setCentralWidget(client);

  ControlsPanel = panel(client, true);
  FontFillingGroupBox = new QGroupBox(QStringLiteral("&Areas"), ControlsPanel);
  ShadowsGroupBox = new QGroupBox(QStringLiteral("&Shadows"), ControlsPanel);
  QGroupBox* a = FontFillingGroupBox;

  TotWidLabel = label(a, "Tot Width", 10, 22, 57, 13);
  TotWidScrollBar = hbar(a, params.tot_wid, 68, 22, 69, 16);
  TotWidValLabel = value_label(a, 136, 22, 16, 15);
  // A first text only: show_value overwrites it, and params gets its show_value callback later, in
  // connect_handlers.
  TotWidValLabel->setText(QStringLiteral("32"));
  InsideLabel = label(a, "Inside:", 158, 22, 45, 15, true);
  InsidePanel = panel(a, false);
  place(InsidePanel, 206, 20, 121, 22);
  InsidePlainRadioButton = new t_radio_button(QStringLiteral("Plain"), params.inside_plain, InsidePanel);
  // Relative to InsidePanel, so this button stands at 208, 22 in the group box before scaling.
  place(InsidePlainRadioButton, 2, 2, 45, 17);
  InsideBmpRadioButton = new t_radio_button(QStringLiteral("Bitmap"), params.inside_bmp, InsidePanel);
  place(InsideBmpRadioButton, 54, 2, 57, 17);
  InsideSelectButton = button(a, "Select...", 324, 20, 51, 20);
  InsidePaintBox = new t_paint_box(a);
  // FormResize replaces this width so that 7 pixels stay free at the right: with the group box 449
  // wide at scale 1, 449 - 386 - 7 gives 56.
  place(InsidePaintBox, 386, 13, 59, 44);

  TransLabel = label(a, "Transition:", 8, 52, 67, 15, true);
  MarginLabel = label(a, "Width", 72, 52, 37, 15);
  TransScrollBar = hbar(a, params.trans, 108, 52, 73, 16);
  TransValLabel = value_label(a, 180, 52, 16, 13);
  TransValLabel->setText(QStringLiteral("32"));
  BackgroundLabel = label(a, "Background:", 210, 52, 73, 15, true);
  BackgroundButton = button(a, "Select...", 324, 50, 51, 20);

  OutsideLabel = label(a, "Outside:", 8, 82, 53, 15, true);
  EdgeWidthLabel = label(a, "Width", 72, 82, 33, 15);
  OutsideScrollBar = hbar(a, params.outside, 108, 82, 73, 16);
  OutsideValLabel = value_label(a, 180, 82, 16, 15);
  OutsideValLabel->setText(QStringLiteral("32"));
  OutsidePanel = panel(a, false);
  place(OutsidePanel, 204, 80, 119, 22);
  OutsidePlainRadioButton = new t_radio_button(QStringLiteral("Plain"), params.outside_plain, OutsidePanel);
  place(OutsidePlainRadioButton, 4, 2, 45, 17);
  OutsideBmpRadioButton = new t_radio_button(QStringLiteral("Bitmap"), params.outside_bmp, OutsidePanel);
  place(OutsideBmpRadioButton, 56, 2, 57, 17);
  OutsideSelectButton = button(a, "Select...", 324, 80, 51, 20);
  OutSidePaintBox = new t_paint_box(a);
  place(OutSidePaintBox, 386, 60, 59, 44);

  QGroupBox* sh = ShadowsGroupBox;
  SharpLabel = label(sh, "Sharp", 9, 21, 33, 15);
  DiffusionScrollBar = new t_scroll_bar(Qt::Vertical, params.diffusion, sh);
  place(DiffusionScrollBar, 20, 38, 13, 55);
  DiffuseLabel = label(sh, "Diffuse", 9, 93, 43, 15);
  ShadowButton = button(sh, "Select Color...", 52, 24, 83, 20);
  ShadowingCheckBox = new t_check_box(QStringLiteral("Enable"), sh);
  place(ShadowingCheckBox, 50, 50, 85, 17);
  XLabel = label(sh, "X", 52, 74, 11, 15);
  XScrollBar = hbar(sh, params.x, 65, 76, 52, 13);
  XValLabel = value_label(sh, 122, 74, 13, 15);
  XValLabel->setText(QStringLiteral("88"));
  YLabel = label(sh, "Y", 52, 92, 12, 15);
  YScrollBar = hbar(sh, params.y, 65, 92, 52, 13);
  YValLabel = value_label(sh, 120, 90, 15, 15);
  YValLabel->setText(QStringLiteral("88"));

  TextSourcePaintBox = new t_paint_box(client);
  BottomPanel = panel(client, true);
  RenderBitBtn = new t_bit_btn(QStringLiteral("&Render"), BottomPanel);
  RenderBitBtn->set_glyph(stock_glyph(glyph_check));
  place(RenderBitBtn, 4, 5, 75, 25);
  FontButton = button(BottomPanel, "F&ont...", 84, 5, 61, 25);
  TextLabel = label(BottomPanel, "&Text :", 152, 10, 29, 15);
  TextEdit = new t_edit(BottomPanel);
  TextEdit->setText(QStringLiteral("TextEdit"));
  place(TextEdit, 184, 7, 397, 23);
  // The label cannot take the focus itself; the buddy makes its Alt+T shortcut go to the text box.
  TextLabel->setBuddy(TextEdit);
  TextTargetPaintBox = new t_paint_box(client);

  TargetTimer = new t_timer(400, this);

  // The designed bounds; the settings replace them when the window is shown.
  place(ControlsPanel, 0, 0, 595, 113);
  place(FontFillingGroupBox, 1, 1, 449, 111);
  place(ShadowsGroupBox, 450, 1, 144, 111);
  place(TextSourcePaintBox, 0, 113, 595, 48);
  place(BottomPanel, 0, 208, 595, 34);
  place(TextTargetPaintBox, 0, 242, 595, 47);
  // Taken from the placed panel, so already scaled. The first resize calls dock before FormResize
  // has worked out a value of its own.
  bottom_panel_top_ = BottomPanel->y();
  move(s(183), s(37));
  // The window's size includes the menu bar, but 289 is the designed height of the client alone.
  // The bar's height is added unscaled because it is already in screen pixels.
  resize(s(595), s(289) + menuBar()->sizeHint().height());
}

void TMainForm::create_menu() {
  FileMenu = menuBar()->addMenu(QStringLiteral("&File"));
  SaveAsItm = FileMenu->addAction(QStringLiteral("&Save As..."));
  SaveAsItm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ClipItm = FileMenu->addAction(QStringLiteral("&Copy To Clipboard"));
  ClipItm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  ExitItm = FileMenu->addAction(QStringLiteral("E&xit"));
  ExitItm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  HelpMenu = menuBar()->addMenu(QStringLiteral("&Help"));
  IndexItm = HelpMenu->addAction(QStringLiteral("&Index..."));
  IndexItm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  AboutItm = HelpMenu->addAction(QStringLiteral("&About..."));
  AboutItm->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // Ties the shortcuts to this window being the active one, not to the focus being on one
  // particular control.
  for (QAction* act : {SaveAsItm, ClipItm, ExitItm, IndexItm, AboutItm})
    act->setShortcutContext(Qt::WindowShortcut);
}

void TMainForm::set_tab_order() {
  QWidget* order[] = {TotWidScrollBar,     InsidePlainRadioButton, InsideBmpRadioButton,
                      InsideSelectButton,  TransScrollBar,         BackgroundButton,
                      OutsideScrollBar,    OutsidePlainRadioButton, OutsideBmpRadioButton,
                      OutsideSelectButton, DiffusionScrollBar,     ShadowButton,
                      ShadowingCheckBox,   XScrollBar,             YScrollBar,
                      RenderBitBtn,        FontButton,             TextEdit};
  // Each call puts one widget right after another, so the pairs must be linked from front to back
  // for the chain to hold; 18 entries give 17 calls.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The docking: the controls panel and the source raster from the top, the
// output strip from the bottom; the bottom panel where the resize rule put it.
void TMainForm::dock() {
  const int cw = client_width(), ch = client_height();
  ControlsPanel->setGeometry(0, 0, cw, ControlsPanel->height());
  // Leaves one pixel at each side for the controls panel's bevel. A client 595 wide gives 593,
  // which puts the 144 wide shadows box at 450 and leaves 449 for the areas box.
  const int inner = cw - 2;
  const int sw = ShadowsGroupBox->width();
  ShadowsGroupBox->move(1 + inner - sw, 1);
  // The first docking of a resize runs before FormResize enforces the minimum width, so the
  // difference could be negative here.
  FontFillingGroupBox->setGeometry(1, 1, std::max(inner - sw, 0), FontFillingGroupBox->height());
  TextSourcePaintBox->setGeometry(0, ControlsPanel->height(), cw, TextSourcePaintBox->height());
  // Heights are kept, and only FormResize changes them. At scale 1 with a client 289 high, it
  // gives both rasters (289 - 111 - 34) / 2 - 2 = 70 and the bottom panel a top of 113 + 70 + 2 =
  // 185. The target then starts at 289 - 70 = 219, exactly where the 34 high panel ends.
  TextTargetPaintBox->setGeometry(0, ch - TextTargetPaintBox->height(), cw, TextTargetPaintBox->height());
  BottomPanel->setGeometry(0, bottom_panel_top_, cw, BottomPanel->height());
}

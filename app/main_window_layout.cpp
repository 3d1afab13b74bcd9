// The main window's components at their designed places and sizes (96 pixels
// per inch, scaled to the screen), its menu and its tab order.
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include "app/main_window.h"
#include "app/designed_layout.h"
#include "app/effect_row.h"
#include "app/presets_menu.h"
#include "app/render_controller.h"
#include "platform/controls.h"
#include "platform/glyphs.h"
#include "platform/paint_box.h"

using namespace platform;

namespace {

// Callers run the designed height through s() first, as in arial(d.s(12)), so that the text grows
// with the rectangles around it.
QFont arial(int pixel_height, bool bold_italic = false) { return designed_font("Arial", pixel_height, bold_italic); }

// The bevel is one pixel wide on a screen of any scale. It is why the boxes inside the controls
// panel start at 1, 1 and why dock() takes 2 off the client width. Without the bevel the frame
// keeps QFrame's default style.
QFrame* panel(QWidget* parent, bool bevel) {
  auto* p = new QFrame(parent);
  if (bevel) {
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
  }
  return p;
}

// Makes and places the window's components at their designed rectangles.
class designer : public design_grid {
 public:
  using design_grid::design_grid;

  // A label that is not bold italic sets no font of its own and takes the one create_layout()
  // gives the window. The caption is read as Latin-1, so a character outside that set needs
  // another way in.
  QLabel* label(QWidget* parent, const char* caption, int x, int y, int w, int h, bool bold_italic = false) const {
    auto* l = new QLabel(QString::fromLatin1(caption), parent);
    place(l, x, y, w, h);
    if (bold_italic) l->setFont(arial(s(12), true));
    return l;
  }
  // Made empty; the caller puts in a first number and show_value() replaces it later. Right
  // alignment keeps the units digit in place when a value goes from 9 to 10.
  QLabel* value_label(QWidget* parent, int x, int y, int w, int h) const {
    QLabel* l = label(parent, "", x, y, w, h);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  }
  // The bar is built on a range that belongs to the model, so its limits and position are not set
  // here.
  scroll_bar* hbar(QWidget* parent, scroll_range& r, int x, int y, int w, int h) const {
    auto* b = new scroll_bar(Qt::Horizontal, r, parent);
    place(b, x, y, w, h);
    return b;
  }
  push_button* button(QWidget* parent, const char* caption, int x, int y, int w, int h) const {
    auto* b = new push_button(QString::fromLatin1(caption), parent);
    place(b, x, y, w, h);
    return b;
  }
};

}  // namespace

// The order matters. scale_ comes first because the create_ methods called below build their own
// designer from it, and each group box or panel must exist before the method that fills it. The
// render controller comes after them all, since it is handed widgets that they make.
void main_window::create_layout() {
  scale_ = design_scale(*this);
  const designer d(scale_);

  setWindowTitle(QStringLiteral("Titlora"));
  setWindowIcon(program_icon());
  setFont(arial(d.s(12)));
  auto* client = new QWidget(this);
  setCentralWidget(client);

  controls_panel_ = panel(client, true);
  areas_box_ = new QGroupBox(QStringLiteral("&Areas"), controls_panel_);
  shadows_box_ = new QGroupBox(QStringLiteral("&Shadows"), controls_panel_);
  create_areas_box();
  create_shadows_box();

  source_strip_ = new paint_box(client);
  bottom_panel_ = panel(client, true);
  create_bottom_panel();
  output_strip_ = new paint_box(client);
  // The strips hold the screen's pixels, so that on a screen scaled above
  // 100 % the title is drawn at its resolution rather than enlarged.
  source_strip_->set_device_pixels(true);
  output_strip_->set_device_pixels(true);

  // The rows' swatches and the Render button must exist by now. The model and the style go in by
  // address, so a later change, such as take_style() assigning settings_.style, is made in the
  // same object and needs no handing over. The title is asked for through a function instead.
  render_ = new render_controller({source_strip_, output_strip_, inside_row_->swatch(), outside_row_->swatch(),
                                   render_button_},
                                  {&model(), &settings_.style, [this] { return title(); }}, this);
  // The flag tells whether the controls are enabled: false locks them, although the hook is named
  // for locking.
  render_->lock_controls = [this](bool enabled) { set_locked_controls_enabled(enabled); };
  render_->close_window = [this] { close(); };
  // Answers no until the window is shown, and again while it is hidden.
  render_->can_render_live = [this] { return isVisible(); };
  too_wide_note_ = new QLabel(QStringLiteral("The title is wider than the window: enlarge it or reduce the font"), client);
  too_wide_note_->setStyleSheet(QStringLiteral("QLabel { background: rgba(255, 255, 255, 190); color: #404040; "
                                               "padding: 1px 4px; }"));
  // Clicks on the note go to what lies under it, the output strip, as if the note were not there.
  too_wide_note_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // No layout manager sizes the note and dock() only moves it, so it gets its size from its text
  // here. It stays hidden until dock() finds the title cut.
  too_wide_note_->adjustSize();
  too_wide_note_->hide();
  typing_timer_ = new QTimer(this);
  // Starting a running QTimer again makes it count afresh, so starts less than 150 ms apart end in
  // a single timeout, 150 ms after the last one.
  typing_timer_->setSingleShot(true);
  typing_timer_->setInterval(150);

  // The designed bounds; the settings replace them when the window is shown.
  d.place(controls_panel_, 0, 0, 595, 113);
  // Places are relative to the parent, here the controls panel. The widths fill it exactly: 1 for
  // the bevel, 449 for this box, 144 for the shadows and 1 for the bevel make 595.
  d.place(areas_box_, 1, 1, 449, 111);
  d.place(shadows_box_, 450, 1, 144, 111);
  d.place(source_strip_, 0, 113, 595, 48);
  d.place(bottom_panel_, 0, 208, 595, 34);
  d.place(output_strip_, 0, 242, 595, 47);
  // Kept in screen pixels, already scaled. dock() places the panel by this value and not by the
  // panel's own position.
  bottom_panel_top_ = bottom_panel_->y();

  // Names by which the tests and accessibility tools find the components.
  const std::pair<QObject*, const char*> names[] = {
      {tot_wid_bar_, "tot_wid_bar"},   {tot_wid_value_, "tot_wid_value"},
      {trans_bar_, "trans_bar"},       {trans_value_, "trans_value"},
      {background_button_, "background_button"}, {outside_bar_, "outside_bar"},
      {outside_value_, "outside_value"}, {diffusion_bar_, "diffusion_bar"},
      {shadow_button_, "shadow_button"}, {shadowing_box_, "shadowing_box"},
      {x_bar_, "x_bar"},               {x_value_, "x_value"},
      {y_bar_, "y_bar"},               {y_value_, "y_value"},
      {source_strip_, "source_strip"}, {bottom_panel_, "bottom_panel"},
      {render_button_, "render_button"}, {font_button_, "font_button"},
      {text_edit_, "text_edit"},       {multiline_button_, "multiline_button"},
      {output_strip_, "output_strip"}, {too_wide_note_, "too_wide_note"},
      {areas_box_, "areas_box"},       {shadows_box_, "shadows_box"},
      {typing_timer_, "typing_timer"},
  };
  // Each pointer in the table is used without a check, so a component must be made before this
  // loop to be listed.
  for (const auto& [object, name] : names) object->setObjectName(QString::fromLatin1(name));
  move(d.s(183), d.s(37));
  // The strips and panels end at 242 + 47 = 289. The window's size includes the menu bar, whose
  // height is added without s() because a size hint is already in screen pixels.
  resize(d.s(595), d.s(289) + menuBar()->sizeHint().height());
}

// Three rows 30 designed pixels apart, at 22, 52 and 82, in the group box's own coordinates.
void main_window::create_areas_box() {
  const designer d(scale_);
  QGroupBox* a = areas_box_;

  d.label(a, "Tot Width", 10, 22, 57, 13);
  tot_wid_bar_ = d.hbar(a, model().tot_wid, 68, 22, 69, 16);
  tot_wid_value_ = d.value_label(a, 136, 22, 16, 15);
  // A first text only; show_value() writes the real number over it.
  tot_wid_value_->setText(QStringLiteral("32"));
  // The fifth rectangle shares its left edge 324 and width 51 with the Background button below, so
  // the buttons form a column. The last ones of the two rows stack at the right: this one ends at
  // 13 + 44 = 57 and the outside row's starts at 60. The function passed last refers to the local
  // d, so it may be called only while this method runs.
  inside_row_ = new effect_row(a, QStringLiteral("inside"), QStringLiteral("Inside:"), arial(d.s(12), true),
                               model().inside_plain, model().inside_bmp,
                               {{158, 22, 45, 15}, {206, 20, 121, 22}, {2, 2, 45, 17}, {54, 2, 57, 17},
                                {324, 20, 51, 20}, {386, 13, 59, 44}},
                               [&](QWidget* w, const QRect& r) { d.place(w, r); });

  d.label(a, "Transition:", 8, 52, 67, 15, true);
  d.label(a, "Width", 72, 52, 37, 15);
  trans_bar_ = d.hbar(a, model().trans, 108, 52, 73, 16);
  trans_value_ = d.value_label(a, 180, 52, 16, 13);
  trans_value_->setText(QStringLiteral("32"));
  d.label(a, "Background:", 210, 52, 73, 15, true);
  background_button_ = d.button(a, "Select...", 324, 50, 51, 20);

  d.label(a, "Width", 72, 82, 33, 15);
  outside_bar_ = d.hbar(a, model().outside, 108, 82, 73, 16);
  outside_value_ = d.value_label(a, 180, 82, 16, 15);
  outside_value_->setText(QStringLiteral("32"));
  outside_row_ = new effect_row(a, QStringLiteral("outside"), QStringLiteral("Outside:"), arial(d.s(12), true),
                                model().outside_plain, model().outside_bmp,
                                {{8, 82, 53, 15}, {204, 80, 119, 22}, {4, 2, 45, 17}, {56, 2, 57, 17},
                                 {324, 80, 51, 20}, {386, 60, 59, 44}},
                                [&](QWidget* w, const QRect& r) { d.place(w, r); });
}

void main_window::create_shadows_box() {
  const designer d(scale_);
  QGroupBox* sh = shadows_box_;
  d.label(sh, "Sharp", 9, 21, 33, 15);
  // Built directly because hbar() makes horizontal bars only. It stands between its two captions,
  // from 38 to 93, with Sharp at the top end and Diffuse at the bottom.
  diffusion_bar_ = new scroll_bar(Qt::Vertical, model().diffusion, sh);
  d.place(diffusion_bar_, 20, 38, 13, 55);
  d.label(sh, "Diffuse", 9, 93, 43, 15);
  shadow_button_ = d.button(sh, "Select Color...", 52, 24, 83, 20);
  // No checked state is set here; show_look() sets it from the model.
  shadowing_box_ = new check_box(QStringLiteral("Enable"), sh);
  d.place(shadowing_box_, 50, 50, 85, 17);
  d.label(sh, "X", 52, 74, 11, 15);
  x_bar_ = d.hbar(sh, model().x, 65, 76, 52, 13);
  x_value_ = d.value_label(sh, 122, 74, 13, 15);
  x_value_->setText(QStringLiteral("88"));
  d.label(sh, "Y", 52, 92, 12, 15);
  y_bar_ = d.hbar(sh, model().y, 65, 92, 52, 13);
  y_value_ = d.value_label(sh, 120, 90, 15, 15);
  y_value_->setText(QStringLiteral("88"));
}

void main_window::create_bottom_panel() {
  const designer d(scale_);
  render_button_ = new glyph_button(QStringLiteral("&Render"), bottom_panel_);
  render_button_->set_glyph(stock_glyph(glyph_check));
  d.place(render_button_, 4, 5, 75, 25);
  font_button_ = d.button(bottom_panel_, "F&ont...", 84, 5, 61, 25);
  auto* text_label = d.label(bottom_panel_, "&Text :", 152, 10, 29, 15);
  text_edit_ = new line_edit(bottom_panel_);
  text_edit_->setText(QStringLiteral("text_edit_"));
  // The width leaves room for the button made below: the box ends at 184 + 372 = 556, the button
  // starts at 184 + 397 - 23 = 558, and so 2 pixels stay between them. Change both sums together.
  d.place(text_edit_, 184, 7, 397 - 25, 23);
  // In a QLabel the ampersand works as a shortcut only with a buddy: Alt+T then moves the focus to
  // the text box.
  text_label->setBuddy(text_edit_);
  // The title editor's button closes the box's line on the right.
  multiline_button_ = d.button(bottom_panel_, "...", 184 + 397 - 23, 7, 23, 23);
  multiline_button_->setToolTip(QStringLiteral("Edit the title's lines (Shift+Enter)"));
}

// Must run before update_history_actions() and show_style_dialog(), which use the actions made
// here without a check.
void main_window::create_menu() {
  file_menu_ = menuBar()->addMenu(QStringLiteral("&File"));
  save_as_action_ = file_menu_->addAction(QStringLiteral("&Save As..."));
  save_as_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  copy_action_ = file_menu_->addAction(QStringLiteral("&Copy To Clipboard"));
  // A stock Qt text field with the focus claims its editing keys, Ctrl+C, Ctrl+X, Ctrl+Z and
  // Ctrl+A among them, before a window's shortcuts get them.
  copy_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  // Both of the commands above write the title's bounds while it is on.
  crop_action_ = file_menu_->addAction(QStringLiteral("Crop to &Title"));
  crop_action_->setCheckable(true);
  exit_action_ = file_menu_->addAction(QStringLiteral("E&xit"));
  // Ctrl+Q is the desktop's key to quit.
  exit_action_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Q)});
  effects_menu_ = menuBar()->addMenu(QStringLiteral("&Effects"));
  style_action_ = effects_menu_->addAction(QStringLiteral("&Style..."));
  style_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  live_preview_action_ = effects_menu_->addAction(QStringLiteral("&Live Preview"));
  live_preview_action_->setCheckable(true);
  live_preview_action_->setChecked(false);
  // A QMenu shows its entries in the order they are added, so the place of this line, after Live
  // Preview and before the separator, matters.
  presets_ = new presets_menu(effects_menu_, this, settings_, settings_where_);
  effects_menu_->addSeparator();
  undo_action_ = effects_menu_->addAction(QStringLiteral("&Undo"));
  undo_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redo_action_ = effects_menu_->addAction(QStringLiteral("&Redo"));
  redo_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // There is no step to take back yet; update_history_actions() enables the two once the history
  // has one.
  undo_action_->setEnabled(false);
  redo_action_->setEnabled(false);
  help_menu_ = menuBar()->addMenu(QStringLiteral("&Help"));
  index_action_ = help_menu_->addAction(QStringLiteral("&Index..."));
  // F1 is the desktop's key for help.
  index_action_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::Key_F1)});
  about_action_ = help_menu_->addAction(QStringLiteral("&About..."));
  about_action_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  // Such a shortcut works only while a window holding the action is active. That is why
  // show_style_dialog() adds Undo, Redo and Index to the dialog too. The two checkable actions
  // have no shortcut and are left out.
  for (QAction* act : {save_as_action_, copy_action_, exit_action_, style_action_, undo_action_, redo_action_,
                       index_action_, about_action_})
    act->setShortcutContext(Qt::WindowShortcut);
  save_as_action_->setObjectName(QStringLiteral("save_as_action"));
  copy_action_->setObjectName(QStringLiteral("copy_action"));
  // Unlike the other names set here, this one differs from its member's.
  crop_action_->setObjectName(QStringLiteral("crop_to_title_action"));
  exit_action_->setObjectName(QStringLiteral("exit_action"));
  index_action_->setObjectName(QStringLiteral("index_action"));
  about_action_->setObjectName(QStringLiteral("about_action"));
  help_menu_->setObjectName(QStringLiteral("help_menu"));
  style_action_->setObjectName(QStringLiteral("style_action"));
  live_preview_action_->setObjectName(QStringLiteral("live_preview_action"));
  undo_action_->setObjectName(QStringLiteral("undo_action"));
  redo_action_->setObjectName(QStringLiteral("redo_action"));
  effects_menu_->setObjectName(QStringLiteral("effects_menu"));
}

// Needs the components of create_layout(). A new control that takes the focus belongs in this list
// at its place on the screen.
void main_window::set_tab_order() {
  QWidget* order[] = {tot_wid_bar_,     inside_row_->plain_button(), inside_row_->bitmap_button(),
                      inside_row_->select_button(),  trans_bar_,         background_button_,
                      outside_bar_,    outside_row_->plain_button(), outside_row_->bitmap_button(),
                      outside_row_->select_button(), diffusion_bar_,     shadow_button_,
                      shadowing_box_,   x_bar_,             y_bar_,
                      render_button_,        font_button_,             text_edit_,
                      multiline_button_};
  // Each call puts the second widget right after the first, so the pairs must run from front to
  // back. The 19 widgets make 18 pairs, and the test on i + 1 stops before reading past the last.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
}

// The docking: the controls panel and the source raster from the top, the
// output strip from the bottom; the bottom panel where the resize rule put it.
void main_window::dock() {
  // Heights are kept and only widths and places follow the window. render_ must exist, as it is
  // asked below whether the title is cut.
  const int cw = client_width(), ch = client_height();
  controls_panel_->setGeometry(0, 0, cw, controls_panel_->height());
  const int inner = cw - 2;
  const int sw = shadows_box_->width();
  // The shadows box keeps its width and sticks to the right edge. At the designed width of 595,
  // inner is 593 and the box lands at 1 + 593 - 144 = 450; at 695 it lands at 550.
  shadows_box_->move(1 + inner - sw, 1);
  // The areas box takes what is left: 593 - 144 = 449. In a window narrower than the shadows box
  // the difference is negative, and the width stops at 0.
  areas_box_->setGeometry(1, 1, std::max(inner - sw, 0), areas_box_->height());
  source_strip_->setGeometry(0, controls_panel_->height(), cw, source_strip_->height());
  // Measured from the bottom: with a client height of 289 and a strip of 47 it starts at 242.
  output_strip_->setGeometry(0, ch - output_strip_->height(), cw, output_strip_->height());
  bottom_panel_->setGeometry(0, bottom_panel_top_, cw, bottom_panel_->height());
  too_wide_note_->move(output_strip_->x() + 4, output_strip_->y() + 2);
  too_wide_note_->setVisible(render_->title_is_cut());
  too_wide_note_->raise();
}

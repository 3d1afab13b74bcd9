// The main window's effect controls: the colour, bitmap and font dialogs,
// the text box's Enter and the title's editor, the Tot Width bar's focus and
// the value labels.
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>

#include "app/effect_row.h"
#include "app/main_window.h"
#include "app/render_controller.h"
#include "app/title_dialog.h"
#include "platform/controls.h"
#include "platform/paint_box.h"
#include "platform/picture.h"

using namespace platform;


// The colour dialog opens on the colour it changes.
bool main_window::choose_color(bgr_color& color, const QString& title) {
  QColorDialog dlg(to_qcolor(color), this);
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  dlg.setOption(QColorDialog::ShowAlphaChannel, false);
  dlg.setWindowTitle(title);
  if (dlg.exec() != QDialog::Accepted || !dlg.selectedColor().isValid()) return false;
  color = from_qcolor(dlg.selectedColor());
  return true;
}

// The fill choosers open in the program directory the first time, then
// where the last choice was made, on its name. Any name is accepted, also
// one of a file that does not exist (the swatch then stays as it is).
bool main_window::choose_fill_bitmap(QString& file_name) {
  QFileDialog dlg(this, QStringLiteral("Select Bitmap"), fill_dialog_dir_);
  dlg.setNameFilters(picture_name_filters());
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::AnyFile);
  if (!fill_dialog_name_.isEmpty()) dlg.selectFile(fill_dialog_name_);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  fill_dialog_name_ = file_name = dlg.selectedFiles().first();
  fill_dialog_dir_ = QFileInfo(file_name).absolutePath();
  return true;
}

// The area's fill: a colour in plain mode, a picture in bitmap mode.
void main_window::choose_fill(effect_row& row, bool inside) {
  settings::effect_model& m = model();
  const bool plain = (inside ? m.inside_plain : m.outside_plain).checked();
  const bool chosen = plain ? choose_color(inside ? m.inside_color : m.outside_color, QStringLiteral("Color"))
                            : choose_fill_bitmap(inside ? m.inside_bitmap : m.outside_bitmap);
  if (!chosen) return;
  row.swatch()->invalidate();
  look_changed(row.select_button());
}

// Qt's dialog has no dithered colours, so the background's "solid colours
// only" needs nothing more.
void main_window::choose_background() {
  if (choose_color(model().background_color, QStringLiteral("Background Color"))) look_changed(background_button_);
}

void main_window::choose_shadow_colour() {
  if (choose_color(model().shadow_color, QStringLiteral("Color"))) look_changed(shadow_button_);
}

namespace {

// The dialog lists only faces that exist: it is opened on the face that the
// font's name stands for ("Liberation Sans" for "Arial", say).
QFont dialog_font(const font_spec& face) {
  QFont f(QFontInfo(QFont(face.name)).family());
  if (face.size > 0) f.setPointSize(face.size);
  f.setBold(face.style & font_style::bold);
  f.setItalic(face.style & font_style::italic);
  f.setUnderline(face.style & font_style::underline);
  f.setStrikeOut(face.style & font_style::strike_out);
  return f;
}

}  // namespace

// The dialog replaces face, size and style; Qt's font dialog has no colour,
// so the font's colour is carried through unchanged.
void main_window::choose_font() {
  const QFont initial = dialog_font(model().font);
  QFontDialog dlg(initial, this);
  dlg.setOption(QFontDialog::DontUseNativeDialog);
  if (dlg.exec() != QDialog::Accepted) return;
  const QFont chosen = dlg.selectedFont();
  font_spec face = from_qfont(chosen, model().font.color);
  // A face left as it was keeps the name it had.
  if (chosen.family() == initial.family()) face.name = model().font.name;
  model().font = face;
  take_text();
  look_changed(font_button_);
}

// The text and the font as the source raster should show them: a change
// draws the raster again.
void main_window::take_text() {
  render_->take_text();
}

// The title's lines in their editor; OK takes them as Enter takes the text.
void main_window::edit_title_lines() {
  title_dialog dlg(title(), this);
  if (dlg.exec() != QDialog::Accepted) return;
  text_edit_->setText(title_for_box(dlg.title()));
  take_text();
  live_render();
}

// The deepest edge depth may have changed.
void main_window::tot_wid_left() {
  render_->cache().invalidate();
  source_strip_->invalidate();
}

void main_window::show_value(settings::value_label which, int v) {
  QLabel* label = nullptr;
  switch (which) {
    case settings::value_label::tot_wid: label = tot_wid_value_; break;
    case settings::value_label::trans: label = trans_value_; break;
    case settings::value_label::outside: label = outside_value_; break;
    case settings::value_label::x: label = x_value_; break;
    case settings::value_label::y: label = y_value_; break;
  }
  if (label) label->setText(QString::number(v));
}

// The effect controls: colour and bitmap choices, the fill swatches, the
// font dialog, Enter in the text box and the Tot Width bar's focus.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>

#include "app/main_form.h"
#include "platform/controls.h"
#include "platform/paint_box.h"
#include "render/swatch.h"

using namespace platform;

// The shared colour dialog, opened on the colour last chosen in it. Qt's
// dialog has no dithered colours and no custom part that could be kept
// closed, so the background's "solid colours only" needs nothing more.
bool TMainForm::choose_color(TColor& color, bool solid_only) {
  QColorDialog dlg(to_qcolor(color_dialog_color), this);
  dlg.setOption(QColorDialog::DontUseNativeDialog);
  dlg.setOption(QColorDialog::ShowAlphaChannel, false);
  dlg.setWindowTitle(solid_only ? QStringLiteral("Background Colour") : QStringLiteral("Colour"));
  if (dlg.exec() != QDialog::Accepted) return false;
  color_dialog_color = from_qcolor(dlg.selectedColor());
  color = color_dialog_color;
  return true;
}

// The shared bitmap dialog: it opens in the program directory on the file
// name last chosen in it, by any of its users, and remembers the one chosen.
// Any name is accepted, also one of a file that does not exist; saving asks
// before an existing file is replaced.
bool TMainForm::run_bmp_dialog(bool save) {
  QFileDialog dlg(this, QStringLiteral("Select Bitmap"), bmp_dialog_initial_dir,
                  QStringLiteral("Windows .bmp files (*.bmp)"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setDefaultSuffix(QStringLiteral("bmp"));
  if (!bmp_dialog_file_name.isEmpty()) dlg.selectFile(bmp_dialog_file_name);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  bmp_dialog_file_name = dlg.selectedFiles().first();
  return true;
}

bool TMainForm::choose_bitmap(QString& file_name) {
  if (!run_bmp_dialog(false)) return false;
  file_name = bmp_dialog_file_name;
  return true;
}

void TMainForm::InsideSelectButtonClick() {
  const bool chosen = params.inside_plain.checked() ? choose_color(params.inside_color, false)
                                                    : choose_bitmap(params.inside_bitmap);
  if (chosen) InsidePaintBox->invalidate();
}

void TMainForm::OutsideSelectButtonClick() {
  const bool chosen = params.outside_plain.checked() ? choose_color(params.outside_color, false)
                                                     : choose_bitmap(params.outside_bitmap);
  if (chosen) OutSidePaintBox->invalidate();
}

void TMainForm::BackgroundButtonClick() { choose_color(params.background_color, true); }

void TMainForm::ShadowButtonClick() { choose_color(params.shadow_color, false); }

void TMainForm::RadioButtonClick(t_radio_button* sender) {
  if (sender == InsidePlainRadioButton || sender == InsideBmpRadioButton)
    InsidePaintBox->invalidate();
  else
    OutSidePaintBox->invalidate();
}

void TMainForm::InsidePaintBoxPaint() {
  render::paint_swatch(InsidePaintBox->canvas(), render::fill_area::inside, params, InsidePaintBox->face_color(),
                       InsidePaintBox->width(), InsidePaintBox->height());
}

// Both swatches tile at the size of the inside swatch; the two always agree.
void TMainForm::OutSidePaintBoxPaint() {
  render::paint_swatch(OutSidePaintBox->canvas(), render::fill_area::outside, params,
                       OutSidePaintBox->face_color(), InsidePaintBox->width(), InsidePaintBox->height());
}

namespace {

// The dialog lists only faces that exist: it is opened on the face that the
// font's name stands for ("Liberation Sans" for "Arial", say).
QFont dialog_font(const t_font_spec& face) {
  QFont f(QFontInfo(QFont(face.name)).family());
  if (face.size > 0) f.setPointSize(face.size);
  f.setBold(face.style & fsBold);
  f.setItalic(face.style & fsItalic);
  f.setUnderline(face.style & fsUnderline);
  f.setStrikeOut(face.style & fsStrikeOut);
  return f;
}

}  // namespace

// The dialog replaces face, size and style; Qt's font dialog has no colour,
// so the font's colour is carried through unchanged.
void TMainForm::FontButtonClick() {
  const QFont initial = dialog_font(params.font);
  QFontDialog dlg(initial, this);
  dlg.setOption(QFontDialog::DontUseNativeDialog);
  if (dlg.exec() != QDialog::Accepted) return;
  const QFont chosen = dlg.selectedFont();
  t_font_spec face = from_qfont(chosen, params.font.color);
  // A face left as it was keeps the name it had.
  if (chosen.family() == initial.family()) face.name = params.font.name;
  params.font = face;
  update_source();
}

void TMainForm::update_source() {
  text_comparer->update(TextEdit->text(), params.font);
  if (text_comparer->get_first()) TextSourcePaintBox->invalidate();
}

// Enter, with any modifier keys; the key goes on to the text box.
void TMainForm::TextEditKeyDown(QKeyEvent* key) {
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) update_source();
}

void TMainForm::TotWidScrollBarExit() {
  text_comparer->first = true;
  TextSourcePaintBox->invalidate();
}

void TMainForm::TotWidScrollBarEnter() {}

QLabel* TMainForm::value_label_of(render::value_label which) const {
  switch (which) {
    case render::value_label::tot_wid: return TotWidValLabel;
    case render::value_label::trans: return TransValLabel;
    case render::value_label::outside: return OutsideValLabel;
    case render::value_label::x: return XValLabel;
    case render::value_label::y: return YValLabel;
  }
  return nullptr;
}

void TMainForm::show_value(render::value_label which, int v) {
  if (QLabel* l = value_label_of(which)) l->setText(QString::number(v));
}

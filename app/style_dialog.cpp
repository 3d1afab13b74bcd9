// The Style dialog's list of effects, the values its pages show, and the
// rules that switch an effect on and off. The pages themselves are made in
// style_dialog_pages.cpp.
#include "app/style_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/gradient_bar.h"
#include "app/style_dialog_parts.h"
#include "platform/color.h"

using settings::style_params;
using settings::style_row;

namespace {

// The outline is drawn one less than the pixmap each way, because drawRect with a one-pixel pen
// covers one pixel more than the size given: 39 by 13 reaches the last column and row of 40 by 14.
QIcon colour_icon(std::int32_t c) {
  QPixmap p(40, 14);
  p.fill(platform::to_qcolor(c));
  QPainter painter(&p);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, p.width() - 1, p.height() - 1);
  return QIcon(p);
}

}  // namespace

style_dialog::style_dialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("style_dialog"));
  setWindowTitle(QStringLiteral("Style"));
  setModal(false);

  // The effects keep pointers into these tables, so the tables must outlive the dialog.
  for (const settings::style_group& g : settings::style_groups()) {
    effect e{&g, {}, {}, {}};
    // The shadow's effect collects no switch rows, whatever its group names: its check box follows
    // shadow_.on instead of a key.
    e.by_enable = g.group == settings::effect_group::shadow;
    for (const style_row& r : settings::style_rows()) {
      if (r.group != g.group) continue;
      e.rows.push_back(&r);
      for (const char* s : g.switches)
        if (!e.by_enable && QLatin1String(r.key) == QLatin1String(s)) e.switch_rows.push_back(&r);
    }
    effects_.push_back(std::move(e));
  }
  // One kept value per switch row, index for index. All zeros mean that nothing was kept, which
  // sends switch_effect to the group's fallback.
  for (effect& e : effects_) e.kept.assign(e.switch_rows.size(), 0);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("effect_list"));
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("effect_pages"));
  // Each effect adds one list item and one page in the same turn, so a list row, a page index and
  // an index into effects_ are the same number, which the handlers below rely on. itemChanged is
  // connected later, so filling the list sets nothing off.
  for (effect& e : effects_) {
    auto* item = new QListWidgetItem(QString::fromLatin1(e.group->caption), list_);
    if (e.switch_rows.empty() && !e.by_enable) {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    } else {
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setCheckState(Qt::Unchecked);
    }
    build_page(e);
  }
  list_->setFixedWidth(list_->sizeHintForColumn(0) + 40);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Reset, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok_button"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel_button"));
  QPushButton* reset = buttons->button(QDialogButtonBox::Reset);
  reset->setObjectName(QStringLiteral("reset_button"));
  reset->setToolTip(QStringLiteral("The selected effect's keys back to their defaults"));

  auto* body = new QHBoxLayout;
  body->addWidget(list_);
  body->addWidget(pages_, 1);
  auto* top = new QVBoxLayout(this);
  top->addLayout(body, 1);
  top->addWidget(buttons);

  connect(list_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
  // The check states that show_values sets arrive here too, hence the showing_ test. The shadow's
  // switch goes out through its own signal and leaves values_ alone.
  connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (showing_) return;
    const int i = list_->row(item);
    if (i < 0) return;
    const bool on = item->checkState() == Qt::Checked;
    if (!effects_[std::size_t(i)].by_enable) {
      switch_effect(std::size_t(i), on);
    } else if (on != shadow_.on) {
      shadow_.on = on;
      list_->setCurrentRow(i);
      emit shadow_switched(on);
    }
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &style_dialog::reject);
  connect(reset, &QPushButton::clicked, this, [this] { reset_selected(); });
  list_->setCurrentRow(0);
  show_values();
}

style_dialog::~style_dialog() = default;

// Replaces what Cancel restores even if the dialog is already open; raise and activateWindow then
// bring that open dialog forward.
void style_dialog::open_on(const style_params& values, const shadow_state& shadow) {
  values_ = opened_with_ = values;
  shadow_ = shadow_opened_with_ = shadow;
  show_values();
  show();
  raise();
  activateWindow();
}

void style_dialog::show_on(const style_params& values) {
  values_ = values;
  show_values();
}

void style_dialog::show_shadow(const shadow_state& shadow) {
  shadow_ = shadow;
  show_values();
}

// Esc comes here as well as the Cancel button. The values are put back before the signal, so a
// slot that calls values() already gets the restored ones.
void style_dialog::reject() {
  values_ = opened_with_;
  shadow_ = shadow_opened_with_;
  show_values();
  emit cancelled(values_, shadow_);
  QDialog::reject();
}

// A change from a widget: the others brought in line, the window told.
void style_dialog::set_key(const style_row& row, int v) {
  if (showing_) return;
  // Wrapped before the clamp: 300 becomes -60, where clamping first could cut it to the row's
  // maximum.
  if (row.kind == settings::style_kind::direction) v = wrapped_angle(v);
  v = is_colour(row) ? v : std::clamp(v, row.min, row.max);
  // A value that is the same after wrapping and clamping ends here, so no signal goes out for it.
  if (row.value(values_) == v) return;
  row.set(values_, v);
  changed();
}

void style_dialog::set_stops(const QString& text) {
  if (showing_ || values_.gradient_stops == text) return;
  values_.gradient_stops = text;
  changed();
}

// The bar shows the stops, or the two colours at the ends when there are
// none (or none that parse).
void style_dialog::show_stops() {
  if (!stops_bar_) return;
  std::vector<render::style::gradient_stop> stops;
  render::style::parse_gradient_stops(values_.gradient_stops, stops);
  // These two end stops are for the bar only: values_.gradient_stops is not touched, and the mask
  // keeps the low 24 bits of each resolved colour.
  if (stops.empty())
    stops = {{0.0, platform::resolve(values_.inside_gradient_color_1) & 0xFFFFFF},
             {1.0, platform::resolve(values_.inside_gradient_color_2) & 0xFFFFFF}};
  stops_bar_->set_stops(stops);
  // A rejected text stays in the box while it has the focus and its problem is shown; setting the
  // last good one would wipe out what is being typed.
  if (!stops_edit_->hasFocus() || stops_problem_->isHidden()) stops_edit_->setText(values_.gradient_stops);
}

// The widgets are brought in line first, and showing_ is false again by the time the signal goes
// out, so a slot may call show_on.
void style_dialog::changed() {
  show_values();
  emit style_changed(values_);
}

// One non-zero switch is enough. Without switch rows the answer is false, so show_values does not
// ask for the shadow.
bool style_dialog::effect_on(const effect& e) const {
  return std::any_of(e.switch_rows.begin(), e.switch_rows.end(), [&](const style_row* r) { return r->value(values_) != 0; });
}

// Off keeps the switches' values and sets them to 0; on puts the kept ones
// back, or the fallback when none was kept.
void style_dialog::switch_effect(std::size_t index, bool on) {
  effect& e = effects_[index];
  // Switching off twice must stop here, or the second pass would overwrite the kept values with
  // zeros.
  if (e.switch_rows.empty() || on == effect_on(e)) return;
  if (!on) {
    // With switches at 3 and 0, off keeps {3, 0} and sets both to 0; on puts 3 and 0 back. The
    // rows are set directly, not through set_key, so the window hears of one change.
    for (std::size_t i = 0; i < e.switch_rows.size(); ++i) {
      e.kept[i] = e.switch_rows[i]->value(values_);
      e.switch_rows[i]->set(values_, 0);
    }
  } else {
    bool any = false;
    for (std::size_t i = 0; i < e.switch_rows.size(); ++i) {
      e.switch_rows[i]->set(values_, e.kept[i]);
      any = any || e.kept[i] != 0;
    }
    // Only the first switch gets the fallback; the others stay at 0.
    if (!any) e.switch_rows.front()->set(values_, e.group->fallback);
  }
  list_->setCurrentRow(int(index));
  changed();
}

// Covers the effect's keys and texts; the shadow's switch, colour and offset in shadow_ are not
// touched.
void style_dialog::reset_selected() {
  const int i = list_->currentRow();
  if (i < 0) return;
  effect& e = effects_[std::size_t(i)];
  bool any = false;
  for (const style_row* r : e.rows) {
    any = any || r->value(values_) != r->fallback;
    r->set(values_, r->fallback);
  }
  for (const settings::style_text_row& t : settings::style_text_rows())
    if (t.group == e.group->group && !t.value(values_).isEmpty()) t.member(values_).clear(), any = true;
  // Forgotten even when no value changed, so the next switching on starts from the fallback and
  // not from values kept before the reset.
  std::fill(e.kept.begin(), e.kept.end(), 0);
  if (any) changed();
}

// Every widget and check box shown from values_, without their signals
// reaching set_key.
void style_dialog::show_values() {
  showing_ = true;
  for (const key_widgets& k : keys_) {
    const int v = k.row->value(values_);
    if (k.slider) k.slider->setValue(v);
    if (k.spin) k.spin->setValue(v);
    // An angle of -60 gives (270 + 60) mod 360 = 330 on the dial.
    if (k.dial) k.dial->setValue(dial_of_angle(v));
    if (k.combo) k.combo->setCurrentIndex(v);
    if (k.check) k.check->setChecked(v != 0);
    if (k.colour) {
      k.colour->setIcon(colour_icon(v));
      k.colour->setToolTip(platform::to_qcolor(v).name());
    }
  }
  for (std::size_t i = 0; i < effects_.size(); ++i) {
    const effect& e = effects_[i];
    // Setting a check state would give this item a check box, which an effect that is always on
    // must not have.
    if (e.switch_rows.empty() && !e.by_enable) continue;
    const bool on = e.by_enable ? shadow_.on : effect_on(e);
    list_->item(int(i))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  show_stops();
  // add_shadow_keys makes the button and the offset label together, so one test covers both.
  if (shadow_colour_) {
    shadow_colour_->setIcon(colour_icon(shadow_.colour));
    shadow_colour_->setToolTip(platform::to_qcolor(shadow_.colour).name());
    shadow_offset_->setText(QStringLiteral("X %1, Y %2 px, from the main window; Shadow Dx and Dy are added to them")
                                .arg(shadow_.x)
                                .arg(shadow_.y));
  }
  // Cleared last, because the setters above send their signals before they return.
  showing_ = false;
}

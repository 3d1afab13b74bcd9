// The Style dialog's list of effects, its pages of keys, and the rules that
// switch an effect on and off.
#include "app/style_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDial>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/gradient_bar.h"
#include "platform/color.h"
#include "render/style/contour.h"

using settings::style_params;
using settings::style_row;

// An effect: one group of the key table (settings::style_groups()), its
// keys and the keys that switch it (a value of 0 is off). Switched off, it
// keeps their values to put back when switched on; a switch that never held
// a value gets the group's fallback, so that switching on always shows
// something. A group without switches (the text's layout) is always on and
// has no check box.
// The shadow's page is switched by the main window's shadow Enable instead.
struct style_dialog::effect {
  const settings::style_group* group;
  std::vector<const style_row*> rows, switch_rows;
  std::vector<int> kept;
  bool by_enable = false;
};

// The widgets of one key; those its kind does not use stay null.
struct style_dialog::key_widgets {
  const style_row* row = nullptr;
  QSlider* slider = nullptr;
  QSpinBox* spin = nullptr;
  QDial* dial = nullptr;
  QComboBox* combo = nullptr;
  QCheckBox* check = nullptr;
  QPushButton* colour = nullptr;
};

namespace {

bool is_colour(const style_row& r) { return r.kind == settings::style_kind::colour; }

// "Stroke 1 Colr Value" gives "stroke_1_colr_value".
QString object_name(const style_row& r) { return QString::fromLatin1(r.key).toLower().replace(' ', '_'); }

// The caption beside a key: its name, with its colours called so.
QString caption(const style_row& r) {
  QString c = QString::fromLatin1(r.key);
  c.replace(QStringLiteral("Colr Value"), QStringLiteral("Color")).replace(QStringLiteral("Colr"), QStringLiteral("Color"));
  if (QLatin1String(r.key) == QLatin1String("Shadow Dx") || QLatin1String(r.key) == QLatin1String("Shadow Dy"))
    c += QStringLiteral(" (added)");
  return c + ':';
}

// The unit a spin box shows after its number.
QString unit_suffix(settings::style_unit u) {
  switch (u) {
    case settings::style_unit::px: return QStringLiteral(" px");
    case settings::style_unit::percent: return QStringLiteral(" %");
    case settings::style_unit::degrees: return QStringLiteral("\u00B0");
    case settings::style_unit::none: break;
  }
  return QString();
}

int wrapped_angle(int a) { return settings::wrapped_degrees(a); }

QIcon colour_icon(std::int32_t c) {
  QPixmap p(40, 14);
  p.fill(platform::to_qcolor(c));
  QPainter painter(&p);
  painter.setPen(Qt::black);
  painter.drawRect(0, 0, p.width() - 1, p.height() - 1);
  return QIcon(p);
}

// The dial shows the direction the light comes from: the light angle
// counts counter-clockwise from the right, the dial's value clockwise from
// the bottom, so dial = 270 - angle (mod 360).
int dial_of_angle(int angle) { return ((270 - angle) % 360 + 360) % 360; }
int angle_of_dial(int dial) { return wrapped_angle(270 - dial); }

bool is_contour(const style_row& r) { return QLatin1String(r.key).endsWith(QLatin1String(" Contour")); }

// A small picture of a contour: f(x) from 0 to 1 left to right, 0 at the
// bottom.
QIcon contour_icon(int kind) {
  constexpr int side = 24;
  QPixmap p(side, side);
  p.fill(Qt::white);
  QPainter painter(&p);
  painter.setRenderHint(QPainter::Antialiasing);
  QPolygonF curve;
  for (int i = 0; i <= 4 * side; ++i) {
    const double x = i / (4.0 * side);
    const double y = render::style::contour(render::style::contour_of(kind), x);
    curve << QPointF(1 + x * (side - 2), side - 1 - y * (side - 2));
  }
  QPolygonF area = curve;
  area << QPointF(side - 1, side - 1) << QPointF(1, side - 1);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xB0, 0xC4, 0xDE));
  painter.drawPolygon(area);
  painter.setPen(QPen(Qt::black, 1.2));
  painter.drawPolyline(curve);
  painter.setPen(Qt::gray);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(0, 0, side - 1, side - 1);
  return QIcon(p);
}

}  // namespace

style_dialog::style_dialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("style_dialog"));
  setWindowTitle(QStringLiteral("Style"));
  setModal(false);

  for (const settings::style_group& g : settings::style_groups()) {
    effect e{&g, {}, {}, {}};
    e.by_enable = g.group == settings::effect_group::shadow;
    for (const style_row& r : settings::style_rows()) {
      if (r.group != g.group) continue;
      e.rows.push_back(&r);
      for (const char* s : g.switches)
        if (!e.by_enable && QLatin1String(r.key) == QLatin1String(s)) e.switch_rows.push_back(&r);
    }
    effects_.push_back(std::move(e));
  }
  for (effect& e : effects_) e.kept.assign(e.switch_rows.size(), 0);

  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("effect_list"));
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("effect_pages"));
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

void style_dialog::build_page(effect& e) {
  // A group box reads "&" as the mark of a shortcut key: doubled, it shows.
  auto* page = new QGroupBox(QString::fromLatin1(e.group->caption).replace(QLatin1Char('&'), QLatin1String("&&")), pages_);
  auto* form = new QFormLayout(page);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  if (e.by_enable) add_shadow_keys(page, form);
  for (const style_row* r : e.rows) add_key(page, form, *r);
  for (const settings::style_text_row& t : settings::style_text_rows())
    if (t.group == e.group->group) add_stops(page, form);
  pages_->addWidget(page);
}

// The shadow's own values, which the main window holds: its colour, chosen
// there, and its offset, shown.
void style_dialog::add_shadow_keys(QWidget* page, QFormLayout* form) {
  shadow_colour_ = new QPushButton(page);
  shadow_colour_->setObjectName(QStringLiteral("shadow_color_button"));
  shadow_colour_->setIconSize(QSize(40, 14));
  connect(shadow_colour_, &QPushButton::clicked, this, [this] { emit shadow_colour_asked(); });
  form->addRow(QStringLiteral("Color:"), shadow_colour_);
  shadow_offset_ = new QLabel(page);
  shadow_offset_->setObjectName(QStringLiteral("shadow_offset_label"));
  form->addRow(QStringLiteral("Offset:"), shadow_offset_);
  auto* note = new QLabel(QStringLiteral("Blur 0 is the diffused shadow of the main window's Sharp/Diffuse bar."), page);
  note->setObjectName(QStringLiteral("shadow_blur_note"));
  note->setWordWrap(true);
  form->addRow(note);
}

// The widget of a key follows its kind: colour, style or technique, the
// light's direction, a switch of 0 and 1, or a number.
void style_dialog::add_key(QWidget* page, QFormLayout* form, const style_row& row) {
  key_widgets k;
  k.row = &row;
  const QString name = object_name(row);
  if (is_colour(row)) {
    k.colour = new QPushButton(page);
    k.colour->setObjectName(name + QStringLiteral("_button"));
    k.colour->setIconSize(QSize(40, 14));
    connect(k.colour, &QPushButton::clicked, this, [this, &row] {
      QColorDialog dlg(platform::to_qcolor(row.value(values_)), this);
      dlg.setOption(QColorDialog::DontUseNativeDialog);
      dlg.setWindowTitle(caption(row).chopped(1));
      if (dlg.exec() != QDialog::Accepted || !dlg.selectedColor().isValid()) return;
      set_key(row, platform::from_qcolor(dlg.selectedColor()));
    });
    form->addRow(caption(row), k.colour);
  } else if (row.kind == settings::style_kind::choice) {
    k.combo = new QComboBox(page);
    k.combo->setObjectName(name + QStringLiteral("_combo"));
    if (is_contour(row)) {
      k.combo->setIconSize(QSize(24, 24));
      for (std::size_t i = 0; i < row.choices.size(); ++i)
        k.combo->addItem(contour_icon(int(i)), QString::fromLatin1(row.choices[i]));
    } else {
      for (const char* s : row.choices) k.combo->addItem(QString::fromLatin1(s));
    }
    connect(k.combo, &QComboBox::currentIndexChanged, this, [this, &row](int i) {
      if (i >= 0) set_key(row, i);
    });
    form->addRow(caption(row), k.combo);
  } else if (row.kind == settings::style_kind::toggle) {
    k.check = new QCheckBox(QStringLiteral("On"), page);
    k.check->setObjectName(name + QStringLiteral("_check"));
    connect(k.check, &QCheckBox::toggled, this, [this, &row](bool on) { set_key(row, on ? 1 : 0); });
    form->addRow(caption(row), k.check);
  } else {
    auto* field = new QWidget(page);
    auto* line = new QHBoxLayout(field);
    line->setContentsMargins(0, 0, 0, 0);
    k.spin = new QSpinBox(field);
    k.spin->setObjectName(name + QStringLiteral("_spin"));
    k.spin->setRange(row.min, row.max);
    k.spin->setSuffix(unit_suffix(row.unit));
    if (row.kind == settings::style_kind::direction) {
      // A direction typed past a half turn comes round: 300 is -60.
      k.spin->setRange(-360, 360);
      k.spin->setWrapping(true);
      // The dial points where the light comes from.
      k.dial = new QDial(field);
      k.dial->setObjectName(name + QStringLiteral("_dial"));
      k.dial->setRange(0, 360);
      k.dial->setWrapping(true);
      k.dial->setNotchesVisible(true);
      k.dial->setNotchTarget(15);
      k.dial->setFixedSize(56, 56);
      k.dial->setToolTip(QStringLiteral("The direction the light comes from"));
      line->addWidget(k.dial);
      line->addStretch(1);
      connect(k.dial, &QDial::valueChanged, this, [this, &row](int v) { set_key(row, angle_of_dial(v)); });
    } else {
      k.slider = new QSlider(Qt::Horizontal, field);
      k.slider->setObjectName(name + QStringLiteral("_slider"));
      k.slider->setRange(row.min, row.max);
      k.slider->setMinimumWidth(160);
      line->addWidget(k.slider, 1);
      connect(k.slider, &QSlider::valueChanged, this, [this, &row](int v) { set_key(row, v); });
    }
    line->addWidget(k.spin);
    connect(k.spin, &QSpinBox::valueChanged, this, [this, &row](int v) { set_key(row, v); });
    form->addRow(caption(row), field);
  }
  keys_.push_back(k);
}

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
  if (row.kind == settings::style_kind::direction) v = wrapped_angle(v);
  v = is_colour(row) ? v : std::clamp(v, row.min, row.max);
  if (row.value(values_) == v) return;
  row.set(values_, v);
  changed();
}

// The stops on their bar, their text below it, and a line for what is
// wrong with a text typed (the values keep the last good one).
void style_dialog::add_stops(QWidget* page, QFormLayout* form) {
  stops_bar_ = new gradient_bar(page);
  stops_bar_->setObjectName(QStringLiteral("gradient_stops_bar"));
  connect(stops_bar_, &gradient_bar::stops_edited, this, [this](const QString& text) { set_stops(text); });
  form->addRow(QStringLiteral("Gradient Stops:"), stops_bar_);
  stops_edit_ = new QLineEdit(page);
  stops_edit_->setObjectName(QStringLiteral("gradient_stops_edit"));
  stops_edit_->setPlaceholderText(QStringLiteral("empty: Inside Gradient Colour 1 to Colour 2"));
  stops_edit_->setToolTip(QStringLiteral("Up to 8 stops, POSITION:COLOUR, e.g. 0:0x00D7FF,50:0xFFFFFF,100:0x0045FF"));
  connect(stops_edit_, &QLineEdit::editingFinished, this, [this] {
    const QString text = stops_edit_->text().trimmed();
    std::vector<render::style::gradient_stop> stops;
    const QString problem = render::style::parse_gradient_stops(text, stops);
    stops_problem_->setText(problem);
    stops_problem_->setVisible(!problem.isEmpty());
    if (problem.isEmpty()) set_stops(text);
  });
  form->addRow(QString(), stops_edit_);
  stops_problem_ = new QLabel(page);
  stops_problem_->setObjectName(QStringLiteral("gradient_stops_problem"));
  stops_problem_->setWordWrap(true);
  stops_problem_->setVisible(false);
  form->addRow(QString(), stops_problem_);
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
  if (stops.empty())
    stops = {{0.0, platform::resolve(values_.inside_gradient_color_1) & 0xFFFFFF},
             {1.0, platform::resolve(values_.inside_gradient_color_2) & 0xFFFFFF}};
  stops_bar_->set_stops(stops);
  if (!stops_edit_->hasFocus() || stops_problem_->isHidden()) stops_edit_->setText(values_.gradient_stops);
}

void style_dialog::changed() {
  show_values();
  emit style_changed(values_);
}

bool style_dialog::effect_on(const effect& e) const {
  return std::any_of(e.switch_rows.begin(), e.switch_rows.end(), [&](const style_row* r) { return r->value(values_) != 0; });
}

// Off keeps the switches' values and sets them to 0; on puts the kept ones
// back, or the fallback when none was kept.
void style_dialog::switch_effect(std::size_t index, bool on) {
  effect& e = effects_[index];
  if (e.switch_rows.empty() || on == effect_on(e)) return;
  if (!on) {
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
    if (!any) e.switch_rows.front()->set(values_, e.group->fallback);
  }
  list_->setCurrentRow(int(index));
  changed();
}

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
    if (e.switch_rows.empty() && !e.by_enable) continue;
    const bool on = e.by_enable ? shadow_.on : effect_on(e);
    list_->item(int(i))->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  show_stops();
  if (shadow_colour_) {
    shadow_colour_->setIcon(colour_icon(shadow_.colour));
    shadow_colour_->setToolTip(platform::to_qcolor(shadow_.colour).name());
    shadow_offset_->setText(QStringLiteral("X %1, Y %2 px, from the main window; Shadow Dx and Dy are added to them")
                                .arg(shadow_.x)
                                .arg(shadow_.y));
  }
  showing_ = false;
}

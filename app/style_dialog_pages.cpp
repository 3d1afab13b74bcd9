// The Style dialog's pages, made from the key table: a page a group, a
// widget a key as its kind asks, the shadow's own values and the gradient's
// stops.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDial>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

#include "app/gradient_bar.h"
#include "app/style_dialog.h"
#include "app/style_dialog_parts.h"
#include "platform/color.h"
#include "render/style/contour.h"

using settings::style_row;

namespace {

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

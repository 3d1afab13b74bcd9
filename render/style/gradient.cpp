/*
 * Turns the settings' gradient into a colour for each pixel. The constructor resolves style,
 * scale, stops and the box's projection once; at() then maps a pixel to t through parameter() and
 * looks t up through color_at(). A plain two-colour linear gradient skips both and mixes directly.
 * Nothing changes after construction.
 */
#include "render/style/gradient.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "platform/ini_file.h"

namespace render::style {

namespace {

// atan z for z in 0..1, by the series on 0..tan(pi/12) after the shift
// atan z = pi/6 + atan((z sqrt 3 - 1) / (z + sqrt 3)).
double atan_unit(double z) {
  constexpr double sqrt3 = 1.73205080756887729352744634151;
  constexpr double tan_pi_12 = 0.267949192431122706472553658494;
  double base = 0;
  // The shift maps z = 1 to about 0.268 and z just above tan(pi/12) to about -0.268, so the series
  // sees only small arguments and 14 terms reach double precision.
  if (z > tan_pi_12) base = pi / 6, z = (z * sqrt3 - 1) / (z + sqrt3);
  const double z2 = z * z;
  double term = z, sum = 0;
  for (int k = 0; k < 14; ++k) {
    sum += (k % 2 == 0 ? term : -term) / (2 * k + 1);
    term *= z2;
  }
  return base + sum;
}

// An integer in the settings file's form, or nothing.
bool read_integer(const QString& text, int& v) {
  // Unreadable text gives back the default, so two different defaults expose it: 0 and 1 disagree,
  // while a real number reads the same twice.
  const int a = platform::parse_ini_integer(text, 0), b = platform::parse_ini_integer(text, 1);
  if (a != b) return false;
  v = a;
  return true;
}

}  // namespace

double det_atan2_deg(double y, double x) {
  const double ax = std::fabs(x), ay = std::fabs(y);
  if (ax == 0 && ay == 0) return 0;
  // Dividing the smaller by the larger keeps the ratio in 0..1, as atan_unit needs. For (y, x) =
  // (-1, -1) this gives 45 degrees, then 135 for the negative x, then -135.
  double a = ay > ax ? pi / 2 - atan_unit(ax / ay) : atan_unit(ay / ax);
  if (x < 0) a = pi - a;
  if (y < 0) a = -a;
  return a * (180 / pi);
}

QString parse_gradient_stops(const QString& text, std::vector<gradient_stop>& out) {
  out.clear();
  if (text.trimmed().isEmpty()) return {};
  // Empty parts are kept, so a trailing comma makes a stop without a colon and fails the whole
  // text.
  const QStringList parts = text.split(u',');
  if (parts.size() > max_gradient_stops)
    return QStringLiteral("%1 stops; a gradient takes at most %2").arg(parts.size()).arg(max_gradient_stops);
  std::vector<gradient_stop> stops;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    const QString part = parts[i].trimmed();
    const QString which = QStringLiteral("stop %1 ('%2')").arg(i + 1).arg(part);
    const qsizetype colon = part.indexOf(u':');
    if (colon < 0) return which + QStringLiteral(": write it as POSITION:COLOUR, e.g. 50:0x00D7FF");
    int pos = 0, color = 0;
    if (!read_integer(part.left(colon).trimmed(), pos) || pos < 0 || pos > 100)
      return which + QStringLiteral(": the position must be a whole number from 0 to 100");
    if (!read_integer(part.mid(colon + 1).trimmed(), color))
      return which + QStringLiteral(": the colour must be a number such as 0x00BBGGRR or 255");
    stops.push_back({pos / 100.0, bgr_color(color)});
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const gradient_stop& a, const gradient_stop& b) { return a.pos < b.pos; });
  // Handed over only once every part has parsed; an early return leaves out empty.
  out = std::move(stops);
  return {};
}

gradient::gradient(const settings::style_params& p, double x0, double y0, double x1, double y1)
    : c1_(plain_color(p.inside_gradient_color_1)), c2_(plain_color(p.inside_gradient_color_2)) {
  style_ = p.gradient_style >= 0 && p.gradient_style <= 4 ? gradient_style(p.gradient_style) : gradient_style::linear;
  reverse_ = p.gradient_reverse != 0;
  scale_ = std::clamp(p.gradient_scale, 10, 150) / 100.0;
  if (!parse_gradient_stops(p.gradient_stops, stops_).isEmpty()) stops_.clear();
  for (gradient_stop& s : stops_) s.color = plain_color(s.color);
  plain_ = style_ == gradient_style::linear && stops_.empty() && !reverse_ && p.gradient_scale == 100;
  angle_ = p.inside_gradient_angle;
  ux_ = det_cos_deg(p.inside_gradient_angle);
  uy_ = -det_sin_deg(p.inside_gradient_angle);  // y down
  const double xs[2] = {x0, x1}, ys[2] = {y0, y1};
  double hi = -1e300, lo = 1e300;
  for (double x : xs)
    for (double y : ys) {
      const double d = x * ux_ + y * uy_;
      hi = std::max(hi, d), lo = std::min(lo, d);
    }
  // At angle 90 the projection is -y, so a box with y from 0 to 100 has top_ 0 and range_ 100, and
  // y = 25 gives t = 0.25.
  top_ = hi;
  // A box with no extent along the direction would otherwise divide by zero in parameter().
  range_ = hi - lo > 0 ? hi - lo : 1.0;
  cx_ = (x0 + x1) / 2, cy_ = (y0 + y1) / 2;
  const double w = x1 - x0, h = y1 - y0;
  radius_ = std::sqrt(w * w + h * h) / 2 * scale_;
  if (!(radius_ > 0)) radius_ = 1;
}

double gradient::parameter(double x, double y) const {
  const double dx = x - cx_, dy = y - cy_;
  double t = 0;
  switch (style_) {
    case gradient_style::linear:
      t = (top_ - (x * ux_ + y * uy_)) / range_;
      // Scales about the middle: at 0.5, t = 0.25 becomes 0. Skipped at 1, where subtracting and
      // adding the half could still round t.
      if (scale_ != 1) t = 0.5 + (t - 0.5) / scale_;
      break;
    case gradient_style::radial: t = std::sqrt(dx * dx + dy * dy) / radius_; break;
    case gradient_style::angle: {
      const double a = (det_atan2_deg(-dy, dx) - angle_) / 360;
      // Subtracting the floor wraps negatives too: angle 90 and a pixel right of the centre give
      // -0.25, hence 0.75.
      t = a - std::floor(a);
      break;
    }
    case gradient_style::reflected: t = std::fabs(dx * ux_ + dy * uy_) / (scale_ * range_ / 2); break;
    case gradient_style::diamond:
      t = (std::fabs(dx * ux_ + dy * uy_) + std::fabs(-dx * uy_ + dy * ux_)) / radius_;
      break;
  }
  t = std::clamp(t, 0.0, 1.0);
  return reverse_ ? 1 - t : t;
}

rgba gradient::color_at(double t) const {
  if (stops_.empty()) return mix(c1_, c2_, t);
  if (t <= stops_.front().pos) return rgba::opaque(stops_.front().color);
  for (std::size_t i = 1; i < stops_.size(); ++i) {
    const gradient_stop &a = stops_[i - 1], &b = stops_[i];
    // The earlier tests failed, so a.pos <= t < b.pos and the divisor is above zero even where
    // stops share a position. Such a pair makes a hard edge.
    if (t < b.pos) return mix(a.color, b.color, (t - a.pos) / (b.pos - a.pos));
  }
  return rgba::opaque(stops_.back().color);
}

rgba gradient::at(double x, double y) const {
  if (plain_) return mix(c1_, c2_, std::clamp((top_ - (x * ux_ + y * uy_)) / range_, 0.0, 1.0));
  return color_at(parameter(x, y));
}

}  // namespace render::style

#include "render/style/bevel.h"

#include <algorithm>
#include <cmath>

#include "render/style/contour.h"

namespace render::style {

using settings::bevel_style;

namespace {

constexpr double table_step = 1.0 / 32;

// The rise over one slope at v in 0..1.
double profile(settings::bevel_technique technique, double v) {
  if (v < 0 || v > 1) return 0.0;
  switch (technique) {
    case settings::bevel_technique::chisel_hard: return 1.0;
    case settings::bevel_technique::chisel_soft: {
      const double t = 2 * v - 1;
      return 1.5 * (1 - t * t);
    }
    default: return (pi / 2) * det_cos_quadrant(pi / 2 * v);
  }
}

}  // namespace

bevel::bevel(const settings::style_params& p)
    : on_(int(p.bevel_style) >= 1 && int(p.bevel_style) <= 4),
      style_(p.bevel_style),
      technique_(p.bevel_technique),
      size_(std::max(p.bevel_size, 1)),
      depth_(p.bevel_depth / 100.0),
      inv_size_(1 / size_) {
  if (!on_) return;
  switch (style_) {
    case bevel_style::inner: low_ = 0, high_ = size_, ridges_ = {0, size_}; break;
    case bevel_style::outer: low_ = -size_, high_ = 0, ridges_ = {-size_, 0}; break;
    default: low_ = -size_ / 2, high_ = size_ / 2, ridges_ = {low_, 0, high_}; break;
  }
  const double ce = det_cos_deg(p.light_altitude), se = det_sin_deg(p.light_altitude);
  lx_ = det_cos_deg(p.light_angle) * ce;
  ly_ = det_sin_deg(p.light_angle) * ce;
  lz_ = se;
  highlight_ = rgba::opaque(plain_color(p.highlight_color));
  shade_ = rgba::opaque(plain_color(p.shade_color));
  highlight_unit_ = {highlight_.r / 255, highlight_.g / 255, highlight_.b / 255, 1};
  shade_unit_ = {shade_.r / 255, shade_.g / 255, shade_.b / 255, 1};
  highlight_opacity_ = p.highlight_opacity / 100.0;
  shade_opacity_ = p.shade_opacity / 100.0;
  highlight_blend_ = blend_of(p.highlight_blend), shade_blend_ = blend_of(p.shade_blend);
  const contour_kind shape = contour_of(p.bevel_contour);

  if (p.bevel_soften > 0) {
    // The slope blurred along delta: a sum over the raw slope every step,
    // weighted by a Gaussian of sigma = Soften / 2, cut at 3 sigma.
    const double sigma = p.bevel_soften / 2.0;
    const int radius = int(std::ceil(3 * sigma / table_step));
    std::vector<double> w(std::size_t(2 * radius + 1));
    double total = 0;
    for (int k = -radius; k <= radius; ++k) {
      const double x = k * table_step;
      w[std::size_t(k + radius)] = det_exp(-(x * x) / (2 * sigma * sigma));
      total += w[std::size_t(k + radius)];
    }
    low_ -= 3 * sigma;
    high_ += 3 * sigma;
    ridges_.clear();
    const int n = int(std::ceil((high_ - low_) / table_step)) + 1;
    table_.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      const double d = low_ + i * table_step;
      double s = 0;
      for (int k = -radius; k <= radius; ++k) s += w[std::size_t(k + radius)] * raw_slope(d - k * table_step);
      table_[std::size_t(i)] = s / total;
    }
  }
  // The slope and the normal's length every 1/256 pixel, where the slope is
  // continuous (everywhere but a pillow's unsoftened middle).
  if (!(style_ == bevel_style::pillow_emboss && p.bevel_soften == 0) || shape != contour_kind::linear) {
    const std::size_t n = std::size_t(std::ceil((high_ - low_) * fine_steps)) + 2;
    fine_.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
      const double g = slope(std::min(low_ + double(i) / fine_steps, high_));
      fine_[2 * i] = g, fine_[2 * i + 1] = 1 / std::sqrt(g * g + 1.0);
    }
    if (shape != contour_kind::linear) reshape(shape);
  }
}

// The height h over the slopes (the slope's running integral, by the
// trapezoid rule on the fine table) mapped through the contour: with u the
// height's place between its least and greatest, h' = lo + (hi - lo) f(u),
// whose slope is f'(u) times the slope (f' by central differences).
void bevel::reshape(contour_kind k) {
  const std::size_t n = fine_.size() / 2;
  std::vector<double> h(n, 0.0);
  for (std::size_t i = 1; i < n; ++i) h[i] = h[i - 1] + (fine_[2 * i - 2] + fine_[2 * i]) / 2 / fine_steps;
  const auto [lo_it, hi_it] = std::minmax_element(h.begin(), h.end());
  const double lo = *lo_it, range = *hi_it - *lo_it;
  if (!(range > 0)) return;
  constexpr double e = 1.0 / 1024;
  for (std::size_t i = 0; i < n; ++i) {
    const double u = (h[i] - lo) / range, a = std::max(u - e, 0.0), b = std::min(u + e, 1.0);
    const double g = fine_[2 * i] * (contour(k, b) - contour(k, a)) / (b - a);
    fine_[2 * i] = g, fine_[2 * i + 1] = 1 / std::sqrt(g * g + 1.0);
  }
}

double bevel::raw_slope(double delta) const {
  switch (style_) {
    case bevel_style::inner: return depth_ * profile(technique_, delta * inv_size_);
    case bevel_style::outer: return depth_ * profile(technique_, (delta + size_) * inv_size_);
    case bevel_style::emboss: return depth_ * profile(technique_, (delta + size_ / 2) * inv_size_);
    case bevel_style::pillow_emboss: {
      const double w = size_ / 2;
      if (delta >= 0) return depth_ * profile(technique_, delta / w);
      return -depth_ * profile(technique_, -delta / w);
    }
    default: return 0.0;
  }
}

double bevel::slope(double delta) const {
  if (!on_ || delta < low_ || delta > high_) return 0.0;
  if (table_.empty()) return raw_slope(delta);
  const double f = (delta - low_) / table_step;
  // At high_ the position can land on the last entry; stepping back one keeps i + 1 in the table,
  // with t = 1.
  const std::size_t i = std::min(std::size_t(f), table_.size() - 2);
  const double t = f - double(i);
  return table_[i] * (1 - t) + table_[i + 1] * t;
}

rgba bevel::light(const rgba& c, double delta, double nx, double ny) const {
  // grad h in y-up coordinates is (g nx, -g ny); N = (-g nx, g ny, 1) / |.|,
  // |.| = sqrt(g^2 + 1) for the unit gradient (nx, ny).
  double g, inv_length;
  if (!fine_.empty()) {
    if (nx == 0 && ny == 0) return c;  // no gradient: lit as the flat parts are
    const double f = (std::clamp(delta, low_, high_) - low_) * fine_steps;
    const std::size_t i = std::min(std::size_t(f), fine_.size() / 2 - 2);
    const double t = f - double(i);
    g = fine_[2 * i] * (1 - t) + fine_[2 * i + 2] * t;
    inv_length = fine_[2 * i + 1] * (1 - t) + fine_[2 * i + 3] * t;
  } else {
    g = slope(delta);
    inv_length = 1 / std::sqrt(g * g * (nx * nx + ny * ny) + 1.0);
  }
  if (g == 0.0) return c;
  const double dot = (-g * nx) * lx_ + (g * ny) * ly_ + lz_;
  const double s = std::max(dot * inv_length, 0.0);
  double shade;
  if (s >= lz_)
    shade = lz_ < 1.0 ? 0.5 + 0.5 * (s - lz_) / (1.0 - lz_) : 0.5;
  else
    shade = 0.5 * s / lz_;
  rgba out = c;
  if (shade > 0.5 && highlight_blend_ != blend_mode::screen) {
    out = blend_atop(highlight_blend_, highlight_, 2 * (shade - 0.5) * highlight_opacity_, c);
  } else if (shade < 0.5 && shade_blend_ != blend_mode::multiply) {
    out = blend_atop(shade_blend_, shade_, 2 * (0.5 - shade) * shade_opacity_, c);
  } else if (shade > 0.5) {
    // screen(c, H) = c + H - c H / 255, premultiplied: c + a H - c H / 255.
    const double k = 2 * (shade - 0.5) * highlight_opacity_;
    out.r = c.r + k * (c.a * highlight_.r - c.r * highlight_unit_.r);
    out.g = c.g + k * (c.a * highlight_.g - c.g * highlight_unit_.g);
    out.b = c.b + k * (c.a * highlight_.b - c.b * highlight_unit_.b);
  } else if (shade < 0.5) {
    // multiply(c, S) = c S / 255.
    const double k = 2 * (0.5 - shade) * shade_opacity_;
    out.r = c.r * (1 - k + k * shade_unit_.r);
    out.g = c.g * (1 - k + k * shade_unit_.g);
    out.b = c.b * (1 - k + k * shade_unit_.b);
  }
  // What the layers leave bare (the background beyond the letters and their
  // strokes) takes the light as a layer of its own: the highlight or shade
  // colour at its opacity there, as any blend mode gives over nothing. So an
  // outer bevel, an emboss's outer half and a pillow's groove light the
  // background, with a stroke or without.
  const double bare = 1.0 - c.a;
  if (bare > 1e-9 && shade != 0.5) {
    const bool high = shade > 0.5;
    const double k = high ? 2 * (shade - 0.5) * highlight_opacity_ : 2 * (0.5 - shade) * shade_opacity_;
    out += (high ? highlight_ : shade_) * (k * bare);
  }
  return out;
}

}  // namespace render::style

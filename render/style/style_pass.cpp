#include "render/style/style_pass.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/style/bevel.h"
#include "render/style/glow.h"
#include "render/style/rows.h"
#include "render/style/shadow.h"
#include "render/style/strokes.h"

namespace render::style {

namespace {

// The values of one pixel that do not depend on delta.
struct pixel_context {
  rgba shadow;           // the shadow layer, premultiplied
  rgba inside, outside;  // opaque fill colours at the pixel
  double nx = 0, ny = 0;
};

// The layers as a function of delta, and their integration over a pixel.
class layers {
 public:
  explicit layers(const style_inputs& in);

  // Smallest |delta| the field must hold exactly.
  double reach() const { return reach_; }
  const strokes& stroke_bands() const { return strokes_; }

  // The layered result at one point.
  rgba at(double delta, const pixel_context& c) const;
  // The pixel's value, delta0 at its centre.
  rgba pixel(double delta0, const pixel_context& c) const;
  // The share of the pixel that strokes or letters cover.
  double covered(double delta0, double nx, double ny) const;
  // Whether the pixel's value depends on the gradient of delta at delta0:
  // a boundary or a smooth fall-off within its reach (r <= 1/sqrt 2), or the
  // bevel's light.
  bool needs_gradient(double delta0) const {
    constexpr double r = 0.70711;
    if (bevel_.on() && delta0 >= bevel_.low() - r && delta0 <= bevel_.high() + r) return true;
    if (!smooth_) return false;
    const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), delta0 - r);
    return (it != breaks_.end() && *it < delta0 + r) || smooth_within(delta0 - r, delta0 + r);
  }
  double stroke_edge() const { return -strokes_.total(); }
  // Whether a pixel with delta0 at its centre is the layers at delta0 alone
  // (needs_gradient false: no boundary, fall-off or light within its
  // reach), from a table by sixteenths of a pixel that holds for every
  // delta of its step.
  bool flat(double delta0) const {
    const double f = (delta0 - flat_from_) * 16;
    if (!(f >= 0 && f < double(flat_.size()))) return !needs_gradient(delta0);
    return flat_[std::size_t(f)] != 0;
  }

 private:
  bool smooth_within(double lo, double hi) const {
    for (const auto& z : smooth_zones_)
      if (z.first < hi && z.second > lo) return true;
    return false;
  }
  // Whether the fill's linear blend overlaps lo..hi.
  bool blend_within(double lo, double hi) const { return blend_lo_ < hi && blend_hi_ > lo; }

  bool smooth_;
  strokes strokes_;
  glow outer_, inner_;
  bevel bevel_;
  double o_, t_, cap_;
  double blend_lo_ = 0, blend_hi_ = 0;  // where the fill blends linearly (empty when it does not)
  rgba outer_color_, inner_color_, stroke_colors_[4];  // opaque
  double reach_ = 1;
  std::vector<double> breaks_;                         // sorted: where a layer changes abruptly
  std::vector<std::pair<double, double>> smooth_zones_;  // where one changes smoothly but not linearly
  double flat_from_ = 0;
  std::vector<std::uint8_t> flat_;  // per sixteenth of a pixel from flat_from_
  void tabulate_flat();
};

void layers::tabulate_flat() {
  constexpr double r = 0.70711, step = 1.0 / 16;
  flat_from_ = -(reach_ + 2);
  flat_.assign(std::size_t(std::ceil(2 * (reach_ + 2) * 16)), 0);
  for (std::size_t i = 0; i < flat_.size(); ++i) {
    const double a = flat_from_ + double(i) * step, b = a + step;
    bool f = !(bevel_.on() && a <= bevel_.high() + r && b >= bevel_.low() - r);
    if (f && smooth_) {
      const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), a - r);
      f = !(it != breaks_.end() && *it < b + r) && !smooth_within(a - r, b + r);
    }
    flat_[i] = f ? 1 : 0;
  }
}

layers::layers(const style_inputs& in)
    : smooth_(in.style.smooth != 0),
      strokes_(in.style),
      outer_(glow::outer(in.style)),
      inner_(glow::inner(in.style)),
      bevel_(in.style),
      o_(std::max(in.outside_width, 0)),
      t_(std::max(in.transition_width, 0)),
      cap_(std::max(in.max_edge_width, 1)) {
  const double w = strokes_.total();
  outer_color_ = rgba::opaque(outer_.color), inner_color_ = rgba::opaque(inner_.color);
  for (int i = 0; i < 4; ++i) stroke_colors_[i] = rgba::opaque(strokes_.color[i]);
  breaks_.push_back(0);
  for (int i = 1; i <= strokes_.count; ++i) breaks_.push_back(-strokes_.edge[i]);
  if (o_ > 0) breaks_.push_back(std::min(o_, cap_));
  if (t_ > 0) breaks_.push_back(std::min(o_ + t_, cap_));
  if (t_ > 0) blend_lo_ = std::min(o_, cap_), blend_hi_ = std::min(o_ + t_, cap_);
  double inside = std::max(o_ + t_, double(in.diffusion_width) + 1), outside = w;
  if (outer_.on) {
    breaks_.push_back(-w - outer_.spread);
    breaks_.push_back(-w - outer_.size);
    smooth_zones_.push_back({-w - outer_.size, -w - outer_.spread});
    outside = w + outer_.size;
  }
  if (inner_.on) {
    breaks_.push_back(inner_.spread);
    breaks_.push_back(inner_.size);
    smooth_zones_.push_back({inner_.spread, inner_.size});
    inside = std::max(inside, inner_.size);
  }
  if (bevel_.on()) {
    for (double r : bevel_.ridges()) breaks_.push_back(r);
    smooth_zones_.push_back({bevel_.low(), bevel_.high()});
    inside = std::max(inside, bevel_.high());
    outside = std::max(outside, -bevel_.low());
  }
  std::sort(breaks_.begin(), breaks_.end());
  breaks_.erase(std::unique(breaks_.begin(), breaks_.end()), breaks_.end());
  reach_ = std::max(inside, outside) + 2;
  tabulate_flat();
}

rgba layers::at(double delta, const pixel_context& c) const {
  rgba v = c.shadow;
  const double w = strokes_.total();
  if (delta < -w) {
    if (outer_.on) v = (outer_color_ * outer_.alpha(-w - delta)).over(v);
  } else if (delta < 0) {
    v = stroke_colors_[strokes_.index_at(delta)];
  } else {
    // The fill reads delta capped at the deepest edge width, as the classic
    // depth is.
    const double d = std::min(delta, cap_);
    if (d < o_)
      v = c.outside;
    else if (d < o_ + t_) {
      const double k = (d - o_) / t_;
      v = c.outside * (1 - k);
      v += c.inside * k;
    } else
      v = c.inside;
    if (inner_.on) v = (inner_color_ * inner_.alpha(delta)).over(v);
  }
  // Off its slopes the bevel lights nothing.
  if (bevel_.on() && delta >= bevel_.low() && delta <= bevel_.high()) v = bevel_.light(v, delta, c.nx, c.ny);
  return v;
}

rgba layers::pixel(double delta0, const pixel_context& c) const {
  if (!smooth_) return at(delta0, c);
  const double r = (std::fabs(c.nx) + std::fabs(c.ny)) / 2;  // the spread's half width
  if (r <= 0) return at(delta0, c);
  const double lo = delta0 - r, hi = delta0 + r;
  const auto first = std::upper_bound(breaks_.begin(), breaks_.end(), lo);
  const auto last = std::lower_bound(first, breaks_.end(), hi);
  const bool curved = smooth_within(lo, hi);
  if (first == last && !curved) return at(delta0, c);  // linear in delta: the centre is the mean
  if (first == last) {
    // Three points at 0 and +-h matching the moments up to the fifth: for
    // the unit gradient (nx, ny), E[t^2] = 1/12 and E[t^4] = 1/80 +
    // nx^2 ny^2 / 60 (pixel_spread), so h^2 = 0.15 + 0.2 nx^2 ny^2 and each
    // side weighs 1 / (24 h^2).
    const double u = c.nx * c.nx * (c.ny * c.ny);
    const double h2 = 0.15 + 0.2 * u, h = std::sqrt(h2);
    const double side = 1 / (24 * h2);
    const double w = strokes_.total();
    if (hi < -w && outer_.on && !(bevel_.on() && bevel_.low() <= hi)) {
      // All in the outer glow over the shadow, linear in the glow's
      // opacity: the glow at the points' mean opacity.
      const double alpha = outer_.alpha(-w - delta0) * (1 - 2 * side) +
                           (outer_.alpha(-w - delta0 + h) + outer_.alpha(-w - delta0 - h)) * side;
      return (outer_color_ * alpha).over(c.shadow);
    }
    rgba v = at(delta0, c) * (1 - 2 * side);
    v += at(delta0 - h, c) * side;
    v += at(delta0 + h, c) * side;
    return v;
  }
  const pixel_spread spread(c.nx, c.ny);
  // The bands between the boundaries crossed: each where every layer is
  // constant in it by its share alone, otherwise at its mean, or at two
  // points matching its variance where a layer changes smoothly in it.
  rgba v;
  double a = -r;
  for (auto it = first;; ++it) {
    const double b = it == last ? r : *it - delta0;
    const bool band_curved = curved && smooth_within(delta0 + a, delta0 + b);
    if (!band_curved && !blend_within(delta0 + a, delta0 + b)) {
      const double share = spread.share(a, b);
      if (share > 0) v += at(delta0 + (a + b) / 2, c) * share;
    } else {
      double m[3];
      spread.moments(a, b, m);
      if (m[0] > 0) {
        const double mean = m[1] / m[0];
        const double sd = std::sqrt(std::max(m[2] / m[0] - mean * mean, 0.0));
        if (band_curved && sd > 0 && mean - sd >= a && mean + sd <= b) {
          v += at(delta0 + mean - sd, c) * (m[0] / 2);
          v += at(delta0 + mean + sd, c) * (m[0] / 2);
        } else {
          v += at(delta0 + mean, c) * m[0];
        }
      }
    }
    if (it == last) break;
    a = b;
  }
  return v;
}

double layers::covered(double delta0, double nx, double ny) const {
  const double edge = -strokes_.total();
  if (!smooth_) return delta0 >= edge ? 1.0 : 0.0;
  const pixel_spread spread(nx, ny);
  const double r = spread.half_width();
  if (delta0 - r >= edge) return 1.0;
  if (delta0 + r < edge) return 0.0;
  return spread.share(edge - delta0, r);
}

// The letters' box in output pixels, from the raster's inside pixels; the
// whole output when there are none.
bool letters_box(const coverage_raster& c, double& x0, double& y0, double& x1, double& y1, progress& p) {
  int lx = c.width, ly = c.height, hx = -1, hy = -1;
  for (int y = 0; y < c.height; ++y) {
    if (!p.serve()) return false;
    const std::uint8_t* row = c.pixels.data() + std::size_t(y) * std::size_t(c.width);
    for (int x = 0; x < c.width; ++x)
      if (row[x] > 127) lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = y;
  }
  if (hx < 0) lx = 0, ly = 0, hx = c.width - 1, hy = c.height - 1;
  const double k = c.scale;
  x0 = lx / k, y0 = ly / k, x1 = (hx + 1) / k, y1 = (hy + 1) / k;
  return true;
}

// The same from polygons: their points' extent, within the output.
void letters_box(const letter_outline& o, double& x0, double& y0, double& x1, double& y1) {
  double lx = o.width, ly = o.height, hx = 0, hy = 0;
  for (const auto& contour : o.contours)
    for (const outline_point& q : contour)
      lx = std::min(lx, q.x), ly = std::min(ly, q.y), hx = std::max(hx, q.x), hy = std::max(hy, q.y);
  lx = std::max(lx, 0.0), ly = std::max(ly, 0.0), hx = std::min(hx, double(o.width)), hy = std::min(hy, double(o.height));
  if (!(lx < hx && ly < hy)) lx = 0, ly = 0, hx = o.width, hy = o.height;
  x0 = lx, y0 = ly, x1 = hx, y1 = hy;
}

}  // namespace

style_result style_pass(const style_inputs& in, progress& p, style_output& out) {
  style_result result;
  const bool want_argb = out.want_argb, want_rgb = out.want_rgb;
  auto rows_done = std::move(out.rows_done);
  out = style_output{};
  out.want_argb = want_argb, out.want_rgb = want_rgb;
  out.rows_done = std::move(rows_done);
  int w = 0, h = 0;
  if (in.outline) {
    w = in.outline->width, h = in.outline->height;
    if (w <= 0 || h <= 0) return result;
  } else {
    if (!in.coverage) return result;
    const coverage_raster& cov = *in.coverage;
    if (cov.width <= 0 || cov.height <= 0 || cov.scale < 1 || cov.scale > 16 ||
        cov.pixels.size() != std::size_t(cov.width) * std::size_t(cov.height))
      return result;
    w = cov.output_width(), h = cov.output_height();
  }
  const bgr_color background = plain_color(in.background_color);
  const std::size_t n = std::size_t(w) * std::size_t(h);
  out.width = w, out.height = h;

  const layers lay(in);
  signed_distance field;
  const bool built = in.outline ? field.build(*in.outline, lay.reach(), p, in.threads)
                                : field.build(*in.coverage, lay.reach(), p, in.threads);
  // The pictures once the field's scratch is gone, so that the peaks do not add.
  if (want_argb) out.argb.assign(n, 0u);
  if (want_rgb) out.rgb.assign(n, platform::to_raw(background));
  if (!built) return {field.too_detailed() ? style_status::too_detailed : style_status::stopped, {}};

  const settings::style_params& sp = in.style;
  shadow_map shadow;
  const bool shadowing = in.shadowing;
  if (shadowing) {
    // Each pixel casts its covered share, at the ramp's opacity unblurred.
    std::vector<std::uint16_t> cast(n);
    const double b = std::max(in.diffusion_width, 0), lift = lay.stroke_bands().total();
    const auto cast_row = [&](int y) {
      for (int x = 0; x < w; ++x) {
        const double d = field.delta(x, y);
        double a;
        if (sp.smooth && std::fabs(d - lay.stroke_edge()) < 0.70711) {
          const field_sample f = field.at(x, y);
          a = lay.covered(f.delta, f.nx, f.ny);
        } else {
          a = d >= lay.stroke_edge() ? 1.0 : 0.0;
        }
        if (sp.shadow_blur <= 0 && b > 0) a *= std::clamp((d + lift - 0.5) / b, 0.0, 1.0);
        cast[std::size_t(y) * std::size_t(w) + std::size_t(x)] = static_cast<std::uint16_t>(a * 65535 + 0.5);
      }
    };
    if (!for_each_row(h, in.threads, p, cast_row)) return {style_status::stopped, {}};
    if (!shadow.build(std::move(cast), w, h, sp.shadow_blur, sp.shadow_opacity, shadow_offset_x(sp, in.shadow_x),
                      shadow_offset_y(sp, in.shadow_y), p))
      return {style_status::stopped, {}};
  }

  double gx0 = 0, gy0 = 0, gx1 = w, gy1 = h;
  if (sp.inside_gradient) {
    if (in.outline)
      letters_box(*in.outline, gx0, gy0, gx1, gy1);
    else if (!letters_box(*in.coverage, gx0, gy0, gx1, gy1, p))
      return {style_status::stopped, {}};
  }
  const gradient inside_gradient(sp, gx0, gy0, gx1, gy1);
  const bgr_color shadow_color = plain_color(in.shadow_color);
  const double bg_r = platform::red_of(background), bg_g = platform::green_of(background),
               bg_b = platform::blue_of(background);
  // Each row's first and last pixel with any opacity (x0 > x1: none).
  std::vector<int> row_x0(std::size_t(h), w), row_x1(std::size_t(h), -1);
  const auto draw_row = [&](int y) {
    std::uint32_t* argb = want_argb ? out.argb.data() + std::size_t(y) * std::size_t(w) : nullptr;
    std::uint32_t* rgb = want_rgb ? out.rgb.data() + std::size_t(y) * std::size_t(w) : nullptr;
    fill_row inside(in.inside, y, in.anchor_x, in.anchor_y), outside(in.outside, y, in.anchor_x, in.anchor_y);
    int x0 = w, x1 = -1;
    pixel_context c;
    // The last flat pixel's inputs and picture: far from the outline, where
    // delta is capped at the reach, a row repeats a few values.
    struct {
      double d0 = std::numeric_limits<double>::quiet_NaN(), shade = 0;
      rgba inside, outside;
      std::uint32_t rgb = 0, argb = 0;
    } last;
    const auto same = [](const rgba& p, const rgba& q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; };
    for (int x = 0; x < w; ++x) {
      const double d0 = field.delta(x, y);
      const double shade = shadowing ? shadow.at(x, y) : 0.0;
      // The fills are read only at delta >= 0, and the pixel is sampled
      // within 1/sqrt 2 of its centre's delta.
      if (d0 > -1) {
        c.inside = sp.inside_gradient ? inside_gradient.at(x + 0.5, y + 0.5) : rgba::opaque(inside.at(x));
        c.outside = rgba::opaque(outside.at(x));
      } else {
        c.inside = c.outside = rgba{};
      }
      const bool flat = lay.flat(d0);
      std::uint32_t pixel_rgb, pixel_argb;
      if (flat && d0 == last.d0 && shade == last.shade && same(c.inside, last.inside) && same(c.outside, last.outside)) {
        pixel_rgb = last.rgb, pixel_argb = last.argb;
      } else {
        if (flat) {
          c.nx = c.ny = 0;
        } else {
          const field_sample f = field.at(x, y);
          c.nx = f.nx, c.ny = f.ny;
        }
        c.shadow = shadowing ? rgba::of(shadow_color, shade) : rgba{};
        const rgba v = lay.pixel(d0, c);
        const double a = std::clamp(v.a, 0.0, 1.0);
        const std::uint32_t alpha = to_byte(a * 255);
        pixel_rgb = 0xFF000000u | to_byte(v.r + (1 - a) * bg_r) << 16 | to_byte(v.g + (1 - a) * bg_g) << 8 |
                    to_byte(v.b + (1 - a) * bg_b);
        pixel_argb = alpha == 0 ? 0u : alpha << 24 | to_byte(v.r / a) << 16 | to_byte(v.g / a) << 8 | to_byte(v.b / a);
        if (flat) last = {d0, shade, c.inside, c.outside, pixel_rgb, pixel_argb};
      }
      if (rgb) rgb[x] = pixel_rgb;
      if (pixel_argb >> 24 == 0) continue;
      if (argb) argb[x] = pixel_argb;
      x0 = std::min(x0, x), x1 = x;
    }
    row_x0[std::size_t(y)] = x0, row_x1[std::size_t(y)] = x1;
  };
  const auto tell_rows = [&out](int end) {
    if (out.rows_done) out.rows_done(end);
  };
  if (!for_each_row(h, in.threads, p, draw_row, tell_rows)) result.status = style_status::stopped;
  int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  for (int y = 0; y < h; ++y)
    if (row_x1[std::size_t(y)] >= 0)
      bx0 = std::min(bx0, row_x0[std::size_t(y)]), bx1 = std::max(bx1, row_x1[std::size_t(y)]),
      by0 = std::min(by0, y), by1 = y;
  if (bx1 >= 0) result.bounds = QRect(QPoint(bx0, by0), QPoint(bx1, by1));
  return result;
}

style_margins margins_needed(const settings::style_params& p, bool shadowing, int shadow_x, int shadow_y) {
  const int grow = int(std::ceil(outer_glow_reach(p))) + 1;
  style_margins m{grow, grow, grow, grow};
  if (shadowing) {
    const int s = int(std::ceil(strokes_reach(p))) + shadow_blur_radius(p) + 1;
    const int dx = shadow_offset_x(p, shadow_x), dy = shadow_offset_y(p, shadow_y);
    m.left = std::max(m.left, s - dx);
    m.right = std::max(m.right, s + dx);
    m.top = std::max(m.top, s - dy);
    m.bottom = std::max(m.bottom, s + dy);
  }
  return m;
}

}  // namespace render::style

#include "render/style/style_pass.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <vector>


#include "platform/large_pages.h"
#include "render/style/blend.h"
#include "render/style/effect_stack.h"
#include "render/style/inner_layers.h"
#include "render/style/kernels.h"
#include "render/style/layers.h"
#include "render/style/pixel_kernels.h"
#include "render/style/row_scan.h"
#include "render/style/rows.h"
#include "render/style/shadow.h"
#include "render/style/soft_glow.h"
#include "render/style/strokes.h"

namespace render::style {

namespace {

// The most pixels of a row that a scan lists, or that the rows' painter
// takes, at once: their lists fit on the stack.
constexpr int row_piece = 256;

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

// Each pixel casts its covered share (strokes included), at the classic
// ramp's opacity where the shadow is not blurred; the map then blurs and
// offsets it.
bool cast_shadow(const style_inputs& in, const layers& lay, const signed_distance& field, progress& p,
                 shadow_map& shadow) {
  const settings::style_params& sp = in.style;
  const int w = field.width(), h = field.height();
  level_plane cast;  // every level written by the rows below
  platform::reserve_large(cast, std::size_t(w) * std::size_t(h));
  cast.resize(std::size_t(w) * std::size_t(h));
  const double b = std::max(in.diffusion_width, 0), lift = lay.stroke_bands().total();
  const double edge = lay.stroke_edge();
  const bool ramp = sp.shadow_blur <= 0 && b > 0;
  const auto ramp_of = [&](double d) { return std::clamp((d + lift - 0.5) / b, 0.0, 1.0); };
  const auto cast_row = [&](int y) {
    std::uint16_t* row = cast.data() + std::size_t(y) * std::size_t(w);
    const float* deltas = field.deltas(y);
    // Covered or not (at the ramp's opacity), then the pixels the edge
    // crosses, which smooth edges share.
    int xs[row_piece];
    double d0[row_piece], nx[row_piece], ny[row_piece], covered[row_piece];
    for (int from = 0; from < w; from += row_piece) {
      const int n = std::min(row_piece, w - from);
      const int count = cover_scan(deltas + from, n, edge, sp.smooth ? pixel_reach : 0.0, row + from, xs);
      if (ramp)
        for (int x = from; x < from + n; ++x)
          if (row[x] != 0) row[x] = static_cast<std::uint16_t>(ramp_of(deltas[x]) * 65535 + 0.5);
      for (int i = 0; i < count; ++i) xs[i] += from, d0[i] = deltas[xs[i]];
      field.gradients(y, xs, count, nx, ny);
      lay.covered_all(count, d0, nx, ny, covered);
      for (int i = 0; i < count; ++i) {
        double a = covered[i];
        if (ramp) a *= ramp_of(d0[i]);
        row[xs[i]] = static_cast<std::uint16_t>(a * 65535 + 0.5);
      }
    }
  };
  if (!for_each_row(h, in.threads, p, cast_row)) return false;
  if (!shadow.build(std::move(cast), w, h, sp.shadow_blur, sp.shadow_opacity, shadow_offset_x(sp, in.shadow_x),
                    shadow_offset_y(sp, in.shadow_y), in.threads, p))
    return false;
  shadow.shape(sp.shadow_contour);
  return true;
}

// The shadow's colour blended with the background beneath it by Shadow
// Blend (blend.h): what the shadow shows at full opacity.
bgr_color shadow_paint(const style_inputs& in, bgr_color background) {
  const bgr_color c = plain_color(in.shadow_color);
  const blend_mode m = blend_of(in.style.shadow_blend);
  if (m == blend_mode::normal) return c;
  const auto channel = [&](int cb, int cs) {
    return int(to_byte(255 * blend_channel(m, cb / 255.0, cs / 255.0)));
  };
  return platform::rgb(channel(platform::red_of(background), platform::red_of(c)),
                       channel(platform::green_of(background), platform::green_of(c)),
                       channel(platform::blue_of(background), platform::blue_of(c)));
}

// A zone's value for the last key it was asked for (the shadow's level
// and the fill colours it reads), and its pixel bytes.
struct memo {
  std::uint64_t key = ~std::uint64_t(0);  // no shade and colours give it
  rgba value;
  bool has_bytes = false;
  std::uint32_t rgb = 0, argb = 0;  // the bytes of a pixel all in the zone
};
// A zone's last two keys, the one kept longer giving way to a new one (a
// hit writes nothing): along a row the letters' edges go back and forth
// between two shadow levels (none and full).
struct two_memos {
  memo last[2];
  int older = 0;  // the one kept longer
};
using zone_memos = std::array<two_memos, layers::max_zones>;

// The softer glows' maps, none where a glow is off or precise.
struct soft_glow_maps {
  const shadow_map* outer = nullptr;
  const shadow_map* inner = nullptr;
  bgr_color outer_color = 0, inner_color = 0;
  blend_mode outer_blend = blend_mode::normal;  // the inner glow's is the layers'
};

// The picture's rows from the field, the shadow and the layers.
struct row_painter {
  const style_inputs& in;
  const layers& lay;
  const signed_distance& field;
  const shadow_map* shadow;  // none when the letters cast none
  soft_glow_maps glows;
  const gradient& inside_gradient;
  const inner_layers& places;
  const glyph_colors* glyphs;  // the colour glyphs' colours over the fills, none when off or empty
  bgr_color shadow_color;
  double bg_r, bg_g, bg_b;  // the background's channels
  bool want_argb;
  std::uint64_t serial;  // this painter's, no other's

  row_painter(const style_inputs& in, const layers& lay, const signed_distance& field, const shadow_map* shadow,
              const soft_glow_maps& glows, const gradient& inside_gradient,
              const inner_layers& places, const glyph_colors* glyphs, bgr_color background, bool want_argb)
      : in(in), lay(lay), field(field), shadow(shadow), glows(glows), inside_gradient(inside_gradient), places(places),
        glyphs(glyphs), shadow_color(shadow_paint(in, background)), bg_r(platform::red_of(background)),
        bg_g(platform::green_of(background)), bg_b(platform::blue_of(background)), want_argb(want_argb),
        serial(++painters) {}

  // The zones' values on the calling thread, kept from row to row while
  // it paints for this painter: a row begins with the keys of the one
  // before (the background's shadow, the letters' fills). Only a cache: a
  // value is a function of its zone and key, so the bytes are the same
  // whichever rows a thread paints.
  zone_memos& memos() const {
    thread_local struct {
      std::uint64_t serial = 0;
      zone_memos memos;
    } kept;
    if (kept.serial != serial) kept.serial = serial, kept.memos = zone_memos{};
    return kept.memos;
  }
  static inline std::atomic<std::uint64_t> painters{0};

  // Row y into rgb (over the background) and argb (straight alpha), either
  // may be null (argb only when the painter was made without want_argb);
  // x0 and x1 its first and last pixel with any opacity.
  void paint(int y, std::uint32_t* rgb, std::uint32_t* argb, int& x0, int& x1) const;

  // The pixel's bytes from its premultiplied value: over the background,
  // and with straight alpha (0 when transparent), each four at once.
  [[gnu::always_inline]] void finish(const rgba& v, std::uint32_t& pixel_rgb, std::uint32_t& pixel_argb) const {
    const double a = std::clamp(v.a, 0.0, 1.0), k = 1 - a;
    const std::uint32_t over = pixel_bytes(v.b + k * bg_b, v.g + k * bg_g, v.r + k * bg_r, a * 255);
    const std::uint32_t alpha = over >> 24;
    pixel_rgb = 0xFF000000u | over;
    // Without the straight picture only its opacity matters, and the
    // divisions are the dearest part of a pixel.
    if (!want_argb || alpha == 0)
      pixel_argb = alpha << 24;
    else
      pixel_argb = alpha << 24 | (pixel_bytes(v.b / a, v.g / a, v.r / a, 0) & 0xFFFFFFu);
  }
};

// One row being painted: what it reads along the row and what it keeps.
//
// First the pixels that need no gradient, a zone's in runs; those that do
// are listed, their gradients and shares found at once, then they are
// painted. So the fills are read twice along the row (sweep's and near's),
// each time at x that never decrease. A zone's value is kept by what it
// depends on (row_painter::memos): the row crosses the background, the
// strokes and the letters' plain fills again and again, each a few values.
class row_job {
 public:
  row_job(const row_painter& p, int y, std::uint32_t* rgb, std::uint32_t* argb)
      : p_(p), lay_(p.lay), y_(y), rgb_(rgb), argb_(argb), deltas_(p.field.deltas(y)),
        gradient_fill_(p.in.style.inside_gradient != 0), shadow_levels_(p.places.inner_shadow_row(y)),
        satin_levels_(p.places.satin_row(y)), shade_(p.shadow ? p.shadow->row(y) : shadow_map::row_view{}),
        outer_glow_(p.glows.outer ? p.glows.outer->row(y) : shadow_map::row_view{}),
        inner_glow_(p.glows.inner ? p.glows.inner->row(y) : shadow_map::row_view{}),
        sweep_{fill_row(p.in.inside, y, p.in.anchor_x, p.in.anchor_y),
                                                               fill_row(p.in.outside, y, p.in.anchor_x, p.in.anchor_y)},
        near_(sweep_), memos_(p.memos()) {
    if (p.glyphs && y >= p.glyphs->y && y < p.glyphs->y + p.glyphs->height)
      glyph_row_ = p.glyphs->pixels.data() + std::size_t(y - p.glyphs->y) * std::size_t(p.glyphs->width),
      glyph_x0_ = p.glyphs->x, glyph_x1_ = p.glyphs->x + p.glyphs->width;
  }

  // Pixels from..to-1: the rest, then those near a change. The row's pieces
  // must come in order.
  void paint(int from, int to) {
    count_ = 0;
    sweep(from, to);
    p_.field.gradients(y_, near_x_, count_, nxs_, nys_);
    for (int i = 0; i < count_; ++i) near_d0_[i] = deltas_[near_x_[i]];
    lay_.split_all(count_, near_d0_, nxs_, nys_, near_cells_,
                   {splits_, below_, above_, mid_below_, mid_above_, share_below_, share_above_});
    for (int i = 0; i < count_; ++i) near_pixel(i);
  }
  static constexpr int piece = row_piece;  // the most pixels paint() takes
  int x0 = 0, x1 = -1;               // the first and last pixel with any opacity

 private:
  struct fills {
    fill_row inside, outside;
  };
  // A colour glyph at x (its opacity << 24 | colour), 0 where none
  // shows: the letters' fills there, both of them.
  [[gnu::always_inline]] std::uint32_t glyph_at(int x) const {
    return glyph_row_ && x >= glyph_x0_ && x < glyph_x1_ ? glyph_row_[x - glyph_x0_] : 0;
  }
  bool is_zone(const layers::delta_cell& k, int x) const {
    return k.zone != 0 && !(k.reads_inside && gradient_fill_ && !glyph_at(x)) &&
           !(k.reads_levels && !levels_clear(x));
  }
  // Whether the inner shadow's, satin's and softer inner glow's levels are 0 at x, and the first
  // x' in x..end-1 where one is not (end when none).
  bool levels_clear(int x) const {
    return !(shadow_levels_ && shadow_levels_[x]) && !(satin_levels_ && satin_levels_[x]) && inner_glow_.at(x) == 0;
  }
  int levels_clear_until(int x, int end) const {
    while (x < end && levels_clear(x)) ++x;
    return x;
  }
  // A zone reads the shadow and the outer glow under the strokes, or the
  // fills in the letters, never both.
  [[gnu::always_inline]] std::uint64_t key_of(int x, const layers::delta_cell& k, fills& f) const {
    if (k.reads_shadow) return std::uint64_t(shade_.at(x)) << 48 | std::uint64_t(outer_glow_.at(x)) << 16;
    if (const std::uint32_t g = glyph_at(x); g != 0) {
      const std::uint64_t c = g & 0xFFFFFF;
      return (k.reads_inside ? c << 24 : 0) | (k.reads_outside ? c : 0);
    }
    const bgr_color in = k.reads_inside ? f.inside.at(x) : 0, out = k.reads_outside ? f.outside.at(x) : 0;
    return std::uint64_t(in & 0xFFFFFF) << 24 | (out & 0xFFFFFF);
  }
  // What lies under the strokes: the shadow and the softer outer glow.
  rgba under(std::uint16_t shade, std::uint16_t glow) const {
    const rgba s = p_.shadow ? rgba::of(p_.shadow_color, p_.shadow->level(shade)) : rgba{};
    if (!p_.glows.outer) return s;
    return blend_over(p_.glows.outer_blend, rgba::opaque(p_.glows.outer_color), p_.glows.outer->level(glow), s);
  }
  pixel_context context_of(const layers::delta_cell& k, std::uint64_t key) const {
    // Each member set once (a default one first zeroed would cost a
    // string store on every new key).
    if (k.reads_shadow) return {under(std::uint16_t(key >> 48), std::uint16_t(key >> 16)), {}, {}, 0, 0, rgba{}, 0, 0};
    return {rgba{}, rgba::opaque(bgr_color(key >> 24 & 0xFFFFFF)), rgba::opaque(bgr_color(key & 0xFFFFFF)), 0, 0, rgba{}, 0, 0};
  }
  // The zone's value for key, d a delta in it.
  [[gnu::always_inline]] memo& zone_memo(const layers::delta_cell& k, std::uint64_t key, double d) {
    two_memos& z = memos_[k.zone];
    if (key == z.last[0].key) return z.last[0];
    if (key == z.last[1].key) return z.last[1];
    memo& m = z.last[z.older];
    z.older ^= 1;
    m.value = lay_.at(d, context_of(k, key)), m.key = key, m.has_bytes = false;
    return m;
  }
  // The zone's pixel bytes for key, d0 a delta in it.
  [[gnu::always_inline]] memo& zone_bytes(const layers::delta_cell& k, std::uint64_t key, double d0) {
    memo& m = zone_memo(k, key, d0);
    if (!m.has_bytes) p_.finish(m.value, m.rgb, m.argb), m.has_bytes = true;
    return m;
  }
  [[gnu::always_inline]] const rgba& zone_value(int x, double d, const layers::delta_cell& k, fills& f) {
    return zone_memo(k, key_of(x, k, f), d).value;
  }
  // Writes pixels x..end-1, all of one value.
  [[gnu::always_inline]] void put(int x, int end, std::uint32_t pixel_rgb, std::uint32_t pixel_argb) {
    if (rgb_) fill(rgb_ + x, end - x, pixel_rgb);
    if (pixel_argb >> 24 == 0) return;
    if (argb_) fill(argb_ + x, end - x, pixel_argb);
    x0 = std::min(x0, x), x1 = std::max(x1, end - 1);
  }
  // n pixels of value v from p: most runs are a pixel or a few, for which a
  // string store's start costs more than the stores.
  [[gnu::always_inline]] static void fill(std::uint32_t* p, int n, std::uint32_t v) {
    if (n >= 16) {
      std::fill(p, p + n, v);
      return;
    }
    for (int i = 0; i < n; ++i) p[i] = v;
  }
  void sweep(int from, int to);
  int zone_end(int x, int to, std::uint8_t zone) const;
  void near_pixel(int i);
  // A pixel of no zone, by the layers' integration.
  [[gnu::always_inline]] void other_pixel(int x, double d0, layers::pixel_kind kind, double nx, double ny, fills& f) {
    // The fills are read only at delta >= 0, and the pixel is sampled
    // within 1/sqrt 2 of its centre's delta.
    const bool fills_read = d0 > lay_.fills_from();
    // Where every point the pixel is sampled at lies in the letters, their
    // opaque fill hides the shadow and the outer glow beneath.
    const bool hidden = d0 > pixel_reach;
    const std::uint32_t glyph = fills_read ? glyph_at(x) : 0;
    pixel_context c{
        hidden ? rgba{} : under(shade_.at(x), outer_glow_.at(x)),
        !fills_read ? rgba{}
        : glyph     ? rgba::opaque(glyph & 0xFFFFFF)
        : gradient_fill_ ? p_.inside_gradient.at(x + 0.5, y_ + 0.5)
                         : rgba::opaque(f.inside.at(x)),
        !fills_read ? rgba{} : rgba::opaque(glyph ? glyph & 0xFFFFFF : f.outside.at(x)), nx, ny, rgba{}, 0, 0};
    if (fills_read && p_.glows.inner) c.inner_glow = p_.glows.inner->level(inner_glow_.at(x));
    if (lay_.reads_place() && fills_read) {
      // The inside fill is the gradient's colour already when it is the gradient.
      if (lay_.reads_gradient())
        c.gradient = gradient_fill_ && !glyph ? c.inside : p_.inside_gradient.at(x + 0.5, y_ + 0.5);
      c.inner_shadow = p_.places.inner_shadow(x, y_), c.satin = p_.places.satin(x, y_);
    }
    rgba v = kind == layers::pixel_kind::in_glow ? lay_.glow_pixel(d0, c) : lay_.pixel(d0, c);
    // Where the medial axis crosses a lit pixel, each face's light on its
    // share of the pixel.
    signed_distance::second_face face;
    if (kind == layers::pixel_kind::general && lay_.lit(d0) && p_.field.medial(x, y_, nx, ny, face)) {
      if (hidden && !(face.delta > pixel_reach)) c.shadow = under(shade_.at(x), outer_glow_.at(x));
      v = two_faces(d0, c, face, v);
    }
    std::uint32_t pixel_rgb, pixel_argb;
    p_.finish(v, pixel_rgb, pixel_argb);
    put(x, x + 1, pixel_rgb, pixel_argb);
  }

  rgba two_faces(double d0, const pixel_context& c, const signed_distance::second_face& face, const rgba& own) const;

  const row_painter& p_;
  const layers& lay_;
  const int y_;
  std::uint32_t* const rgb_;
  std::uint32_t* const argb_;
  const float* const deltas_;
  const bool gradient_fill_;
  const std::uint16_t* const shadow_levels_;  // the inner shadow's row, null when off
  const std::uint16_t* const satin_levels_;   // the satin's
  const shadow_map::row_view shade_;  // the shadow's row, none without a shadow
  const shadow_map::row_view outer_glow_, inner_glow_;  // the softer glows' rows, none without them
  fills sweep_, near_;
  const std::uint32_t* glyph_row_ = nullptr;  // the colour glyphs' row from glyph_x0_ to glyph_x1_, if any
  int glyph_x0_ = 0, glyph_x1_ = 0;
  zone_memos& memos_;
  // The pixels near a change of the piece being painted.
  int count_ = 0;
  int near_x_[piece];
  layers::delta_cell near_cells_[piece];
  double near_d0_[piece];           // their deltas
  double nxs_[piece], nys_[piece];  // their gradients
  // How each is split (layers::split): its kind, the stretches below and
  // above, where each side is read and its share.
  layers::split_kind splits_[piece];
  layers::delta_cell below_[piece], above_[piece];
  double mid_below_[piece], mid_above_[piece], share_below_[piece], share_above_[piece];
};

// A pixel the medial axis crosses (signed_distance::medial): its own
// face's value (own, the pixel's integration of its plane) over its share,
// the other face's over the rest, each face's plane integrated over the
// whole pixel; where either face's span crosses an abrupt change of the
// layers (a chisel's edge, a stroke's), which the split would move, the
// mean of the layers at 8 x 8 points, delta at each the least (inside;
// outside the greatest) of the two planes, with that face's gradient.
rgba row_job::two_faces(double d0, const pixel_context& c, const signed_distance::second_face& face,
                        const rgba& own) const {
  pixel_context other = c;
  other.nx = face.nx, other.ny = face.ny;
  const double r = (std::fabs(c.nx) + std::fabs(c.ny)) / 2, ro = (std::fabs(face.nx) + std::fabs(face.ny)) / 2;
  if (!lay_.breaks_within(d0 - r, d0 + r) && !lay_.breaks_within(face.delta - ro, face.delta + ro)) {
    rgba v = own * (1 - face.share);
    v += lay_.pixel(face.delta, other) * face.share;
    return v;
  }
  constexpr int n = 8;
  const bool inside = d0 > 0;
  double deltas[n * n];
  std::uint8_t faces[n * n];
  for (int b = 0; b < n; ++b)
    for (int a = 0; a < n; ++a) {
      const double u = (a + 0.5) / n - 0.5, w = (b + 0.5) / n - 0.5;
      const double tp = d0 + c.nx * u + c.ny * w, tq = face.delta + face.nx * u + face.ny * w;
      const bool second = inside ? tq < tp : tq > tp;
      deltas[b * n + a] = second ? tq : tp, faces[b * n + a] = second ? 1 : 0;
    }
  const pixel_context* const contexts[2] = {&c, &other};
  return lay_.sum_at(n * n, deltas, faces, contexts) * (1.0 / (n * n));
}

void row_job::sweep(int from, int to) {
  for (int x = from; x < to;) {
    const double d0 = deltas_[x];
    const layers::delta_cell k = lay_.cell(d0);
    if (!is_zone(k, x)) {
      if (k.kind == layers::pixel_kind::general)
        near_cells_[count_] = k, near_x_[count_++] = x;
      else
        other_pixel(x, d0, k.kind, 0, 0, sweep_);
      ++x;
      continue;
    }
    // The run of the zone with the same key: where only the shadow can
    // change it, as far as the shadow's level stays; where a fill's bitmap
    // can, pixel by pixel.
    const std::uint64_t key = key_of(x, k, sweep_);
    const memo& m = zone_bytes(k, key, d0);
    // Colour glyphs change the fills from pixel to pixel too.
    const bool tiled = (k.reads_inside && (!sweep_.inside.one_color() || glyph_row_)) ||
                       (k.reads_outside && (!sweep_.outside.one_color() || glyph_row_));
    const int limit = k.reads_levels ? levels_clear_until(x + 1, to) : to;
    int end;
    if (!tiled) {
      // Or as far as the levels under the strokes stay: the shadow's and a
      // softer outer glow's.
      const int stop = k.reads_shadow ? std::min(shade_.same_until(x, limit), outer_glow_.same_until(x, limit)) : limit;
      end = zone_end(x + 1, stop, k.zone);
    } else {
      const int stop = zone_end(x + 1, limit, k.zone);
      end = x + 1;
      while (end < stop && key_of(end, k, sweep_) == key && is_zone(k, end)) ++end;
    }
    put(x, end, m.rgb, m.argb);
    x = end;
  }
}

// The first pixel from x on (to at most) outside the zone.
int row_job::zone_end(int x, int to, std::uint8_t zone) const {
  const auto [lo, hi] = lay_.zone_floats(zone);
  return first_outside(deltas_, x, to, lo, hi);
}

void row_job::near_pixel(int i) {
  const int x = near_x_[i];
  const double d0 = near_d0_[i];
  // One whose own spread misses every change: its zone's value; one that
  // crosses a single change between two zones: their values by its shares.
  const layers::delta_cell &below = below_[i], &above = above_[i];
  const layers::split_kind split = splits_[i];
  if (split == layers::split_kind::zone && is_zone(below, x)) {
    const memo& m = zone_bytes(below, key_of(x, below, near_), d0);
    put(x, x + 1, m.rgb, m.argb);
  } else if (split == layers::split_kind::two && is_zone(below, x) && is_zone(above, x)) {
    rgba v;
    if (share_below_[i] > 0) v += zone_value(x, mid_below_[i], below, near_) * share_below_[i];
    if (share_above_[i] > 0) v += zone_value(x, mid_above_[i], above, near_) * share_above_[i];
    std::uint32_t pixel_rgb, pixel_argb;
    p_.finish(v, pixel_rgb, pixel_argb);
    put(x, x + 1, pixel_rgb, pixel_argb);
  } else {
    other_pixel(x, d0, layers::pixel_kind::general, nxs_[i], nys_[i], near_);
  }
}

void row_painter::paint(int y, std::uint32_t* rgb, std::uint32_t* argb, int& x0, int& x1) const {
  const int w = field.width();
  row_job row(*this, y, rgb, argb);
  row.x0 = w;
  for (int from = 0; from < w; from += row_job::piece) row.paint(from, std::min(w, from + row_job::piece));
  x0 = row.x0, x1 = row.x1;
}

}  // namespace

style_result style_pass(const style_inputs& in, progress& p, style_output& out) {
  clear_upper_halves();  // kernels.h: whatever ran before may have left them in use
  style_result result;
  const bool want_argb = out.want_argb, want_rgb = out.want_rgb;
  auto rows_done = std::move(out.rows_done);
  // The pictures' arrays the output held (a window's last render) are used
  // again: their pages are in place.
  style_pixels argb_kept = std::move(out.argb), rgb_kept = std::move(out.rgb);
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
  field.match_coverage(in.style.smooth != 0);
  const field_reach reach = lay.field_reach_needed();
  const bool built = in.outline ? field.build(*in.outline, reach, p, in.threads)
                                : field.build(*in.coverage, reach, p, in.threads);
  // The pictures once the field's scratch is gone, so that the peaks do not
  // add. The rows paint every pixel over the background (rgb is left unset
  // until they do); the rows a stopped pass never painted show the
  // background alone (transparent in argb, whose zeros stand).
  if (want_argb) {
    out.argb = std::move(argb_kept), out.argb.clear();
    platform::reserve_large(out.argb, n), out.argb.resize(n, 0u);
  }
  if (want_rgb) {
    out.rgb = std::move(rgb_kept), out.rgb.clear();
    platform::reserve_large(out.rgb, n), out.rgb.resize(n);
  }
  int painted = 0;  // the rows before it are
  const auto unpainted_background = [&] {
    if (want_rgb)
      std::fill(out.rgb.begin() + std::ptrdiff_t(std::size_t(painted) * std::size_t(w)), out.rgb.end(),
                platform::to_raw(background));
  };
  if (!built) {
    unpainted_background();
    return {field.too_detailed() ? style_status::too_detailed : style_status::stopped, {}};
  }

  const settings::style_params& sp = in.style;
  shadow_map shadow;
  const bool shadowing = in.shadowing;
  if (shadowing && !cast_shadow(in, lay, field, p, shadow)) {
    unpainted_background();
    return {style_status::stopped, {}};
  }

  inner_layers places(sp);
  if (places.any() && !places.build(field, sp.smooth != 0, in.threads, p)) {
    unpainted_background();
    return {style_status::stopped, {}};
  }

  double gx0 = 0, gy0 = 0, gx1 = w, gy1 = h;
  if (sp.inside_gradient || lay.reads_gradient()) {
    if (in.outline) {
      letters_box(*in.outline, gx0, gy0, gx1, gy1);
    } else if (!letters_box(*in.coverage, gx0, gy0, gx1, gy1, p)) {
      unpainted_background();
      return {style_status::stopped, {}};
    }
  }
  const gradient inside_gradient(sp, gx0, gy0, gx1, gy1);
  shadow_map outer_glow, inner_glow;
  soft_glow_maps glows;
  const soft_glow soft_outer = soft_glow::outer(sp), soft_inner = soft_glow::inner(sp);
  const double strokes_width = lay.stroke_bands().total();
  if ((soft_outer.on && !build_soft_glow(soft_outer, true, field, strokes_width, sp.smooth != 0, in.threads, p,
                                          outer_glow)) ||
      (soft_inner.on && !build_soft_glow(soft_inner, false, field, strokes_width, sp.smooth != 0, in.threads, p,
                                          inner_glow))) {
    unpainted_background();
    return {style_status::stopped, {}};
  }
  if (soft_outer.on)
    glows.outer = &outer_glow, glows.outer_color = soft_outer.color, glows.outer_blend = blend_of(sp.outer_glow_blend);
  if (soft_inner.on) glows.inner = &inner_glow, glows.inner_color = soft_inner.color;
  const glyph_colors* glyphs =
      in.outline && !in.outline->colors.empty() && sp.color_glyphs ? &in.outline->colors : nullptr;
  const row_painter painter(in, lay, field, shadowing ? &shadow : nullptr, glows, inside_gradient, places, glyphs,
                            background, want_argb);
  // Each row's first and last pixel with any opacity (x0 > x1: none).
  std::vector<int> row_x0(std::size_t(h), w), row_x1(std::size_t(h), -1);
  const auto draw_row = [&](int y) {
    std::uint32_t* argb = want_argb ? out.argb.data() + std::size_t(y) * std::size_t(w) : nullptr;
    std::uint32_t* rgb = want_rgb ? out.rgb.data() + std::size_t(y) * std::size_t(w) : nullptr;
    painter.paint(y, rgb, argb, row_x0[std::size_t(y)], row_x1[std::size_t(y)]);
  };
  const auto tell_rows = [&out, &painted](int end) {
    painted = end;
    if (out.rows_done) out.rows_done(end);
  };
  if (!for_each_row(h, in.threads, p, draw_row, tell_rows)) {
    result.status = style_status::stopped;
    unpainted_background();
  }
  int bx0 = w, by0 = h, bx1 = -1, by1 = -1;
  for (int y = 0; y < h; ++y)
    if (row_x1[std::size_t(y)] >= 0)
      bx0 = std::min(bx0, row_x0[std::size_t(y)]), bx1 = std::max(bx1, row_x1[std::size_t(y)]),
      by0 = std::min(by0, y), by1 = y;
  if (bx1 >= 0) result.bounds = QRect(QPoint(bx0, by0), QPoint(bx1, by1));
  return result;
}

style_margins margins_needed(const settings::style_params& p, bool shadowing, int shadow_x, int shadow_y) {
  style_inputs in;
  in.style = p;
  in.shadowing = shadowing, in.shadow_x = shadow_x, in.shadow_y = shadow_y;
  style_margins m = margins_all_round(1);  // the smooth edge
  for_each_effect(make_effects(in), [&](const auto& effect) {
    const effect_traits t = effect.traits();
    if (t.on) m = widest(m, t.margins);
  });
  return m;
}

}  // namespace render::style

// The gradient: a colour at every output pixel from a parameter t in 0..1,
// found by the style's geometry, then looked up in the stops. It fills the
// letters (Inside Gradient), a stroke (Stroke N Fill = 1) and the overlay
// (Gradient Overlay).
//
// Geometry (image coordinates, y down; A = Inside Gradient Angle, counted
// counter-clockwise from the right, u = (cos A, -sin A) its direction; the
// letters' box has centre c, size W x H; s = Scale / 100):
//   0 linear     t = (top - p.u) / range over the box's corners' span along
//                u: the first stop at the side A points to (90: the top);
//                with Scale, t' = 1/2 + (t - 1/2) / s
//   1 radial     t = |p - c| / R, R = s hypot(W, H) / 2
//   2 angle      t = ((angle of p - c, y up) - A) / 360 degrees, mod 1
//   3 reflected  t = |(p - c).u| / (s range / 2): the first stop along the
//                centre line, the last at the box's sides
//   4 diamond    t = (|(p - c).u| + |(p - c).u'|) / R, u' = u turned 90
//                degrees
// Reverse gives 1 - t. t is clamped into 0..1.
//
// Stops: "pos:colr,pos:colr,..." (Gradient Stops), at most 8, pos 0..100,
// colr an integer in the settings file's colour form (0x00BBGGRR, decimal
// or 0x hex). Taken in the order of their positions (equal ones in the
// order written). Before the first stop its colour, after the last the
// last's; between two, linear in each channel. With no stops the two Inside
// Gradient colours are the ends at 0 and 100, and the linear style at Scale
// 100 without Reverse is exactly mix(Colr 1, Colr 2, t).
#pragma once

#include <vector>

#include <QString>

#include "render/style/style_math.h"
#include "settings/style_params.h"

namespace render::style {

struct gradient_stop {
  double pos = 0;  // 0..1
  bgr_color color = 0;
};

inline constexpr int max_gradient_stops = 8;

// Reads stops from text into out, sorted by position. An empty text gives
// no stops. Returns an empty string, or why the text is no list of stops
// (out then empty), naming the stop at fault.
QString parse_gradient_stops(const QString& text, std::vector<gradient_stop>& out);

enum class gradient_style : int { linear = 0, radial = 1, angle = 2, reflected = 3, diamond = 4 };

class gradient {
 public:
  // x0..x1, y0..y1: the letters' box in output pixels (x0 <= x1, y0 <= y1).
  // Stops that do not parse count as none.
  gradient(const settings::style_params& p, double x0, double y0, double x1, double y1);
  rgba at(double x, double y) const;
  // The colour at parameter t (0..1), Reverse not applied.
  rgba color_at(double t) const;
  // t at (x, y), Reverse applied.
  double parameter(double x, double y) const;

 private:
  gradient_style style_ = gradient_style::linear;
  bool plain_ = true;  // today's two-colour linear gradient
  bool reverse_ = false;
  double scale_ = 1;
  bgr_color c1_ = 0, c2_ = 0;
  std::vector<gradient_stop> stops_;
  double ux_ = 0, uy_ = 0;      // the direction, image coordinates
  double top_ = 0, range_ = 1;  // the largest projection, and its span
  double cx_ = 0, cy_ = 0, radius_ = 1;
  int angle_ = 90;
};

// atan2(y, x) in degrees, -180..180, the same bits everywhere.
double det_atan2_deg(double y, double x);

}  // namespace render::style

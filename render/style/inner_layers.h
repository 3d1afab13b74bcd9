// The inner shadow and the satin: layers inside the letters whose strength
// depends on where a pixel lies, not only on its delta. Each is a plane of
// levels (0..65535) over the output, made from the letters' coverage and
// blurred by the shared Gaussian (blur.h); the style pass reads each pixel's
// level and draws the layer's colour at Opacity times it, by its blend mode,
// over the letters' fill, where the letters cover the pixel.
//
// Coverage: C_e(p), the share of output pixel p where delta >= e (with
// Smooth = 1 from the plane through the centre's delta and gradient, as the
// shadow's cast; with Smooth = 0, 1 where the centre's delta >= e). Growing
// the inverse coverage by g is the same as C_g: the letters eroded by g,
// exactly, from the distance field.
//
// Inner shadow, S = Size, g = Choke % of S, d = (Dx, Dy):
//   level(p) = 1 - blur_sigma(C_g(p - d)),  sigma = (S - g) / 3
// the inverse of the letters, offset by d and grown by g, then blurred
// (the eroded letters are blurred rather than their inverse: outside the
// plane the letters are absent, as the blur takes it).
//
// Satin, S = Size, D = Distance, u = (cos A, -sin A) in image coordinates:
//   level(p) = blur_sigma(|C_0(p - D u) - C_0(p + D u)|),  sigma = S / 3
// the coverage sampled bilinearly between pixel centres; Invert gives
// 1 - level.
//
// Cost: a few passes over the output's pixels, whatever the sizes (the
// blur's cost does not grow with sigma). Rows are computed alone, so the
// bytes are the same for any number of threads.
#pragma once

#include <cstdint>
#include <vector>

#include "render/progress.h"
#include "render/style/blur.h"
#include "render/style/signed_distance.h"
#include "settings/style_params.h"

namespace render::style {

class inner_layers {
 public:
  explicit inner_layers(const settings::style_params& p);

  bool inner_shadow_on() const { return shadow_on_; }
  bool satin_on() const { return satin_on_; }
  bool any() const { return shadow_on_ || satin_on_; }
  // How far inside the outline the field must be exact.
  double reach_inside() const { return shadow_on_ ? choke_ + 1 : 1; }

  // Makes the planes from the field; false when progress said stop.
  bool build(const signed_distance& field, bool smooth, int threads, progress& p);

  // The planes' rows (null when off).
  const std::uint16_t* inner_shadow_row(int y) const { return row_of(shadow_, y); }
  const std::uint16_t* satin_row(int y) const { return row_of(satin_, y); }
  // The levels at output pixel (x, y), 0..1 (0 off).
  double inner_shadow(int x, int y) const { return level(shadow_, x, y); }
  double satin(int x, int y) const { return level(satin_, x, y); }

 private:
  double level(const level_plane& plane, int x, int y) const {
    if (plane.empty()) return 0;
    return plane[std::size_t(y) * std::size_t(width_) + std::size_t(x)] * (1.0 / 65535);
  }

  const std::uint16_t* row_of(const level_plane& plane, int y) const {
    return plane.empty() ? nullptr : plane.data() + std::size_t(y) * std::size_t(width_);
  }

  bool shadow_on_ = false, satin_on_ = false;
  double shadow_sigma_ = 0, choke_ = 0;
  int dx_ = 0, dy_ = 0;
  double satin_sigma_ = 0, ux_ = 0, uy_ = 0;
  bool invert_ = false;
  int width_ = 0, height_ = 0;
  level_plane shadow_, satin_;
};

}  // namespace render::style

// The signed distance field of the letters, at the output's resolution.
//
// Sign and unit: delta(p) is the distance in output pixels from a point p to
// the letters' outline, POSITIVE INSIDE and NEGATIVE OUTSIDE; continuous.
//
// The outline is the text's polygons' (outline_field.cpp), or for a mask
// the level 127.5 of the coverage raster (8-bit, 0 background,
// 255 inside, drawn at K times the output's resolution), traced by marching
// squares between the raster's pixel centres with linear interpolation along
// the cell sides (raster_outline.cpp): a closed polyline with sub-pixel
// vertices (points outside the raster have coverage 0). delta is the exact Euclidean distance from p to
// that polyline's nearest segment: no blur, no chamfer. Its sign is the side
// of the outline p lies on (by the nearest segment's normal, or at a vertex
// by the sum of the normals that meet there), so delta changes sign exactly
// on the outline.
//
// The field is exact within a reach of the outline, which may differ
// inside and outside (a fill that stops changing a pixel inside the letters
// needs no more there, while a glow reaches far out). Each output pixel
// (its centre at (x + 0.5, y + 0.5)) within reach of its side finds its
// nearest segment by the segments' search: each segment measures the
// pixels it may be nearest to (the rectangle beside it, each side's reach
// across, and at each end the half of the corner's wedge beside it, on the
// outer side of the turn, where no nearby vertex is nearer), and each pixel
// keeps the nearest, the first segment at a tie (to float precision). Far
// from the outline, beyond its side's reach, the field holds
// reach inside + 1 inside, -(reach outside + 1) outside, and no segment.
//
// Each pixel's delta is kept (to float precision), with its segment and
// side for the gradient.
//
// Memory: 8 bytes per output pixel, and 32 per outline segment.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/large_pages.h"
#include "render/progress.h"
#include "render/style/letter_outline.h"
#include "render/style/polygon_winding.h"
#include "render/style/segment.h"

namespace render::style {

// The coverage of the letters at scale times the output's resolution. The
// output is the raster's size divided by scale, rounded up.
struct coverage_raster {
  int width = 0, height = 0;
  int scale = 1;  // 1..16
  std::vector<std::uint8_t> pixels;  // rows top to bottom, width bytes each

  int output_width() const { return (width + scale - 1) / scale; }
  int output_height() const { return (height + scale - 1) / scale; }
  // The value at (x, y); 0 outside the raster.
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
  }
};

// A contour's sides among the polygons' sides: [first, end).
struct contour_span {
  std::size_t first = 0, end = 0;
};

// How far from the outline the field must be exact (>= 1 each).
struct field_reach {
  double inside = 1, outside = 1;
};

// One output pixel's view of the field.
struct field_sample {
  double delta;   // at the pixel's centre
  // The unit gradient of delta (towards the inside): the outline's normal at
  // the nearest point, smoothed over about a pixel of outline, or off a
  // corner the direction from it; 0, 0 far away.
  double nx, ny;
  bool near;      // a segment lies within reach
};

class signed_distance {
 public:
  signed_distance() = default;
  signed_distance(const signed_distance&) = default;
  signed_distance& operator=(const signed_distance&) = default;
  // Its per-pixel arrays are handed to the next field (platform::spare_arrays).
  ~signed_distance();
  // The most segments an outline may have (24 bytes each, about 400 MB): a
  // raster of noise at the largest picture size would take gigabytes.
  static constexpr std::size_t max_segments = std::size_t(1) << 24;

  // Builds the field for the raster, exact within reach output pixels of the
  // outline on each side. The raster must outlive the field. Serves progress
  // once per raster row while tracing, every 65536 segments while merging,
  // every 16384 while searching and once per row of the sides; false (and an
  // unusable field) when it says stop, or when the outline has more than
  // max_segments (too_detailed()). The search and each pixel's distance and
  // side run on threads threads (rows.h, platform/bands.h); the field is
  // the same for any number.
  bool build(const coverage_raster& coverage, field_reach reach, progress& p, int threads = 1);
  // The same for polygons (outline_field.cpp), filled by the nonzero
  // winding rule: the outline is the parts of their sides that bound the
  // filled region (where letters overlap, the sides inside another letter
  // are not), searched as a traced outline is, and each pixel's sign is the
  // winding rule's at its centre. Serves progress every 65536 points and
  // 4096 pieces of sides while it prepares, once per output row while it
  // finds the winding numbers, then as the search and the settling of the
  // raster's build do; the same result for any number of threads.
  bool build(const letter_outline& outline, field_reach reach, progress& p, int threads = 1);
  // Either, with the same reach on both sides.
  template <class Letters>
  bool build(const Letters& letters, double reach, progress& p, int threads = 1) {
    return build(letters, field_reach{reach, reach}, p, threads);
  }
  bool too_detailed() const { return too_detailed_; }
  // The outline a raster's build traces (its level 127.5, straight runs
  // merged) as closed polygons in output pixels, each outer edge turning
  // the way the text's glyphs turn (a hole the other way), so that they
  // join the letters' polygons under the winding rule; none when the raster
  // has more than max_segments of it.
  static std::vector<std::vector<outline_point>> traced_contours(const coverage_raster& coverage);
  // Whether a raster's build then matches each pixel's coverage to the
  // mask's (off unless set): every pixel within about a pixel of the
  // outline takes the delta whose plane, with its gradient, covers the share
  // of it that the mean of its scale x scale raster pixels gives (the exact
  // inversion of a straight edge's box-filtered coverage; an empty or full
  // pixel is moved just clear of the outline). The traced outline follows
  // the level 127.5, whose staircase on a sharp mask, or whose curve inside
  // one output pixel, the plane through its nearest point does not average;
  // the mask itself does. A pixel whose gradient would change with its new
  // delta keeps its own. Smooth = 1 asks for it. A build from polygons
  // then does the same for the pixels of a colour glyph's edge, whose share
  // is the glyph's drawing's opacity there (letter_outline::colors).
  void match_coverage(bool on) { match_coverage_ = on; }
  // How the search finds each pixel's nearest segment: by each segment's
  // areas (segment_search.cpp), or by flooding from each segment's pixels
  // (segment_search_flood.cpp), whose cost does not grow with the reach;
  // automatic takes the one that costs less. The field is the same either
  // way, bit for bit.
  enum class search_way { automatic, areas, flood };
  void search_by(search_way way) { search_way_ = way; }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<segment>& segments() const { return segments_; }

  field_sample at(int x, int y) const;
  // at(xs[i], y)'s gradient for i < count, into nx[i] and ny[i]: a row's
  // pixels at once.
  void gradients(int y, const int* xs, int count, double* nx, double* ny) const;
  // Where the medial axis crosses pixel (x, y): the outline's nearest part
  // turns within it (two sides of a stem that face each other, the two
  // sides of a corner's mitre), so that delta there is the least (inside;
  // outside the greatest) of two planes, the pixel's own, through its
  // centre's delta with its gradient, and a 4-neighbour's, whose gradient
  // differs from it by more than 20 degrees and whose nearest point lies
  // more than 2 pixels from the pixel's (the most different one): that
  // second face's plane at the centre, its gradient, and the share of the
  // pixel where it holds (the two planes' line cutting the pixel's square,
  // pixel_spread). False where none does.
  struct second_face {
    double delta = 0, nx = 0, ny = 0, share = 0;
  };
  // (nx, ny): the pixel's own gradient, as at() gives it.
  bool medial(int x, int y, double nx, double ny, second_face& face) const;
  // at(x, y).delta alone, without the gradient's cost.
  double delta(int x, int y) const { return delta_[std::size_t(y) * std::size_t(width_) + std::size_t(x)]; }
  // Row y's deltas, as delta() reads them.
  const float* deltas(int y) const { return delta_.data() + std::size_t(y) * std::size_t(width_); }
  // delta at any point, in output pixels: from the nearest of the segments
  // found by the pixel under p and its eight neighbours, along the outline.
  double delta_at(double px, double py) const;

 private:
  void gradient(int x, int y, std::int32_t code, double& nx, double& ny) const;  // at()'s
  double sign_at(double px, double py) const;  // +1 inside, -1 outside, by the coverage or the polygons
  double sign_at_centre(int x, int y) const;    // sign_at(x + 0.5, y + 0.5), quicker
  double side(std::int32_t s, double px, double py, double qx, double qy) const;
  bool settled_side(std::int32_t s, double px, double py, double& d) const;
  void take_reach(field_reach reach);
  // What a pixel beyond its side's reach holds.
  double far_delta(bool inside) const { return inside ? reach_inside_ + 1 : -(reach_outside_ + 1); }
  // The raster's side of the build (raster_outline.cpp).
  bool trace(const coverage_raster& c, progress& p, int threads);  // false: stopped or too detailed
  bool merge_collinear(progress& p);
  void match_mask_coverage(int y);  // match_coverage's work on a row, once it is settled
  void match_glyph_coverage(const glyph_colors& colors);  // the same on the colour glyphs' edges
  void match_pixel(int x, int y, double a);  // one pixel's delta to cover the share a of it
  std::int32_t walk(std::int32_t s, double px, double py, double& d) const;
  bool search_segments(progress& p, float* best2, int threads);  // false: stopped
  bool flood_pays() const;
  void measured_ends(std::int32_t s, double& lo, double& hi) const;  // segment_search.cpp
  bool flood_segments(progress& p, float* best2);
  void smooth_normals();
  // The polygons' side of the build (outline_field.cpp).
  bool take_contours(const letter_outline& outline, progress& p);
  bool keep_boundary(const std::vector<contour_span>& spans, progress& p);

  const coverage_raster* coverage_ = nullptr;
  int width_ = 0, height_ = 0;
  double reach_ = 0, reach_inside_ = 0, reach_outside_ = 0;  // the larger side's, and each side's
  int window_ = 4, scale_ = 1;
  bool too_detailed_ = false;
  bool match_coverage_ = false;
  search_way search_way_ = search_way::automatic;
  std::vector<segment> segments_;
  std::vector<std::int32_t> next_, prev_;  // the neighbours along the outline, -1 none
  platform::large_vector<std::int32_t> nearest_;  // per output pixel: its segment and side (see build)
  platform::large_vector<float> delta_;           // per output pixel: delta at its centre
  std::vector<float> normals_;         // per segment: its smoothed normal, x and y
  // From polygons (no coverage): their sides as given (the outline's
  // segments are the parts of them that bound the filled region), and
  // their winding numbers.
  std::vector<segment> polygon_;
  polygon_winding winding_;
};

// The distance from (px, py) to the segment, and the nearest point on it.
double distance_to(const segment& s, double px, double py, double& qx, double& qy);

// Its square, as every search of the field measures it.
[[gnu::always_inline]] inline double distance2(const segment& s, double px, double py) {
  const double ax = s.x0, ay = s.y0;
  const double dx = double(s.x1) - ax, dy = double(s.y1) - ay;
  const double len2 = dx * dx + dy * dy;
  double t = 0;
  if (len2 > 0) t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
  const double ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return ex * ex + ey * ey;
}

// The distance from a pixel's centre to the straight edge that gives it
// coverage a (0..1), with (gx, gy) the edge's normal: Gustavson and Strand's
// exact inversion of the box-filtered half-plane (positive when the centre
// lies outside).
double edge_offset(double gx, double gy, double a);

}  // namespace render::style

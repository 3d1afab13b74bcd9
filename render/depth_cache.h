// The depth cache: what a full pass leaves behind so that the next render
// can replay the same depths without searching the source raster again.
//
// A full pass records the depth of every text pixel it visits as a code in
// a buffer of the raster's size: the difference to the depth of the text
// pixel before it, -1, 0 or +1. The first text pixel's depth is kept whole.
// A replay pass reads the codes back in the same order over the text bounds:
// the depth of a text pixel is the first depth plus the codes up to it,
// wrapping in eight bits.
// A difference outside -1..+1 cannot be coded: the cache is then broken and
// the next render must be a full pass.
//
// The cache also decides the kind of the next pass. It needs a full pass
// when it was never filled, when a full pass broke it or was stopped, when
// the caller invalidates it (the source raster repainted, the deepest edge
// depth left, a render interrupted by a window event), and when the text or
// the font differ from those it was last told of.
//
// The caller owns the cache; the pass writes it.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

#include "platform/font.h"
#include "render/fast_depth.h"

namespace render {

// The rectangle of the text pixels the last full pass visited, inclusive.
struct text_bounds {
  int left = 0, top = 0, right = 0, bottom = 0;

  void extend(int x, int y) {
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  friend bool operator==(const text_bounds&, const text_bounds&) = default;
};

class depth_cache {
 public:
  // A full pass comes next.
  bool needs_full_pass() const { return needs_full_; }
  void invalidate() { needs_full_ = true; }

  // Tells the cache the text and font the source raster is drawn from.
  // Returns whether they differ from those it was last told (text, colour,
  // face name, size as its low 16 bits, style, in that order); a change
  // invalidates the cache. The first call always reports a change.
  bool note_source(const QString& text, const platform::font_spec& font);

  const text_bounds& bounds() const { return bounds_; }
  // The depth of the first text pixel of the last full pass.
  std::int8_t first_depth() const { return first_num_; }

  // --- The pass's side.

  // Starts recording a full pass over a raster of the given size: every
  // code 0, the bounds empty (the first text pixel sets all four).
  void begin_recording(int width, int height);

  // The recording of a run of rows, in scan order. The codes go straight
  // into the cache; the bounds and the first depth are kept here, to be
  // joined with those of the other runs (bands of rows recorded at once
  // join in row order). last is the depth of the text pixel before the run,
  // -1 for none: the first text pixel of the pass keeps its depth whole.
  class recorder {
   public:
    recorder(depth_cache& cache, int last) : cache_(cache), last_(last), bounds_(cache.empty_bounds()) {}
    // Records the depth of the text pixel (x, y). Returns false when its
    // difference to the previous depth cannot be coded; the pixel keeps no
    // code and the cache is broken.
    bool record(std::int8_t depth, int x, int y) {
      bounds_.extend(x, y);
      if (last_ == -1) {
        first_ = last_ = depth;
        return true;
      }
      const int d = int(depth) - last_;
      last_ = depth;
      if (d < -1 || d > 1) return false;
      cache_.codes_[cache_.index(x, y)] = static_cast<std::int8_t>(d);
      return true;
    }
    const text_bounds& bounds() const { return bounds_; }
    int first() const { return first_; }  // -1: the first text pixel was not in this run
    int last() const { return last_; }

   private:
    depth_cache& cache_;
    int last_;
    int first_ = -1;
    text_bounds bounds_;
  };

  // Ends a recording: the runs' bounds joined, the first depth if a run
  // had the first text pixel; a completed pass leaves the cache ready for a
  // replay, a broken one needing a full pass.
  void finish_recording(const text_bounds& bounds, int first, bool broken) {
    bounds_ = bounds;
    if (first != -1) first_num_ = static_cast<std::int8_t>(first);
    needs_full_ = broken;
  }
  text_bounds empty_bounds() const { return {width_ - 1, height_ - 1, 1, 1}; }

  // The code of the text pixel (x, y); 0 outside the recorded raster and
  // where none was recorded (the first text pixel among them).
  int code(int x, int y) const {
    return x >= 0 && y >= 0 && x < width_ && y < height_ ? codes_[index(x, y)] : 0;
  }

  // The distance map of the fast depth search, kept between passes so that
  // its memory is reused.
  fast_depth& depths() { return fast_; }

 private:
  std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
  }

  bool needs_full_ = true;
  text_bounds bounds_;
  std::vector<std::int8_t> codes_;
  int width_ = 0, height_ = 0;
  std::int8_t first_num_ = 0;
  fast_depth fast_;

  // What the source raster was last drawn from.
  bool source_known_ = false;
  QString text_;
  platform::bgr_color color_ = 0;
  QString font_name_;
  std::uint16_t font_size_ = 0;
  std::uint8_t font_style_ = 0;
};

}  // namespace render

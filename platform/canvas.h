// A drawing surface: an RGB32 image with the drawing operations the program
// relies on, each with an exact pixel coverage.
//
// Coordinates are pixels, x to the right and y downwards, origin at the
// top-left pixel. Colours are bgr_color (0x00BBGGRR). Every operation is clipped
// to the surface; a read outside it gives colors::invalid (0xFFFFFFFF).
//
// Rectangle(x1, y1, x2, y2) excludes its right and bottom edges:
//   solid pen: paints x1..x2-1 by y1..y2-1, the one-pixel border in the pen
//              colour and the inside in the brush colour;
//   clear pen: paints only x1..x2-2 by y1..y2-2, in the brush colour, so that
//              (x, y, x + 2, y + 2) paints exactly the pixel (x, y).
//
// Writes collect a dirty rectangle; whoever shows the surface takes it with
// take_dirty(). on_dirty runs when a clean surface is first written.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QRect>
#include <QString>

#include "platform/color.h"
#include "platform/font.h"

namespace platform {

enum class pen_style { solid = 0, clear = 5 };

struct pen_spec {
  bgr_color color = colors::black;
  pen_style style = pen_style::solid;
};

struct brush_spec {
  bgr_color color = colors::white;
};

class canvas {
 public:
  canvas() = default;
  canvas(int width, int height, bgr_color fill = colors::white);
  // A copy has pixels of its own (and no on_dirty); a move takes them.
  canvas(const canvas& other);
  canvas& operator=(const canvas& other);
  canvas(canvas&& other) noexcept;
  canvas& operator=(canvas&& other) noexcept;

  int width() const { return width_; }
  int height() const { return height_; }

  // A new surface of the given size, all one colour. Pen, brush and font stay.
  void reset(int width, int height, bgr_color fill);

  // The colour of a pixel, or colors::invalid outside the surface.
  bgr_color pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return colors::invalid;
    return from_raw(row(y)[x]);
  }
  // Sets a pixel; a point outside the surface is ignored.
  void set_pixel(int x, int y, bgr_color c) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    row(y)[x] = to_raw(resolve(c));
    mark_dirty(x, y, x + 1, y + 1);
  }

  pen_spec pen;
  brush_spec brush;
  font_spec font;

  void rectangle(int x1, int y1, int x2, int y2);
  void fill(bgr_color c);

  // Size of a text in the canvas's font, letter_spacing pixels added after
  // each character; 0 when it cannot be measured.
  int text_width(const QString& s, int letter_spacing = 0) const;
  int text_height(const QString& s) const;
  // Draws s with the top-left of its text cell at (x, y): glyphs in the font
  // colour on the cell's background in the brush colour; with background
  // false, the glyphs alone over what the canvas holds.
  void text_out(int x, int y, const QString& s, int letter_spacing = 0, bool background = true);

  // Paints a picture at its own size with its top-left at (x, y).
  void draw(int x, int y, const QImage& picture);
  // Copies src_rect of src into dst_rect of this canvas (right and bottom
  // edges excluded; both rectangles of one size).
  void copy_rect(const QRect& dst_rect, const canvas& src, const QRect& src_rect);

  // Raw rows (0xFFRRGGBB), for loops that walk the surface themselves.
  const std::uint32_t* row(int y) const { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  std::uint32_t* row(int y) { return bits_ + static_cast<std::ptrdiff_t>(y) * stride_; }
  // After raw writes, tells the canvas which area changed.
  void mark_dirty(int x1, int y1, int x2, int y2) {
    if (x1 >= x2 || y1 >= y2) return;
    if (dirty_x1_ >= dirty_x2_) {
      dirty_x1_ = x1; dirty_y1_ = y1; dirty_x2_ = x2; dirty_y2_ = y2;
      if (on_dirty) on_dirty();
      return;
    }
    if (x1 < dirty_x1_) dirty_x1_ = x1;
    if (y1 < dirty_y1_) dirty_y1_ = y1;
    if (x2 > dirty_x2_) dirty_x2_ = x2;
    if (y2 > dirty_y2_) dirty_y2_ = y2;
  }

  // The area written since the last call, and clean again.
  QRect take_dirty();
  bool dirty() const { return dirty_x1_ < dirty_x2_; }
  std::function<void()> on_dirty;

  // The pixels as an image. It shares them: take copy() to keep a snapshot.
  const QImage& image() const { return image_; }

 private:
  void adopt(QImage image);
  void fill_rect(int x1, int y1, int x2, int y2, bgr_color c);  // x2, y2 excluded, clipped

  QImage image_;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  std::ptrdiff_t stride_ = 0;  // in pixels
  int dirty_x1_ = 0, dirty_y1_ = 0, dirty_x2_ = 0, dirty_y2_ = 0;
};

}  // namespace platform

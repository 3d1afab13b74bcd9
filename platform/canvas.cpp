/*
 * A drawing surface over a 32-bit QImage whose pixels are written directly through a cached
 * pointer. adopt() is where a new image comes in, and it renews the pointer, size and stride
 * together. The drawing methods clip to the canvas and pass the area they touched to mark_dirty();
 * take_dirty() hands that area out and clears it. Copies own their pixels, and a canvas moved from
 * is left empty.
 */
#include "platform/canvas.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

namespace platform {

namespace {

// 96 pixels per inch, so that fonts measure alike on every surface.
constexpr int dots_per_meter = 3780;

QImage new_image(int width, int height, bgr_color fill) {
  // A negative side counts as 0, and a side of 0 gives a null image, which adopt() turns into a 0
  // x 0 canvas.
  QImage img(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  img.setDotsPerMeterX(dots_per_meter);
  img.setDotsPerMeterY(dots_per_meter);
  if (!img.isNull()) img.fill(QColor::fromRgb(to_raw(resolve(fill))));
  return img;
}

}  // namespace

canvas::canvas(int width, int height, bgr_color fill) { adopt(new_image(width, height, fill)); }

canvas::canvas(const canvas& other) : pen(other.pen), brush(other.brush), font(other.font) {
  // A deep copy: writes through bits_ bypass QImage's copy on write, so two canvases on one buffer
  // would paint over each other.
  adopt(other.image_.copy());
}

canvas& canvas::operator=(const canvas& other) {
  if (this == &other) return *this;
  pen = other.pen;
  brush = other.brush;
  font = other.font;
  adopt(other.image_.copy());
  // Every pixel may have changed. This follows adopt() because it needs the new size.
  mark_dirty(0, 0, width_, height_);
  return *this;
}

canvas::canvas(canvas&& other) noexcept : pen(other.pen), brush(other.brush), font(std::move(other.font)) {
  adopt(std::move(other.image_));
  // Resets the source's pointer and size, which would otherwise still describe pixels that belong
  // to this canvas now.
  other.adopt(QImage());
}

canvas& canvas::operator=(canvas&& other) noexcept {
  // Needed here for more than speed: moving a canvas to itself would end by adopting the empty
  // image and lose the picture.
  if (this == &other) return *this;
  pen = other.pen;
  brush = other.brush;
  font = std::move(other.font);
  adopt(std::move(other.image_));
  other.adopt(QImage());
  mark_dirty(0, 0, width_, height_);
  return *this;
}

// Replaces the pixels and the size; pen, brush and font stay as they were.
void canvas::reset(int width, int height, bgr_color fill) {
  adopt(new_image(width, height, fill));
  mark_dirty(0, 0, width_, height_);
}

// Pixel reads and writes go straight to the image's memory: the image is
// detached once here and never shared for writing afterwards.
void canvas::adopt(QImage image) {
  image_ = std::move(image);
  if (image_.isNull()) {
    bits_ = nullptr;
    width_ = height_ = 0;
    stride_ = 0;
    return;
  }
  // bits() detaches a shared image, so the pointer is taken only after image_ holds it. The cast
  // needs a format of 4 bytes a pixel.
  bits_ = reinterpret_cast<std::uint32_t*>(image_.bits());
  width_ = image_.width();
  height_ = image_.height();
  // Counted in pixels, not bytes, to suit the type of bits_.
  stride_ = image_.bytesPerLine() / 4;
}

void canvas::fill(bgr_color c) { fill_rect(0, 0, width(), height(), c); }

// x2 and y2 are excluded. On a canvas 8 wide, x from -5 to 10 is clipped to columns 0 to 7.
void canvas::fill_rect(int x1, int y1, int x2, int y2, bgr_color c) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width());
  y2 = std::min(y2, height());
  // Also keeps std::fill from getting a range whose end lies before its start.
  if (x1 >= x2 || y1 >= y2) return;
  const std::uint32_t raw = to_raw(resolve(c));
  for (int y = y1; y < y2; ++y) std::fill(row(y) + x1, row(y) + x2, raw);
  mark_dirty(x1, y1, x2, y2);
}

void canvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  if (pen.style == pen_style::clear) {
    // Without a pen the last column and row are left out: corners 0,0 and 10,10 fill 0 to 8 each
    // way, where a pen reaches 9.
    fill_rect(x1, y1, x2 - 1, y2 - 1, brush.color);
    return;
  }
  if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
  fill_rect(x1, y1, x2, y2, pen.color);
  // Painted over the pen's colour, leaving a frame one pixel wide. A rectangle 2 wide has no
  // inside and stays all frame.
  fill_rect(x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush.color);
}

int canvas::text_width(const QString& s, int letter_spacing) const {
  // Measured against the image, as text_out() does, so that both agree on the width.
  return std::max(QFontMetrics(to_qfont(font, letter_spacing), &image_).horizontalAdvance(s), 0);
}

int canvas::text_height(const QString&) const {
  return std::max(QFontMetrics(to_qfont(font), &image_).height(), 0);
}

void canvas::text_out(int x, int y, const QString& s, int letter_spacing, bool background) {
  if (image_.isNull()) return;
  const QFont f = to_qfont(font, letter_spacing);
  const QFontMetrics fm(f, &image_);
  const int w = std::max(fm.horizontalAdvance(s), 0);
  const int h = fm.height();
  {
    // The block ends the painter before bits() is called below.
    QPainter p(&image_);
    // With smoothing off, a text pixel gets the font's colour itself and no blend with the
    // background.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    if (background) p.fillRect(QRect(x, y, w, h), to_qcolor(brush.color));
    p.setFont(f);
    p.setPen(to_qcolor(font.color));
    // y is the top of the text, but drawText wants the baseline, hence the ascent.
    p.drawText(QPoint(x, y + fm.ascent()), s);
  }
  // A painter detaches a shared image; keep pointing at the pixels it drew.
  bits_ = reinterpret_cast<std::uint32_t*>(image_.bits());
  mark_dirty(std::max(x, 0), std::max(y, 0), std::min(x + w, width()), std::min(y + h, height()));
}

void canvas::draw(int x, int y, const QImage& picture) {
  if (image_.isNull() || picture.isNull()) return;
  // Brings any format to 4 bytes a pixel, so that rows can be copied as they are; nothing is
  // blended.
  const QImage src = picture.convertToFormat(QImage::Format_RGB32);
  const int x1 = std::max(x, 0), y1 = std::max(y, 0);
  const int x2 = std::min(x + src.width(), width()), y2 = std::min(y + src.height(), height());
  if (x1 >= x2 || y1 >= y2) return;
  for (int yy = y1; yy < y2; ++yy) {
    const auto* s = reinterpret_cast<const std::uint32_t*>(src.constScanLine(yy - y));
    // The picture's column is the canvas column less x: at x = -3 the copy starts with its column
    // 3.
    std::copy(s + (x1 - x), s + (x2 - x), row(yy) + x1);
  }
  mark_dirty(x1, y1, x2, y2);
}

void canvas::copy_rect(const QRect& dst_rect, const canvas& src, const QRect& src_rect) {
  // Rectangles are given as left, top, right, bottom with right and bottom
  // excluded; a QRect holds them as left, top, width, height.
  const int w = std::min(dst_rect.width(), src_rect.width());
  const int h = std::min(dst_rect.height(), src_rect.height());
  for (int j = 0; j < h; ++j) {
    const int dy = dst_rect.top() + j, sy = src_rect.top() + j;
    if (dy < 0 || dy >= height()) continue;
    for (int i = 0; i < w; ++i) {
      const int dx = dst_rect.left() + i, sx = src_rect.left() + i;
      if (dx < 0 || dx >= width()) continue;
      const bgr_color c = src.pixel(sx, sy);
      // Where the source gives colors::invalid, the old pixel stays.
      if (c != colors::invalid) row(dy)[dx] = to_raw(c);
    }
  }
  mark_dirty(std::max(dst_rect.left(), 0), std::max(dst_rect.top(), 0),
             std::min(dst_rect.left() + w, width()), std::min(dst_rect.top() + h, height()));
}

QRect canvas::take_dirty() {
  if (!dirty()) return {};
  // The stored right and bottom are excluded, but this QRect constructor includes its second
  // point: 0 to 10 has to give a width of 10.
  QRect r(QPoint(dirty_x1_, dirty_y1_), QPoint(dirty_x2_ - 1, dirty_y2_ - 1));
  dirty_x1_ = dirty_y1_ = dirty_x2_ = dirty_y2_ = 0;
  return r;
}

}  // namespace platform

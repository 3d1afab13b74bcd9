// The window and its dialogs as they were designed: every place and size in
// pixels at 96 pixels per inch, scaled to the screen (never below 1), and
// fonts given by their pixel height.
#pragma once

#include <algorithm>

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

// The scale of w's screen against the designed 96 pixels per inch, at
// least 1.
inline double design_scale(const QWidget& w) { return std::max(1.0, w.logicalDpiY() / 96.0); }

// family at pixel_height pixels, bold and italic together or neither.
inline QFont designed_font(const char* family, int pixel_height, bool bold_italic = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixel_height);
  f.setBold(bold_italic);
  f.setItalic(bold_italic);
  return f;
}

// Designed lengths and rectangles at a scale.
class design_grid {
 public:
  explicit design_grid(double scale) : scale_(scale) {}

  int s(int v) const { return static_cast<int>(v * scale_ + 0.5); }
  void place(QWidget* w, int x, int y, int width, int height) const {
    w->setGeometry(s(x), s(y), s(width), s(height));
  }
  void place(QWidget* w, const QRect& r) const { place(w, r.x(), r.y(), r.width(), r.height()); }

 private:
  double scale_;
};

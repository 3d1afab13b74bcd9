// The benchmarks' large mask: 4096 x 2048, strokes of random thickness (up
// to 80 pixels) and direction until 35% of it is text, black on silver.
// Fixed seed: every run times the same mask.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include <QImage>
#include <QPainter>

#include "platform/canvas.h"

namespace bench {

inline QImage make_mask_image() {
  constexpr int w = 4096, h = 2048;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  std::mt19937 rng(4096);
  std::uniform_int_distribution<int> px(-100, w + 100), py(-100, h + 100), len(50, 600), thick(3, 80);
  std::uniform_real_distribution<double> angle(0, 6.2832);
  const auto text_share = [&] {
    std::int64_t n = 0;
    for (int y = 0; y < h; y += 4) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(img.constScanLine(y));
      for (int x = 0; x < w; x += 4) n += (row[x] & 0xFFFFFF) != 0xC0C0C0;
    }
    return double(n) / (double(w / 4) * (h / 4));
  };
  while (text_share() < 0.35) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 20; ++i) {
      p.setPen(QPen(Qt::black, thick(rng), Qt::SolidLine, Qt::RoundCap));
      const int x = px(rng), y = py(rng), l = len(rng);
      const double a = angle(rng);
      p.drawLine(x, y, x + int(l * std::cos(a)), y + int(l * std::sin(a)));
    }
  }
  return img;
}

inline platform::canvas make_mask() {
  const QImage img = make_mask_image();
  platform::canvas c(img.width(), img.height(), platform::colors::silver);
  c.draw(0, 0, img);
  return c;
}

}  // namespace bench

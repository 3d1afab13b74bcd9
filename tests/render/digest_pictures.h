// Digests of the style pass's pictures that a reviewer can read.
//
// A byte test holds each render by a digest; beside it, in
// tests/render/style_bytes/, it keeps the picture that digest stands for (a
// few kilobytes each: the scenes are small, so that a clone holds them and
// a changed digest can always be shown against the picture it had, without
// building an older commit). When the digest differs, check() writes the
// new picture, a difference picture and a one-line summary under the build
// tree and says where. scripts/record_digests.sh records the digests and
// pictures again (TITLORA_RECORD_DIGESTS names the file where the test
// lists what it changed) and prints the summaries for the commit message.
//
// A picture is the pass's two outputs side by side: the straight-alpha
// ARGB on the left, the opaque picture on the right; PNG keeps both exactly.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>

#include "render/style/style_pass.h"

namespace digest_pictures {

// FNV-1a over the ARGB picture's bytes, then the opaque one's, with the size.
inline std::uint64_t digest(int width, int height, const render::style::style_pixels& argb,
                            const render::style::style_pixels& rgb) {
  std::uint64_t h = 1469598103934665603ull;
  const auto eat = [&h](const render::style::style_pixels& v) {
    for (std::uint32_t p : v)
      for (int k = 0; k < 4; ++k) h = (h ^ ((p >> (8 * k)) & 0xFF)) * 1099511628211ull;
  };
  eat(argb);
  eat(rgb);
  return h ^ std::uint64_t(width) << 32 ^ std::uint64_t(height);
}
inline std::uint64_t digest(const render::style::style_output& out) {
  return digest(out.width, out.height, out.argb, out.rgb);
}

inline std::string hex(std::uint64_t v) {
  char s[32];
  std::snprintf(s, sizeof s, "0x%016llx", static_cast<unsigned long long>(v));
  return s;
}

inline QImage picture_of(const render::style::style_output& out) {
  QImage image(2 * out.width, out.height, QImage::Format_ARGB32);
  for (int y = 0; y < out.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < out.width; ++x) {
      const std::size_t i = std::size_t(y) * std::size_t(out.width) + std::size_t(x);
      row[x] = out.argb[i], row[out.width + x] = out.rgb[i];
    }
  }
  return image;
}

// The digest of a picture made by picture_of(); 0 for one that is not.
inline std::uint64_t digest_of_picture(const QImage& picture) {
  if (picture.isNull() || picture.width() % 2 != 0) return 0;
  const QImage p = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = p.width() / 2, h = p.height();
  render::style::style_pixels argb, rgb;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(p.constScanLine(y));
    argb.insert(argb.end(), row, row + w);
    rgb.insert(rgb.end(), row + w, row + 2 * w);
  }
  return digest(w, h, argb, rgb);
}

// How two pictures made by picture_of() differ: the output pixels with any
// channel changed in either half, the largest change of a channel, the box
// around them in the output's coordinates, and which halves changed.
struct difference {
  long changed = 0;
  int largest = 0;
  QRect box;
  bool in_argb = false, in_opaque = false, resized = false;
};

inline int largest_change(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int k = 0; k < 32; k += 8) most = std::max(most, std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)));
  return most;
}

inline difference compare(const QImage& before, const QImage& after) {
  difference d;
  const int w = after.width() / 2;
  if (before.size() != after.size()) {
    d.resized = true, d.changed = long(w) * after.height(), d.largest = 255, d.box = QRect(0, 0, w, after.height());
    return d;
  }
  const QImage a = before.convertToFormat(QImage::Format_ARGB32), b = after.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < b.height(); ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const int argb = largest_change(ra[x], rb[x]), opaque = largest_change(ra[w + x], rb[w + x]);
      if (argb == 0 && opaque == 0) continue;
      d.in_argb = d.in_argb || argb > 0, d.in_opaque = d.in_opaque || opaque > 0;
      ++d.changed, d.largest = std::max({d.largest, argb, opaque}), d.box |= QRect(x, y, 1, 1);
    }
  }
  return d;
}

// The new picture dimmed to a quarter where nothing changed, and red where
// a pixel did, brighter the larger its change.
inline QImage difference_picture(const QImage& before, const QImage& after) {
  QImage out(after.size(), QImage::Format_RGB32);
  const QImage b = after.convertToFormat(QImage::Format_ARGB32);
  const bool same_size = before.size() == after.size();
  const QImage a = same_size ? before.convertToFormat(QImage::Format_ARGB32) : b;
  for (int y = 0; y < b.height(); ++y) {
    const auto* ra = reinterpret_cast<const std::uint32_t*>(a.constScanLine(y));
    const auto* rb = reinterpret_cast<const std::uint32_t*>(b.constScanLine(y));
    auto* ro = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    for (int x = 0; x < b.width(); ++x) {
      const int most = same_size ? largest_change(ra[x], rb[x]) : 255;
      const int grey = qGray(rb[x]) * qAlpha(rb[x]) / 255 / 4;
      ro[x] = most == 0 ? qRgb(grey, grey, grey) : qRgb(96 + (159 * most + 127) / 255, 0, 0);
    }
  }
  return out;
}

// One line: "N pixels changed, largest difference D, in x a..b y c..d", and
// in which picture when only one changed.
inline std::string summary(const difference& d) {
  if (d.resized) return "the picture's size changed";
  if (d.changed == 0) return "no pixel changed";
  char s[200];
  const QRect& b = d.box;
  std::snprintf(s, sizeof s, "%ld pixels changed, largest difference %d, in x %d..%d y %d..%d%s", d.changed,
                d.largest, b.left(), b.right(), b.top(), b.bottom(),
                !d.in_argb ? " (the opaque picture only)" : !d.in_opaque ? " (the ARGB picture only)" : "");
  return s;
}

inline QString reference_path(const std::string& name) {
  return QStringLiteral(TITLORA_SOURCE_DIR "/tests/render/style_bytes/%1.png").arg(QString::fromStdString(name));
}
inline QString output_dir() { return QStringLiteral(TITLORA_TEST_OUTPUT_DIR "/style_bytes"); }

// Checks out against the expected digest. Empty when they agree and the
// reference picture is the one the digest stands for; otherwise what
// differs and where the pictures were written (once per name and run).
inline std::string check(const std::string& name, const render::style::style_output& out, std::uint64_t expected) {
  const std::uint64_t got = digest(out);
  const QImage reference(reference_path(name));
  const bool reference_current = digest_of_picture(reference) == expected;
  if (got == expected && reference_current) return {};
  static std::set<std::string> written;
  const bool first = written.insert(name).second;
  const QImage now = picture_of(out);
  const std::string line = reference.isNull() ? "no reference picture" : summary(compare(reference, now));
  if (const char* record = std::getenv("TITLORA_RECORD_DIGESTS"); record && *record) {
    if (first) {
      QDir().mkpath(QFileInfo(reference_path(name)).path());
      now.save(reference_path(name), "PNG");
      if (FILE* f = std::fopen(record, "a")) {
        std::fprintf(f, "%s %s %s %s\n", name.c_str(), hex(expected).c_str(), hex(got).c_str(), line.c_str());
        std::fclose(f);
      }
    }
    return {};
  }
  if (got == expected)
    return name + ": the digest holds but " + reference_path(name).toStdString() +
           (reference.isNull() ? " is missing" : " is not its picture") + "; run scripts/record_digests.sh";
  const QString base = output_dir() + '/' + QString::fromStdString(name);
  if (first) {
    QDir().mkpath(output_dir());
    now.save(base + ".new.png", "PNG");
    if (!reference.isNull()) difference_picture(reference, now).save(base + ".diff.png", "PNG");
    QFile f(base + ".txt");
    if (f.open(QIODevice::WriteOnly)) f.write((name + ": " + line + "\n").c_str());
  }
  return name + ": digest " + hex(got) + ", expected " + hex(expected) + ": " + line + "; new picture, difference and summary in " +
         base.toStdString() + ".{new.png,diff.png,txt}";
}

}  // namespace digest_pictures

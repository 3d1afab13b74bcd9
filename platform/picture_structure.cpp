#include "platform/picture_structure.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <QIODevice>
#include <QtEndian>

#include "platform/picture.h"
#include "platform/png_check.h"

namespace platform {

namespace {

const QByteArray png_signature("\x89PNG\r\n\x1a\n", 8);

unsigned byte_at(const QByteArray& d, qsizetype at) { return static_cast<unsigned char>(d[at]); }

// A chunk that makes the pixels: every critical chunk (an upper-case first
// letter; libpng refuses the ones it does not know) and the transparency.
bool pixel_chunk(const char* type) { return (type[0] & 0x20) == 0 || QByteArrayView(type, 4) == "tRNS"; }

// The PNG that runs from begin to end in data, checked chunk by chunk:
// libpng takes each chunk's declared length at its word and allocates that
// much (up to 2 GiB) before it finds that the data end short, outside the
// reader's allocation limit. Gives the reason it is cut short, or an empty
// text; kept, when given, receives the signature and the pixel chunks.
QString png_cut_short(const QByteArray& data, qint64 begin, qint64 end, QByteArray* kept) {
  if (kept) *kept = png_signature;
  bool image_data = false;
  for (qint64 at = begin + 8;; ) {
    if (at + 8 > end) return QStringLiteral("the file is cut short: it ends before its IEND chunk");
    const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
    const char* type = data.constData() + at + 4;
    if (qint64(length) + 12 > end - at)
      return QStringLiteral("the file is cut short: a chunk of %1 bytes runs past its end").arg(length);
    if (kept && pixel_chunk(type)) kept->append(data.constData() + at, qsizetype(length) + 12);
    if (QByteArrayView(type, 4) == "IDAT") image_data = true;
    if (QByteArrayView(type, 4) == "IEND") break;
    at += qint64(length) + 12;
  }
  if (!image_data) return QStringLiteral("the file is cut short: it holds no image data");
  return {};
}

// The same for the PNG images inside an icon or cursor (whose directory
// gives each image's place and size); kept receives the icon with each PNG
// image reduced to its pixel chunks, added at the end, and the directory
// pointing there (the other images stay where they are, as their reader
// may read past their declared size).
QString icon_cut_short(const QByteArray& data, QByteArray& kept) {
  kept = data;
  const qint64 size = data.size();
  const int count = qFromLittleEndian<quint16>(data.constData() + 4);
  for (qint64 i = 6; i < std::min<qint64>(size, 6 + 16 * qint64(count)) - 15; i += 16) {
    const qint64 length = qFromLittleEndian<quint32>(data.constData() + i + 8);
    const qint64 offset = qFromLittleEndian<quint32>(data.constData() + i + 12);
    if (offset + 8 > size || data.mid(offset, 8) != png_signature) continue;
    QByteArray pixels;
    if (QString cut = png_cut_short(data, offset, std::min(size, offset + length), &pixels); !cut.isEmpty())
      return cut;
    qToLittleEndian<quint32>(quint32(pixels.size()), kept.data() + i + 8);
    qToLittleEndian<quint32>(quint32(kept.size()), kept.data() + i + 12);
    kept += pixels;
  }
  return {};
}

// A JPEG walked marker by marker: the reason it is cut short (it ends
// before its end-of-image marker) or holds too many scans, or an empty text.
// Inside a scan's entropy-coded data, 0xFF is followed by a stuffed 0x00,
// a restart marker or more 0xFF; anything else is the next marker.
QString jpeg_problem(const QByteArray& d) {
  const QString cut = QStringLiteral("the file is cut short: it ends before its end-of-image marker");
  const qsizetype n = d.size();
  qsizetype at = 2;
  int scans = 0;
  qint64 width = 0, height = 0;  // from the frame's header, before any scan
  for (;;) {
    // The decoder passes over any bytes before a marker, as this does.
    while (at < n && byte_at(d, at) != 0xFF) ++at;
    while (at < n && byte_at(d, at) == 0xFF) ++at;
    if (at >= n) return cut;
    const unsigned marker = byte_at(d, at++);
    if (marker == 0xD9) return {};
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (at + 2 > n) return cut;
    const qsizetype length = qFromBigEndian<quint16>(d.constData() + at);
    if (at + length > n) return cut;
    // A frame's header (SOF0 to SOF15; C4, C8 and CC are other markers):
    // precision, height, width.
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC && length >= 7)
      height = qFromBigEndian<quint16>(d.constData() + at + 3), width = qFromBigEndian<quint16>(d.constData() + at + 5);
    at += std::max<qsizetype>(length, 2);
    if (marker != 0xDA) continue;
    if (++scans > max_jpeg_scans)
      return QStringLiteral("the picture has more than %1 scans, the most that is read").arg(max_jpeg_scans);
    // Each scan is a pass over the whole picture, empty or not.
    if (scans * width * height > max_jpeg_scan_pixels)
      return QStringLiteral("the picture's %1 scans of %2 x %3 pixels pass over more than %4 pixels, the most "
                            "that is read: save it with fewer scans (not progressive) or smaller")
          .arg(scans)
          .arg(width)
          .arg(height)
          .arg(max_jpeg_scan_pixels);
    for (;;) {
      const char* ff = static_cast<const char*>(std::memchr(d.constData() + at, 0xFF, size_t(n - at)));
      if (!ff || ff + 1 >= d.constData() + n) return cut;
      at = ff - d.constData();
      const unsigned next = byte_at(d, at + 1);
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) at += 2;
      else if (next == 0xFF) at += 1;
      else break;
    }
  }
}

// An X bitmap whose hexadecimal bytes are fewer than its defined width and
// height take (Qt leaves the missing rows blank, and no error): each byte
// is "0x" and two hexadecimal digits, eight pixels of a row, each row
// starting on a new byte.
QString xbm_cut_short(const QByteArray& d) {
  qint64 width = -1, height = -1;
  const auto defined = [&](QByteArrayView suffix) {
    const qsizetype at = d.indexOf(suffix);
    if (at < 0) return qint64(-1);
    qsizetype i = at + suffix.size();
    while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
    qint64 v = 0;
    const qsizetype first = i;
    for (; i < d.size() && d[i] >= '0' && d[i] <= '9' && v <= INT_MAX; ++i) v = v * 10 + (d[i] - '0');
    // Beyond an int, the reader refuses the size itself.
    return i > first && v <= INT_MAX ? v : qint64(-1);
  };
  width = defined("_width"), height = defined("_height");
  const qsizetype body = d.indexOf('{');
  if (width <= 0 || height <= 0 || body < 0) return {};
  const qint64 needed = (width + 7) / 8 * height;
  qint64 held = 0;
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (qsizetype at = d.indexOf("0x", body); at >= 0 && held < needed; at = d.indexOf("0x", at + 2))
    if (at + 3 < d.size() && hex(d[at + 2]) && hex(d[at + 3])) ++held;
  if (held >= needed) return {};
  return QStringLiteral("the file is cut short: it defines %1 x %2 pixels, %3 bytes, and holds %4")
      .arg(width)
      .arg(height)
      .arg(needed)
      .arg(held);
}

}  // namespace

file_kind kind_of(const QByteArray& head) {
  if (head.startsWith(png_signature)) return file_kind::png;
  if (head.startsWith("#define")) return file_kind::xbm;
  if (head.startsWith("\xFF\xD8\xFF")) return file_kind::jpeg;
  if (head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0)
    return file_kind::icon;
  return file_kind::other;
}

// What is wrong with the structure of data, a whole file of kind, or an
// empty text. A PNG or an icon keeps only what the decoder is given of it.
QString structure_problem(file_kind kind, QByteArray& data) {
  QString problem;
  if (kind == file_kind::png) {
    QByteArray kept;
    problem = png_cut_short(data, 0, data.size(), &kept);
    data = kept;
    if (problem.isEmpty()) problem = png_damage(data, false);
  } else if (kind == file_kind::jpeg) {
    problem = jpeg_problem(data);
  } else if (kind == file_kind::xbm) {
    problem = xbm_cut_short(data);
  } else {
    QByteArray kept;
    problem = icon_cut_short(data, kept);
    data = kept;
  }
  return problem;
}

// A Windows bitmap whose uncompressed rows, as its header declares them,
// end past the end of the file (Qt reads a cut-short bitmap with the
// missing rows black, and no error).
// Compressed bitmaps declare no size for their data.
QString bmp_cut_short(QIODevice& f) {
  const qint64 size = f.size();
  const QByteArray h = f.peek(34);
  if (h.size() < 26 || !h.startsWith("BM")) return {};
  const qint64 offset = qFromLittleEndian<quint32>(h.constData() + 10);
  const quint32 header = qFromLittleEndian<quint32>(h.constData() + 14);
  qint64 width = 0, height = 0, bits = 0, compression = 0;
  if (header == 12) {
    width = qFromLittleEndian<quint16>(h.constData() + 18);
    height = qFromLittleEndian<quint16>(h.constData() + 20);
    bits = qFromLittleEndian<quint16>(h.constData() + 24);
  } else if (header >= 40 && h.size() >= 34) {
    width = qFromLittleEndian<qint32>(h.constData() + 18);
    height = std::abs(qint64(qFromLittleEndian<qint32>(h.constData() + 22)));
    bits = qFromLittleEndian<quint16>(h.constData() + 28);
    compression = qFromLittleEndian<quint32>(h.constData() + 30);
  } else {
    return {};
  }
  // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store every row whole.
  if ((compression != 0 && compression != 3 && compression != 6) || width <= 0 || height <= 0 || bits <= 0)
    return {};
  // Rows are padded to 4 bytes, the last one too: Qt reads a row whole or
  // leaves it black.
  // Below 2^47 bytes a row; their product may pass 2^63, hence the division.
  const qint64 row = (width * bits + 31) / 32 * 4;
  const qint64 room = size - offset;
  if (room >= 0 && height <= room / row) return {};
  return QStringLiteral("the file is cut short: its header declares %1 rows of %2 bytes from byte %3, "
                        "and it has %4 bytes")
      .arg(height)
      .arg(row)
      .arg(offset)
      .arg(size);
}

}  // namespace platform

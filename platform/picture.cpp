#include "platform/picture.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSize>
#include <QtEndian>

#include <unistd.h>

#include "platform/local_file.h"
#include "platform/png_check.h"

namespace platform {

namespace {

const QByteArray png_signature("\x89PNG\r\n\x1a\n", 8);

// The largest file read whole into memory (a PNG, a JPEG, an icon): more
// than any such picture within the pixel limit takes, 16 bits a channel
// and uncompressed included.
constexpr qint64 max_file_mib = 4 * max_picture_mib;

bool too_large(QSize size) {
  return std::int64_t(size.width()) * size.height() * 4 > std::int64_t(max_picture_mib) << 20;
}

// Above dense_pixels, a picture whose file holds less than a byte for
// every max_pixels_per_byte of its pixels: the header promises what the
// data cannot fill (a compressed bitmap's single end code, a GIF's screen
// around a tiny image), or pixels of one colour nobody needs so many of.
bool too_sparse(QSize size, qint64 file_bytes) {
  const qint64 pixels = qint64(size.width()) * size.height();
  return pixels > dense_pixels && pixels / max_pixels_per_byte > file_bytes;
}

QString too_sparse_reason(QSize size, qint64 file_bytes) {
  return QStringLiteral("the picture is %1 x %2 pixels in a file of %3 bytes: above %4 pixels, a picture needs a "
                        "byte of its file for every %5 pixels; give a smaller picture, or one less compressed")
      .arg(size.width())
      .arg(size.height())
      .arg(file_bytes)
      .arg(dense_pixels)
      .arg(max_pixels_per_byte);
}

QString too_large_reason(QSize size) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than %3 MiB")
      .arg(size.width())
      .arg(size.height())
      .arg(max_picture_mib);
}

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

// The warnings the decoders give while one picture is read in this thread.
// A decoder that meets the end of the data early says so in a warning and
// goes on, filling in what is missing. The hook is put in front of the
// program's message handler once, and passes every message on to it; it
// only takes note of the warnings of a thread that reads a picture.
class decoder_warnings {
 public:
  decoder_warnings() {
    static const QtMessageHandler installed = [] {
      previous_ = qInstallMessageHandler(take);
      return take;
    }();
    (void)installed;
    current_ = this;
  }
  ~decoder_warnings() { current_ = nullptr; }
  decoder_warnings(const decoder_warnings&) = delete;
  decoder_warnings& operator=(const decoder_warnings&) = delete;

  // The first warning about data that end early, or an empty text.
  QString premature_end() const {
    for (const QString& w : warnings_) {
      const QString lower = w.toLower();
      if (lower.contains(u"premature end") || lower.contains(u"not enough image data") ||
          lower.contains(u"truncated") || lower.contains(u"read error"))
        return QStringLiteral("the file is cut short: %1").arg(w);
    }
    return {};
  }

 private:
  static void take(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (current_ && type == QtWarningMsg) current_->warnings_ << message;
    if (previous_)
      previous_(type, context, message);
    else
      std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }

  static inline thread_local decoder_warnings* current_ = nullptr;
  static inline QtMessageHandler previous_ = nullptr;
  QStringList warnings_;
};

enum class file_kind { png, jpeg, icon, xbm, other };

file_kind kind_of(const QByteArray& head) {
  if (head.startsWith(png_signature)) return file_kind::png;
  if (head.startsWith("#define")) return file_kind::xbm;
  if (head.startsWith("\xFF\xD8\xFF")) return file_kind::jpeg;
  if (head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0)
    return file_kind::icon;
  return file_kind::other;
}

// The size the picture's header declares, or an invalid one. Qt's GIF reader
// tells none before it decodes, into a picture of the GIF's screen.
QSize declared_size(QImageReader& reader, const QByteArray& head) {
  if (head.size() >= 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a")))
    return QSize(qFromLittleEndian<quint16>(head.constData() + 6), qFromLittleEndian<quint16>(head.constData() + 8));
  return reader.size();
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

}  // namespace

QImage read_picture(const QString& file, QImage::Format format, QString& reason) {
  const int fd = open_regular_file(file, reason);
  if (fd < 0) return {};
  QFile f;
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    reason = f.errorString();
    return {};
  }
  // The kinds whose structure is checked before anything asks the reader
  // (which reads a PNG's chunks up to the pixels to tell its size) are
  // read whole, and decoded from memory.
  const QByteArray head = f.peek(10);
  const file_kind kind = kind_of(head);
  QByteArray data;
  QBuffer buffer(&data);
  QIODevice* source = &f;
  if (kind != file_kind::other) {
    if (f.size() > max_file_mib << 20) {
      reason = QStringLiteral("the file is larger than %1 MiB, more than a picture within the limit takes")
                   .arg(max_file_mib);
      return {};
    }
    data = f.readAll();
    if (f.error() != QFileDevice::NoError) {
      reason = f.errorString();
      return {};
    }
    if (const QString problem = structure_problem(kind, data); !problem.isEmpty()) {
      reason = problem;
      return {};
    }
    buffer.open(QIODevice::ReadOnly);
    source = &buffer;
  }

  // Asked before the reader moves through the file, told after the size.
  const QString bitmap_cut = kind == file_kind::other ? bmp_cut_short(f) : QString();
  QImageReader reader(source);
  // The allocation limit counts the bytes of the format the reader decodes
  // to: 16 bits a channel takes twice what 8 bits do, and is converted.
  // Only a PNG is asked: the JPEG reader tells an undefined format for
  // some headers, and no other kind decodes to more than 32 bits.
  const QImage::Format decoded = kind == file_kind::png ? reader.imageFormat() : QImage::Format_Invalid;
  const int depth = decoded > QImage::Format_Invalid && decoded < QImage::NImageFormats
                        ? QImage::toPixelFormat(decoded).bitsPerPixel()
                        : 32;
  QImageReader::setAllocationLimit(max_picture_mib * std::max(1, depth / 32));
  const QSize declared = declared_size(reader, head);
  if (declared.isValid() && too_large(declared)) {
    reason = too_large_reason(declared);
    return {};
  }
  if (!bitmap_cut.isEmpty()) {
    reason = bitmap_cut;
    return {};
  }
  const qint64 file_bytes = f.size();
  if (declared.isValid() && too_sparse(declared, file_bytes)) {
    reason = too_sparse_reason(declared, file_bytes);
    return {};
  }
  if (kind == file_kind::png) {
    if (const QString damage = png_damage(data); !damage.isEmpty()) {
      reason = damage;
      return {};
    }
  }
  QImage picture;
  {
    const decoder_warnings warnings;
    const bool read = reader.read(&picture);
    if (const QString cut = warnings.premature_end(); !cut.isEmpty()) {
      reason = cut;
      return {};
    }
    if (!read) {
      reason = reader.errorString();
      return {};
    }
  }
  // A picture always has a width and a height; one without either is of no
  // use to anyone who reads it.
  if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
    reason = QStringLiteral("the picture is empty");
    return {};
  }
  // The reader's limit counts the picture's own format, which may take one
  // bit a pixel; the conversion would take four bytes.
  if (too_large(picture.size())) {
    reason = too_large_reason(picture.size());
    return {};
  }
  if (too_sparse(picture.size(), file_bytes)) {
    reason = too_sparse_reason(picture.size(), file_bytes);
    return {};
  }
  return picture.convertToFormat(format);
}

QStringList picture_name_filters() {
  const QMimeDatabase mimes;
  QStringList kinds, all;
  for (const QByteArray& name : QImageReader::supportedMimeTypes()) {
    const QMimeType mime = mimes.mimeTypeForName(QString::fromLatin1(name));
    if (!mime.isValid() || mime.globPatterns().isEmpty()) continue;
    kinds << mime.filterString();
    all << mime.globPatterns();
  }
  all.removeDuplicates();
  return QStringList{QStringLiteral("Pictures (%1)").arg(all.join(u' '))} + kinds +
         QStringList{QStringLiteral("All files (*)")};
}

}  // namespace platform

#include "platform/picture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QMimeDatabase>
#include <QSize>
#include <QtEndian>

#include <unistd.h>

#include "platform/local_file.h"
#include "platform/picture_structure.h"
#include "platform/png_check.h"

namespace platform {

namespace {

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

// The size the picture's header declares, or an invalid one. Qt's GIF reader
// tells none before it decodes, into a picture of the GIF's screen.
QSize declared_size(QImageReader& reader, const QByteArray& head) {
  if (head.size() >= 10 && (head.startsWith("GIF87a") || head.startsWith("GIF89a")))
    return QSize(qFromLittleEndian<quint16>(head.constData() + 6), qFromLittleEndian<quint16>(head.constData() + 8));
  return reader.size();
}

// Reads the whole of f, a file of kind, into data, and checks its
// structure; false with the reason when it is too large, cannot be read or
// is unsound.
bool read_whole(QFile& f, file_kind kind, QByteArray& data, QString& reason) {
  if (f.size() > max_file_mib << 20) {
    reason = QStringLiteral("the file is larger than %1 MiB, more than a picture within the limit takes")
                 .arg(max_file_mib);
    return false;
  }
  data = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    reason = f.errorString();
    return false;
  }
  if (const QString problem = structure_problem(kind, data); !problem.isEmpty()) {
    reason = problem;
    return false;
  }
  return true;
}

// Decodes the reader's picture into picture; false with the reason when
// the reader fails, or when a decoder warns that the data end early.
bool decode(QImageReader& reader, QImage& picture, QString& reason) {
  const decoder_warnings warnings;
  const bool read = reader.read(&picture);
  if (const QString cut = warnings.premature_end(); !cut.isEmpty()) {
    reason = cut;
    return false;
  }
  if (!read) {
    reason = reader.errorString();
    return false;
  }
  return true;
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
    if (!read_whole(f, kind, data, reason)) return {};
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
  if (!decode(reader, picture, reason)) return {};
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

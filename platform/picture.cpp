#include "platform/picture.h"

#include <algorithm>
#include <cstdint>

#include <QFile>
#include <QImageReader>
#include <QSize>
#include <QtEndian>

namespace platform {

namespace {

bool too_large(QSize size) {
  return std::int64_t(size.width()) * size.height() * 4 > std::int64_t(max_picture_mib) << 20;
}

// libpng takes each chunk's declared length at its word and allocates that
// much (up to 2 GiB) before it finds that the data ends short, outside the
// reader's allocation limit. A PNG whose chunks run past the end of its data
// is cut short or corrupt; it is refused from the chunk headers alone.
// The PNG runs from begin to end in f; gives the reason, or an empty text.
QString png_cut_short(QFile& f, qint64 begin, qint64 end) {
  for (qint64 at = begin + 8; at + 8 <= end;) {
    if (!f.seek(at)) return {};
    const QByteArray header = f.read(8);
    if (header.size() < 8) return {};
    const quint32 length = qFromBigEndian<quint32>(header.constData());
    if (qint64(length) + 12 > end - at)
      return QStringLiteral("the file is cut short: a chunk of %1 bytes runs past its end").arg(length);
    if (header.mid(4) == "IEND") break;
    at += qint64(length) + 12;
  }
  return {};
}

// The same for a PNG file and for the PNG images inside an icon or cursor
// (whose directory gives each image's place and size).
QString png_data_cut_short(const QString& file) {
  static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const qint64 size = f.size();
  const QByteArray head = f.read(6);
  if (head.startsWith(signature.left(6))) return png_cut_short(f, 0, size);
  const bool icon = head.size() == 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) && head[3] == 0;
  if (!icon) return {};
  const int count = qFromLittleEndian<quint16>(head.constData() + 4);
  const QByteArray directory = f.read(16 * count);
  for (int i = 0; i + 16 <= directory.size(); i += 16) {
    const qint64 length = qFromLittleEndian<quint32>(directory.constData() + i + 8);
    const qint64 offset = qFromLittleEndian<quint32>(directory.constData() + i + 12);
    if (offset >= size || !f.seek(offset) || f.read(8) != signature) continue;
    if (QString cut = png_cut_short(f, offset, std::min(size, offset + length)); !cut.isEmpty()) return cut;
  }
  return {};
}

QString too_large_reason(QSize size) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than %3 MiB")
      .arg(size.width())
      .arg(size.height())
      .arg(max_picture_mib);
}

}  // namespace

QImage read_picture(const QString& file, QImage::Format format, QString& reason) {
  // Before anything asks the reader, which reads the chunks up to the pixels
  // to tell the size.
  if (const QString cut = png_data_cut_short(file); !cut.isEmpty()) {
    reason = cut;
    return {};
  }
  QImageReader::setAllocationLimit(max_picture_mib);
  QImageReader reader(file);
  const QSize declared = reader.size();
  if (declared.isValid() && too_large(declared)) {
    reason = too_large_reason(declared);
    return {};
  }
  QImage picture;
  if (!reader.read(&picture)) {
    reason = reader.errorString();
    return {};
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
  return picture.convertToFormat(format);
}

}  // namespace platform

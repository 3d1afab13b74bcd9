#include "platform/picture.h"

#include <cstdint>

#include <QImageReader>
#include <QSize>

namespace platform {

namespace {

bool too_large(QSize size) {
  return std::int64_t(size.width()) * size.height() * 4 > std::int64_t(max_picture_mib) << 20;
}

QString too_large_reason(QSize size) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than %3 MiB")
      .arg(size.width())
      .arg(size.height())
      .arg(max_picture_mib);
}

}  // namespace

QImage read_picture(const QString& file, QImage::Format format, QString& reason) {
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

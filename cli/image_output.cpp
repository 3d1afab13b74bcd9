#include "cli/image_output.h"

#include <QBuffer>
#include <QImageWriter>

#include "platform/error.h"
#include "platform/save_file.h"

namespace cli {

void write_image(const QImage& image, const QString& file, image_kind kind) {
  const auto fail = [&](const QString& reason) {
    throw platform::error(QStringLiteral("cannot write %1: %2").arg(file, reason));
  };
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, kind == image_kind::bmp ? "bmp" : "png");
  // A bitmap without an alpha channel is written with 24 bits per pixel.
  const QImage pixels = kind == image_kind::bmp ? image.convertToFormat(QImage::Format_RGB888) : image;
  if (!writer.write(pixels)) fail(writer.errorString());
  QString reason;
  if (!platform::replace_file(file, encoded, reason)) fail(reason);
}

}  // namespace cli

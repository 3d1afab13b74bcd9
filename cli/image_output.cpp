#include "cli/image_output.h"

#include <QImageWriter>
#include <QSaveFile>

#include "platform/error.h"

namespace cli {

void write_image(const QImage& image, const QString& file, image_kind kind) {
  const auto fail = [&](const QString& reason) {
    throw platform::error(QStringLiteral("cannot write %1: %2").arg(file, reason));
  };
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) fail(out.errorString());
  QImageWriter writer(&out, kind == image_kind::bmp ? "bmp" : "png");
  // A bitmap without an alpha channel is written with 24 bits per pixel.
  const QImage pixels = kind == image_kind::bmp ? image.convertToFormat(QImage::Format_RGB888) : image;
  if (!writer.write(pixels)) fail(writer.errorString());
  if (!out.commit()) fail(out.errorString());
}

}  // namespace cli

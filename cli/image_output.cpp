/*
 * Encodes the picture in memory first, then hands the finished bytes to standard output or to a
 * file replacement, so an encoder that throws leaves the destination untouched.
 */
#include "cli/image_output.h"

#include <cstdio>

#include "platform/error.h"
#include "platform/image_encoder.h"
#include "platform/save_file.h"

namespace cli {

void write_image(const QImage& image, const QString& file, image_kind kind, int threads, bool sync) {
  const QByteArray encoded = kind == image_kind::bmp ? platform::encode_bmp(image) : platform::encode_png(image, threads);
  if (file == u"-") {
    // The flush is checked too: bytes that fwrite has accepted may still sit in the buffer and
    // fail there.
    if (std::fwrite(encoded.constData(), 1, std::size_t(encoded.size()), stdout) != std::size_t(encoded.size()) ||
        std::fflush(stdout) != 0)
      throw platform::error(QStringLiteral("cannot write the image to standard output"));
    return;
  }
  QString reason;
  if (!platform::replace_file(file, encoded, reason,
                              sync ? platform::durability::synced : platform::durability::unsynced))
    throw platform::error(QStringLiteral("cannot write %1: %2").arg(file, reason));
}

}  // namespace cli

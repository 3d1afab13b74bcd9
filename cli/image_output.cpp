/*
 * Encodes the whole picture in memory first, then hands the bytes over in a single call, so the
 * destination is not touched until encoding has ended.
 */
#include "cli/image_output.h"

#include "platform/error.h"
#include "platform/image_encoder.h"
#include "platform/save_file.h"
#include "platform/standard_streams.h"

namespace cli {

// Only the PNG path uses threads and go_on; a bitmap ignores both, so go_on cannot stop it.
QByteArray encode_image(const QImage& image, image_kind kind, int threads, const std::function<bool()>& go_on) {
  return kind == image_kind::bmp ? platform::encode_bmp(image) : platform::encode_png(image, threads, go_on);
}

void write_image(const QImage& image, const QString& file, image_kind kind, int threads, bool sync) {
  // No go_on is passed, so this encoding is never stopped part-way.
  const QByteArray encoded = encode_image(image, kind, threads);
  QString reason;
  if (file == u"-") {
    if (!platform::write_standard_output(encoded, reason))
      throw platform::error(QStringLiteral("cannot write the image to standard output: %1").arg(reason));
    // Without this return, "-" would go on to be replaced as a file of that name.
    return;
  }
  if (!platform::replace_file(file, encoded, reason,
                              sync ? platform::durability::synced : platform::durability::unsynced))
    throw platform::error(QStringLiteral("cannot write %1: %2").arg(file, reason));
}

}  // namespace cli

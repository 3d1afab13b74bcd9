// Writing the rendered image: all or nothing.
#pragma once

#include <functional>

#include <QImage>
#include <QString>

#include "cli/options.h"

namespace cli {

// The bytes of image as the kind says (see write_image), encoded on threads
// threads. A PNG's encoding asks go_on as platform::encode_png does, and is
// empty when it stopped.
QByteArray encode_image(const QImage& image, image_kind kind, int threads = 1,
                        const std::function<bool()>& go_on = {});

// Writes image to file as the kind says: a 24-bit Windows bitmap or a PNG
// (with its alpha channel when the image has one), encoded on threads
// threads. The image goes to a temporary file beside file, synced unless
// sync is false, which then takes its name; on any failure nothing is
// written and an existing file is left as it was. The file "-" is standard
// output. Throws platform::error naming the file and the reason.
void write_image(const QImage& image, const QString& file, image_kind kind, int threads = 1, bool sync = true);

}  // namespace cli

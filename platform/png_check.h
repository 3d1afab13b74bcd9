// A PNG's pixel data decoded once, to tell whether it is whole.
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Empty when every row of the PNG in data decodes; otherwise the reason,
// in the decoder's words ("the picture's data is damaged: IDAT: invalid
// block type"). Nothing is printed: the toolkit's reader would write the
// decoder's raw "libpng error:" lines on standard error beside the
// program's own message, so a damaged picture is told before it is asked.
// One row is held at a time. With rows false, only the header and the
// chunks before the pixels are read: the cheap check before the size is
// asked, which the whole one follows once the size is known to be sane.
QString png_damage(const QByteArray& data, bool rows = true);

}  // namespace platform

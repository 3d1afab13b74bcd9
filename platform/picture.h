// Reading a picture file of any origin: a fill bitmap or a mask.
//
// The kind comes from the file's contents (its extension where they do not
// tell). A picture whose declared size would need more than
// max_picture_mib MiB as 32-bit pixels is refused before its pixels are
// allocated; one whose kind does not declare a size is held to the same
// limit by the image reader's allocation limit, and checked again before it
// is converted. A PNG whose chunks run past the end of the file is refused
// before it is read: the PNG library would allocate what they declare.
#pragma once

#include <QImage>
#include <QString>

namespace platform {

inline constexpr int max_picture_mib = 256;

// The picture in file, converted to format; a null image when it cannot be
// read, with reason set to why (the reader's own words, "the picture is W x
// H pixels, more than 256 MiB", "the file is cut short: ...", or "the
// picture is empty").
QImage read_picture(const QString& file, QImage::Format format, QString& reason);

}  // namespace platform

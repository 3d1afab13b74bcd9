// Reading a picture file of any origin: a fill bitmap or a mask.
//
// - Only a regular file is read (a link to one too): a pipe or a device is
//   refused before anything could wait on it. The name is the system's
//   bytes (platform/local_file.h).
// - The kind comes from the file's contents.
// - A picture whose declared size would need more than max_picture_mib MiB
//   as 32-bit pixels is refused before its pixels are allocated; one whose
//   kind does not declare a size is held to the same limit by the image
//   reader's allocation limit (twice that for 16 bits a channel, which is
//   then converted), and checked again before it is converted.
// - A picture whose data end before its header says is refused, never
//   filled in: a bitmap shorter than its rows, a PNG whose chunks run past
//   the end of the file (the PNG library would allocate what they declare)
//   or that ends before its IEND chunk or has no image data, a JPEG that
//   ends before its end marker, or any picture whose decoder warns of a
//   premature end.
// - Of a PNG, alone or inside an icon, only the chunks that make its pixels
//   are decoded (the critical ones and tRNS): text, profiles and the rest
//   are skipped unread, so that compressed text cannot take memory that
//   counts against no limit.
// - A picture of more than dense_pixels pixels whose file holds less than
//   a byte for every max_pixels_per_byte of them is refused from its header
//   (an RLE bitmap of a single end code, a GIF's vast screen around a small
//   image), or after it is decoded where its kind declares no size.
// - An X bitmap that holds fewer bytes than its width and height take is
//   refused as cut short.
// - A JPEG of more than max_jpeg_scans scans is refused, and so is one
//   whose scans times its pixels pass max_jpeg_scan_pixels: each
//   progressive scan is a pass over the whole picture, and empty ones cost
//   as much.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace platform {

inline constexpr int max_picture_mib = 256;
inline constexpr int max_jpeg_scans = 1000;
inline constexpr qint64 max_jpeg_scan_pixels = qint64{1} << 31;  // 32 scans of 8192 x 8192
inline constexpr qint64 dense_pixels = qint64{1} << 24;          // 4096 x 4096
inline constexpr qint64 max_pixels_per_byte = 1024;

// The picture in file, converted to format; a null image when it cannot be
// read, with reason set to why (the reader's own words, "the picture is W x
// H pixels, more than 256 MiB", "the file is cut short: ...", "it is not a
// regular file", "the picture is empty", ...).
QImage read_picture(const QString& file, QImage::Format format, QString& reason);

// The name filters of a file chooser for the pictures read_picture reads:
// first one of every kind together ("Pictures (*.bmp *.png ...)"), then one
// per kind ("PNG image (*.png)"), then "All files (*)".
QStringList picture_name_filters();

}  // namespace platform

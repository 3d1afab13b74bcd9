// Encoding a picture for a file: a Windows bitmap or a PNG, in memory.
//
// Both take an image of Format_RGB32 or Format_ARGB32 (any other format is
// converted first). The bytes are the same on every machine and for any
// number of threads. Neither can fail short of memory.
#pragma once

#include <functional>

#include <QByteArray>
#include <QImage>

namespace platform {

// A 24-bit Windows bitmap (BITMAPINFOHEADER, bottom row first, rows padded
// to four bytes, 96 dpi); alpha is dropped.
QByteArray encode_bmp(const QImage& image);

// A PNG of 8-bit RGB, or RGBA when the image has an alpha channel, at 96
// dpi. The rows are filtered (each by the better of Sub and Up, by the sum
// of the filtered bytes) and deflated in runs of a fixed number of rows,
// each run on a thread of its own and flushed to a byte boundary, then
// joined into one zlib stream: the runs, not the threads, decide the bytes.
// go_on, when given, is asked before each run, from any thread: once it
// answers false the encoding stops and the result is empty.
QByteArray encode_png(const QImage& image, int threads = 1, const std::function<bool()>& go_on = {});

}  // namespace platform

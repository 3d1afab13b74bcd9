/*
 * Runs libpng over a PNG held in memory and turns its first error into a sentence. png_damage owns
 * the libpng structs and the row buffer, while decode_rows makes the reading calls. One png_source
 * is both the read and the error pointer, so the callbacks keep the position and the message
 * there.
 */
#include "platform/png_check.h"

#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

namespace platform {

namespace {

struct png_source {
  const QByteArray* data;
  qsizetype at = 0;
  char message[256] = {};
};

void read_bytes(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<png_source*>(png_get_io_ptr(png));
  // at never passes the size, so the difference cannot be negative: with 10 bytes and at 8, asking
  // for 3 fails.
  if (n > png_size_t(s->data->size() - s->at)) png_error(png, "the file ends inside the picture's data");
  std::memcpy(out, s->data->constData() + s->at, n);
  s->at += qsizetype(n);
}

void keep_error(png_structp png, png_const_charp message) {
  auto* s = static_cast<png_source*>(png_get_error_ptr(png));
  std::strncpy(s->message, message, sizeof s->message - 1);
  // libpng does not allow an error handler to return; this lands in decode_rows's setjmp, which
  // then gives false.
  png_longjmp(png, 1);
}

void no_warning(png_structp, png_const_charp) {}

// The rows decoded into row; false, with the message in source, on the
// first error. Holds nothing that needs a destructor across the jumps.
bool decode_rows(png_structp png, png_infop info, png_source& source, std::vector<png_byte>& row, bool rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &source, read_bytes);
  png_read_info(png, info);
  if (!rows) return true;
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  row.resize(png_get_rowbytes(png, info));
  const png_uint_32 height = png_get_image_height(png, info);
  // An interlaced image takes seven passes over the full height, any other just one.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, row.data(), nullptr);
  return true;
}

}  // namespace

QString png_damage(const QByteArray& data, bool rows) {
  png_source source{&data};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, keep_error, no_warning);
  if (!png) return QStringLiteral("the picture cannot be decoded: out of memory");
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row;
  const bool whole = info && decode_rows(png, info, source, row, rows);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (whole) return {};
  return QStringLiteral("the picture's data is damaged: %1").arg(QString::fromLatin1(source.message));
}

}  // namespace platform

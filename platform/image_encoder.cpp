#include "platform/image_encoder.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "platform/bands.h"

namespace platform {

namespace {

// 96 dots per inch in dots per metre, as the bitmap and PNG headers hold it.
constexpr std::uint32_t dots_per_metre = 3780;

QImage as_rgb32_or_argb32(const QImage& image) {
  if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

void put_le(char* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void append_be32(QByteArray& out, std::uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(b, 4);
}

void append_chunk(QByteArray& out, const char type[4], const QByteArray& data) {
  append_be32(out, static_cast<std::uint32_t>(data.size()));
  const qsizetype start = out.size();
  out.append(type, 4);
  out.append(data);
  const auto* bytes = reinterpret_cast<const Bytef*>(out.constData() + start);
  append_be32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// The rows of one run, filtered and deflated, with their Adler-32.
struct deflated_run {
  std::vector<unsigned char> bytes;
  uLong adler = 1;
  uLong length = 0;
};

constexpr int rows_per_run = 64;

// Raw deflate of data. A run that is not the last ends on a byte boundary
// with an empty stored block, so that the next one's blocks can follow it.
std::vector<unsigned char> deflated(const std::vector<unsigned char>& data, int level, int strategy, bool last) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy);
  std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = const_cast<unsigned char*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

deflated_run deflate_rows(const QImage& image, int first_row, int end_row, int channels, bool last) {
  const int w = image.width();
  const std::size_t row_bytes = std::size_t(w) * channels;
  std::vector<unsigned char> raw((row_bytes + 1) * std::size_t(end_row - first_row));
  std::vector<unsigned char> cur(row_bytes), prev(row_bytes), sub(row_bytes), up(row_bytes);
  const auto unpack = [&](int y, std::vector<unsigned char>& to) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    unsigned char* d = to.data();
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = src[x];
      *d++ = static_cast<unsigned char>(p >> 16);
      *d++ = static_cast<unsigned char>(p >> 8);
      *d++ = static_cast<unsigned char>(p);
      if (channels == 4) *d++ = static_cast<unsigned char>(p >> 24);
    }
  };
  if (first_row > 0)
    unpack(first_row - 1, prev);
  else
    std::fill(prev.begin(), prev.end(), 0);
  unsigned char* out = raw.data();
  for (int y = first_row; y < end_row; ++y) {
    unpack(y, cur);
    std::uint64_t sum_sub = 0, sum_up = 0;
    for (std::size_t i = 0; i < row_bytes; ++i) {
      const unsigned char left = i >= std::size_t(channels) ? cur[i - channels] : 0;
      sub[i] = static_cast<unsigned char>(cur[i] - left);
      up[i] = static_cast<unsigned char>(cur[i] - prev[i]);
      // The usual measure: each filtered byte as a signed value, its size.
      sum_sub += std::abs(static_cast<int>(static_cast<signed char>(sub[i])));
      sum_up += std::abs(static_cast<int>(static_cast<signed char>(up[i])));
    }
    const bool use_up = sum_up < sum_sub;
    *out++ = use_up ? 2 : 1;
    std::memcpy(out, use_up ? up.data() : sub.data(), row_bytes);
    out += row_bytes;
    std::swap(prev, cur);
  }

  deflated_run run;
  run.length = static_cast<uLong>(raw.size());
  run.adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
  // Run-length matches first: a title's filtered rows are long runs of
  // zeros, which they code as small as the default level, several times
  // faster. Rows they code poorly (a tiled fill repeats, but not in runs)
  // are coded again with the lazy matches of level 5, and the smaller kept.
  run.bytes = deflated(raw, 1, Z_RLE, last);
  if (run.bytes.size() * 8 > raw.size()) {
    std::vector<unsigned char> lazy = deflated(raw, 5, Z_DEFAULT_STRATEGY, last);
    if (lazy.size() < run.bytes.size()) run.bytes = std::move(lazy);
  }
  return run;
}

}  // namespace

QByteArray encode_bmp(const QImage& picture) {
  const QImage image = as_rgb32_or_argb32(picture);
  const int w = image.width(), h = image.height();
  const std::uint32_t row_bytes = (std::uint32_t(w) * 3 + 3) & ~3u;
  const std::uint32_t data_bytes = row_bytes * std::uint32_t(h);
  QByteArray out(54 + qsizetype(data_bytes), '\0');
  char* p = out.data();
  p[0] = 'B', p[1] = 'M';
  put_le(p + 2, 54 + data_bytes, 4);
  put_le(p + 10, 54, 4);
  put_le(p + 14, 40, 4);
  put_le(p + 18, std::uint32_t(w), 4);
  put_le(p + 22, std::uint32_t(h), 4);
  put_le(p + 26, 1, 2);
  put_le(p + 28, 24, 2);
  put_le(p + 34, data_bytes, 4);
  put_le(p + 38, dots_per_metre, 4);
  put_le(p + 42, dots_per_metre, 4);
  for (int y = 0; y < h; ++y) {
    const auto* src = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
    char* d = p + 54 + std::size_t(h - 1 - y) * row_bytes;
    for (int x = 0; x < w; ++x) {
      d[3 * x] = static_cast<char>(src[x]);
      d[3 * x + 1] = static_cast<char>(src[x] >> 8);
      d[3 * x + 2] = static_cast<char>(src[x] >> 16);
    }
  }
  return out;
}

QByteArray encode_png(const QImage& picture, int threads, const std::function<bool()>& go_on) {
  const QImage image = as_rgb32_or_argb32(picture);
  const int w = image.width(), h = image.height();
  const int channels = image.format() == QImage::Format_ARGB32 ? 4 : 3;

  QByteArray out("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  append_be32(ihdr, std::uint32_t(w));
  append_be32(ihdr, std::uint32_t(h));
  ihdr.append(char(8));                         // bits per channel
  ihdr.append(char(channels == 4 ? 6 : 2));     // RGBA or RGB
  ihdr.append(3, '\0');                         // deflate, adaptive filters, no interlace
  append_chunk(out, "IHDR", ihdr);
  QByteArray phys;
  append_be32(phys, dots_per_metre);
  append_be32(phys, dots_per_metre);
  phys.append(char(1));  // the unit is the metre
  append_chunk(out, "pHYs", phys);

  const int runs = std::max(1, (h + rows_per_run - 1) / rows_per_run);
  std::vector<deflated_run> deflated(static_cast<std::size_t>(runs));
  // The threads take whole runs; which thread takes which decides nothing.
  const std::vector<band> bands = bands_of(runs, threads);
  std::atomic<bool> stopped = false;
  run_bands(bands, [&](const band& b) {
    for (int r = b.first_row; r < b.end_row && !stopped; ++r) {
      if (go_on && !go_on()) {
        stopped = true;
        break;
      }
      deflated[std::size_t(r)] =
          deflate_rows(image, r * rows_per_run, std::min(h, (r + 1) * rows_per_run), channels, r == runs - 1);
    }
  });
  if (stopped) return {};

  QByteArray idat("\x78\x5E", 2);  // deflate with a 32 KiB window, a fast level
  uLong adler = 1;
  for (const deflated_run& r : deflated) {
    idat.append(reinterpret_cast<const char*>(r.bytes.data()), qsizetype(r.bytes.size()));
    adler = adler32_combine(adler, r.adler, static_cast<z_off_t>(r.length));
  }
  append_be32(idat, static_cast<std::uint32_t>(adler));
  append_chunk(out, "IDAT", idat);
  append_chunk(out, "IEND", {});
  return out;
}

}  // namespace platform

// Small file helpers the tests share.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

namespace test_files {

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A test of one file, name, in a scratch folder of its own: put() writes
// the file whole, get() reads it back.
class one_file_test : public ::testing::Test {
 protected:
  explicit one_file_test(const char* name) : path(dir.filePath(QString::fromLatin1(name))) {}

  QTemporaryDir dir;
  QString path;

  void put(const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray get() const { return contents(path); }
};

// A Windows bitmap header that declares width x height pixels of 24 bits,
// with no pixels after it.
inline QByteArray bmp_header_declaring(quint32 width, quint32 height) {
  QByteArray bmp(54, '\0');
  const auto put32 = [&](int at, quint32 v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bmp[26] = 1;
  bmp[28] = 24;
  return bmp;
}

// The CRC-32 of PNG chunks and zlib's Adler-32 are both in here for the
// builders below.
inline quint32 crc32(const QByteArray& bytes) {
  quint32 c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c ^= quint8(b);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

inline QByteArray be32(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

// One PNG chunk: length, type, data, CRC.
inline QByteArray png_chunk(const char* type, const QByteArray& data) {
  const QByteArray body = QByteArray(type, 4) + data;
  return be32(quint32(data.size())) + body + be32(crc32(body));
}

// A PNG of the given header fields whose image data is idat (a zlib
// stream), with extra chunks between the header and the data.
inline QByteArray png_file(quint32 width, quint32 height, int depth, int colour_type, const QByteArray& idat,
                           const QByteArray& extra_chunks = {}) {
  const QByteArray ihdr = be32(width) + be32(height) + char(depth) + char(colour_type) + QByteArray(3, '\0');
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", ihdr) + extra_chunks + png_chunk("IDAT", idat) +
         png_chunk("IEND", {});
}

// A zlib stream of n zero bytes in about n / 160 bytes (one fixed-Huffman
// block: a literal 0, then matches of 258 bytes at distance 1, 13 bits
// each), built without holding the n bytes.
inline QByteArray zlib_zeros(qint64 n) {
  QByteArray out("\x78\x01", 2);
  quint32 bits = 0;
  int count = 0;
  const auto put = [&](quint32 value, int length) {  // least significant bit first
    bits |= value << count;
    count += length;
    while (count >= 8) {
      out += char(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  };
  const auto code = [&](quint32 c, int length) {  // Huffman codes go most significant bit first
    quint32 r = 0;
    for (int i = 0; i < length; ++i) r |= ((c >> i) & 1) << (length - 1 - i);
    put(r, length);
  };
  put(1, 1);  // the final block
  put(1, 2);  // fixed codes
  qint64 left = n;
  if (left > 0) {
    code(0x30, 8);  // literal 0
    --left;
  }
  for (; left >= 258; left -= 258) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  for (; left > 0; --left) code(0x30, 8);
  code(0, 7);  // end of block
  if (count > 0) put(0, 8 - count);
  // Adler-32 of zeros: the sum stays 1, the sum of sums is n.
  return out + be32(quint32((n % 65521) << 16 | 1));
}

}  // namespace test_files

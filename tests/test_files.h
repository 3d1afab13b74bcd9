// Small file helpers the tests share.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace test_files {

// The whole file, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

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

}  // namespace test_files

// Pictures whose headers declare more pixels than the program will hold, or
// chunks longer than the file, are refused from their headers alone, with
// the size in the reason.
#include "platform/picture.h"

#include <string>
#include <tuple>
#include <utility>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "test_files.h"

namespace {

QByteArray le32(quint32 v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray be32(quint32 v) {
  QByteArray b(4, '\0');
  qToBigEndian(v, b.data());
  return b;
}

// A Windows bitmap header of the given size and depth, with no pixels.
QByteArray bmp_header(int width, int height, int bits) {
  const int palette = bits <= 8 ? 4 << bits : 0;
  const QByteArray info = le32(40) + le32(quint32(width)) + le32(quint32(height)) + QByteArray("\1\0", 2) +
                          char(bits) + QByteArray(1, '\0') + le32(0) + le32(0) + le32(3780) + le32(3780) +
                          le32(0) + le32(0);
  return "BM" + le32(54 + palette + 16) + le32(0) + le32(54 + palette) + info + QByteArray(palette + 16, '\0');
}

quint32 crc32(const QByteArray& bytes) {
  quint32 c = 0xFFFFFFFFu;
  for (const char b : bytes) {
    c ^= quint8(b);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// A PNG of the given size whose image data is empty.
QByteArray png_header(int width, int height) {
  const QByteArray ihdr = "IHDR" + be32(quint32(width)) + be32(quint32(height)) + QByteArray("\x08\x02\0\0\0", 5);
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc32(ihdr)) + be32(0) + "IDAT" +
         be32(crc32("IDAT")) + be32(0) + "IEND" + be32(crc32("IEND"));
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

}  // namespace

TEST(PictureLimits, PicturesOverTheLimitAreRefusedWithTheirSize) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
    const char* size;
  } cases[] = {
      // 8193 x 8192 just passes 256 MiB as 32-bit pixels.
      {"just_over.bmp", bmp_header(8193, 8192, 24), "8193 x 8192"},
      // One bit a pixel is 30 MB in its own format; four bytes each are not.
      {"mono.bmp", bmp_header(16000, 16000, 1), "16000 x 16000"},
      {"wide.bmp", bmp_header(2000000, 100, 24), "2000000 x 100"},
      {"huge.png", png_header(30000, 30000), "30000 x 30000"},
      {"huge.ppm", "P6\n30000 30000\n255\n" + QByteArray(30, '\0'), "30000 x 30000"},
      // The name says nothing: the contents choose the reader.
      {"png_named.bmp", png_header(16384, 8192), "16384 x 8192"},
  };
  for (const auto& c : cases) {
    QString reason;
    const QImage img = platform::read_picture(write(dir, c.name, c.bytes), QImage::Format_RGB32, reason);
    EXPECT_TRUE(img.isNull()) << c.name;
    EXPECT_EQ(reason.toStdString(), QStringLiteral("the picture is %1 pixels, more than 256 MiB").arg(c.size).toStdString())
        << c.name;
  }
}

TEST(PictureLimits, AHeaderWithinTheLimitIsReadAndMayFailOnItsData) {
  QTemporaryDir dir;
  QString reason;
  // 4096 x 4096 (64 MiB) passes the limit; its missing pixels do not.
  EXPECT_TRUE(platform::read_picture(write(dir, "cut.png", png_header(4096, 4096)), QImage::Format_RGB32, reason)
                  .isNull());
  EXPECT_FALSE(reason.isEmpty());
  EXPECT_FALSE(reason.contains("MiB")) << reason.toStdString();
  // A picture that is all there is read and converted.
  QImage small(3, 2, QImage::Format_Indexed8);
  small.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50)});
  small.fill(1);
  ASSERT_TRUE(small.save(dir.filePath("small.bmp")));
  const QImage img = platform::read_picture(dir.filePath("small.bmp"), QImage::Format_RGB32, reason);
  ASSERT_EQ(img.size(), QSize(3, 2));
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(2, 1), qRgb(200, 100, 50));
}

TEST(PictureLimits, AChunkThatRunsPastTheEndIsRefusedBeforeItIsAllocated) {
  // A 40 x 24 PNG with a text chunk that declares 1.6 GB and holds nothing:
  // the PNG library would allocate it all. Alone, and inside an icon (whose
  // reader hands the PNG to the same library).
  QTemporaryDir dir;
  QImage small(40, 24, QImage::Format_RGB32);
  small.fill(Qt::gray);
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && small.save(&buffer, "PNG"));
  const QByteArray text = be32(1711943946) + "tEXt" + "Comment";
  // The chunk after the pixels, and before them (read when the size is asked).
  const QByteArray late = png.chopped(12) + text;
  const QByteArray early = png.left(33) + text;
  const QByteArray icon = QByteArray("\0\0\1\0\1\0", 6) + QByteArray("\x28\x18\0\0\1\0\x20\0", 8) +
                          le32(quint32(late.size())) + le32(22) + late;
  for (const auto& [name, bytes] :
       {std::pair{"late.png", late}, std::pair{"early.png", early}, std::pair{"cut.ico", icon}}) {
    QString reason;
    EXPECT_TRUE(platform::read_picture(write(dir, name, bytes), QImage::Format_RGB32, reason).isNull()) << name;
    EXPECT_EQ(reason.toStdString(), "the file is cut short: a chunk of 1711943946 bytes runs past its end") << name;
  }
}

TEST(PictureLimits, HugePicturesThatTheirFilesCannotBackAreRefusedFromTheirHeaders) {
  // Headers promising up to 8190 x 8190 pixels, a few bytes of data each:
  // each would take some 300 MB as read, and a gigabyte once rendered.
  QTemporaryDir dir;
  const auto rle = [](int bits, int compression) {  // only an end-of-bitmap code
    const int palette = 4 << bits;
    const QByteArray info = le32(40) + le32(8190) + le32(8190) + QByteArray("\1\0", 2) + char(bits) +
                            QByteArray(1, '\0') + le32(quint32(compression)) + le32(2) + le32(3780) + le32(3780) +
                            le32(0) + le32(0);
    return "BM" + le32(54 + palette + 2) + le32(0) + le32(54 + palette) + info + QByteArray(palette, '\0') +
           QByteArray("\0\1", 2);
  };
  // A GIF's screen of 8000 x 8000 around one pixel.
  const QByteArray gif = QByteArray("GIF89a\x40\x1f\x40\x1f\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\1\0\1\0\0"
                                    "\2\2\x44\1\0;", 35);
  // A whole PNG of one bit a pixel, every pixel 0: a legal file of 52 KB
  // that no one needs 67 M pixels of.
  const QByteArray png = test_files::png_file(8190, 8190, 1, 0, test_files::zlib_zeros(8190 * 1025));
  const struct {
    const char* name;
    QByteArray bytes;
    const char* size;
  } cases[] = {
      {"rle4.bmp", rle(4, 2), "8190 x 8190"},
      {"rle8.bmp", rle(8, 1), "8190 x 8190"},
      {"screen.gif", gif, "8000 x 8000"},
      {"zeros.png", png, "8190 x 8190"},
  };
  for (const auto& c : cases) {
    QString reason;
    EXPECT_TRUE(platform::read_picture(write(dir, c.name, c.bytes), QImage::Format_RGB32, reason).isNull()) << c.name;
    EXPECT_EQ(reason.toStdString(),
              QStringLiteral("the picture is %1 pixels in a file of %2 bytes: above 16777216 pixels, a picture needs a "
                             "byte of its file for every 1024 pixels; give a smaller picture, or one less compressed")
                  .arg(c.size)
                  .arg(c.bytes.size())
                  .toStdString())
        << c.name;
  }
  ASSERT_EQ(rle(4, 2).size(), 120);
  // At 4096 x 4096 and below, any file may back its picture.
  QString reason;
  const QImage img = platform::read_picture(
      write(dir, "dense.png", test_files::png_file(4096, 4096, 1, 0, test_files::zlib_zeros(4096 * 513))),
      QImage::Format_RGB32, reason);
  EXPECT_EQ(img.size(), QSize(4096, 4096)) << reason.toStdString();
}

TEST(PictureLimits, AnXBitmapCutShortIsRefusedAndAWholeOneRead) {
  QTemporaryDir dir;
  const QByteArray header = "#define a_width 10\n#define a_height 3\nstatic char a_bits[] = {\n";
  // Two bytes a row (ten pixels), three rows: the second pixel of row 1 and
  // the tenth of row 2 set, least significant bit first.
  const QByteArray whole = header + "0x00, 0x00,\n0x02, 0x00,\n0x00, 0x02 };\n";
  const QByteArray cut = header + "0x00, 0x00,\n0x02, 0x00,\n0x00 };\n";
  const QByteArray huge = "#define a_width 8000\n#define a_height 8000\nstatic char a_bits[] = {\n0x00, 0x00 };\n";
  QString reason;
  const QImage img = platform::read_picture(write(dir, "whole.xbm", whole), QImage::Format_RGB32, reason);
  ASSERT_EQ(img.size(), QSize(10, 3)) << reason.toStdString();
  EXPECT_EQ(img.pixel(1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(img.pixel(0, 1), qRgb(255, 255, 255));
  EXPECT_EQ(img.pixel(9, 2), qRgb(0, 0, 0));
  for (const auto& [name, bytes, expected] :
       {std::tuple{"cut.xbm", cut, "it defines 10 x 3 pixels, 6 bytes, and holds 5"},
        std::tuple{"huge.xbm", huge, "it defines 8000 x 8000 pixels, 8000000 bytes, and holds 2"}}) {
    EXPECT_TRUE(platform::read_picture(write(dir, name, bytes), QImage::Format_RGB32, reason).isNull()) << name;
    EXPECT_EQ(reason.toStdString(), std::string("the file is cut short: ") + expected) << name;
  }
}

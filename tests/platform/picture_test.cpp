// The picture loader against hostile files: pictures cut short, pixels
// wrapped in text that would take gigabytes, scans without end, pipes, 16
// bits a channel and names that are not UTF-8.
#include "platform/picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include "platform/local_file.h"
#include "test_files.h"

namespace {

using test_files::be32;
using test_files::png_chunk;
using test_files::png_file;

// An asymmetric picture, so that a swapped axis or channel shows.
QImage sample() {
  QImage img(7, 5, QImage::Format_RGB32);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) img.setPixel(x, y, qRgb(30 * x, 50 * y, x == 1 && y == 3 ? 255 : 9));
  return img;
}

QByteArray encoded(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buffer, format, quality));
  return bytes;
}

// A zlib stream of bytes, as qCompress makes it without its length prefix.
QByteArray zlib(const QByteArray& bytes) { return qCompress(bytes).mid(4); }

class Picture : public ::testing::Test {
 protected:
  QString write(const QString& name, const QByteArray& bytes) const {
    const QString path = dir_.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  QImage read(const QString& name, const QByteArray& bytes, QString& reason) const {
    return platform::read_picture(write(name, bytes), QImage::Format_RGB32, reason);
  }

  QTemporaryDir dir_;
};

TEST_F(Picture, PicturesCutShortAreRefusedAndWholeOnesRead) {
  const QByteArray bmp = encoded(sample(), "BMP"), png = encoded(sample(), "PNG");
  const QByteArray jpeg = encoded(sample(), "JPEG", 90);
  const qsizetype idat = png.indexOf("IDAT");
  // Sixteen bits per pixel, uncompressed, rows from the top: the rows the
  // header declares from its offset, against the bytes there are.
  QByteArray bitfields = encoded(sample().convertToFormat(QImage::Format_RGB16), "BMP");
  const struct {
    const char* name;
    QByteArray bytes;
  } cut[] = {
      {"half.bmp", bmp.left(bmp.size() / 2)},
      {"last_byte.bmp", bmp.chopped(1)},  // of the last row's padding, without which Qt drops the row
      {"rows_only_half.bmp", bitfields.left(bitfields.size() - 40)},
      {"no_iend.png", png.chopped(12)},
      {"inside_idat.png", png.left(idat + 20)},
      {"no_image_data.png", png_file(7, 5, 8, 2, {}).remove(33, 12)},
      {"half.jpg", jpeg.left(jpeg.size() / 2)},
      {"no_end_marker.jpg", jpeg.chopped(2)},
      // Whole in its markers: the decoder says that its data end early.
      {"half_then_end_marker.jpg", jpeg.left(jpeg.size() / 2) + "\xFF\xD9"},
  };
  for (const auto& c : cut) {
    QString reason;
    EXPECT_TRUE(read(c.name, c.bytes, reason).isNull()) << c.name;
    EXPECT_TRUE(reason.startsWith("the file is cut short")) << c.name << ": " << reason.toStdString();
  }
  for (const auto& [name, bytes] : {std::pair{"whole.bmp", bmp}, std::pair{"whole.png", png}}) {
    QString reason;
    EXPECT_EQ(read(name, bytes, reason), sample()) << name << ": " << reason.toStdString();
  }
  QString reason;
  const QImage whole_jpeg = read("whole.jpg", jpeg, reason);
  EXPECT_EQ(whole_jpeg.size(), QSize(7, 5)) << reason.toStdString();
}

TEST_F(Picture, APngsTextAndOtherChunksBesidesItsPixelsAreSkippedUnread) {
  // A 4 x 4 PNG with a hundred compressed text chunks of 8 MB each: read
  // whole, they would take gigabytes that count against no limit.
  QImage small(4, 4, QImage::Format_RGB32);
  small.fill(qRgb(10, 20, 30));
  small.setPixel(3, 0, qRgb(250, 0, 0));
  const QByteArray png = encoded(small, "PNG");
  const QByteArray bomb = png_chunk("zTXt", QByteArray("Comment\0\0", 9) + test_files::zlib_zeros(8'000'000));
  QByteArray many;
  for (int i = 0; i < 100; ++i) many += bomb;
  const QByteArray others = png_chunk("tEXt", QByteArray("Title\0a title", 13)) +
                            png_chunk("iTXt", QByteArray("Author\0\0\0\0\0me", 14)) +
                            png_chunk("pHYs", be32(3780) + be32(3780) + '\1');
  const qsizetype after_header = 33;
  const QByteArray bomb_png = png.left(after_header) + many + png.mid(after_header);
  // An icon hands the PNG inside it to the same library.
  QByteArray size(4, '\0'), offset(4, '\0');
  qToLittleEndian<quint32>(quint32(bomb_png.size()), size.data());
  qToLittleEndian<quint32>(22, offset.data());
  const QByteArray icon = QByteArray("\0\0\1\0\1\0", 6) + QByteArray("\4\4\0\0\1\0\x20\0", 8) + size + offset + bomb_png;
  for (const auto& [name, bytes] : {std::pair{"bomb.png", bomb_png}, std::pair{"bomb.ico", icon},
                                    std::pair{"texts.png", png.left(after_header) + others + png.mid(after_header)}}) {
    QString reason;
    const QImage img = read(name, bytes, reason);
    ASSERT_EQ(img.size(), QSize(4, 4)) << name << ": " << reason.toStdString();
    EXPECT_EQ(img.pixel(3, 0), qRgb(250, 0, 0)) << name;
    EXPECT_EQ(img.pixel(0, 3), qRgb(10, 20, 30)) << name;
    // The icon reader adds a key of its own.
    EXPECT_TRUE(img.textKeys().filter(QRegularExpression("^[^_]")).isEmpty())
        << name << ": " << img.textKeys().join(' ').toStdString();
  }
  // The transparency is part of the pixels, and kept.
  QImage clear(2, 1, QImage::Format_ARGB32);
  clear.setPixel(0, 0, qRgba(0, 0, 0, 0));
  clear.setPixel(1, 0, qRgba(0, 0, 255, 255));
  QString reason;
  const QImage img = platform::read_picture(write("clear.png", encoded(clear.convertToFormat(QImage::Format_Indexed8), "PNG")),
                                            QImage::Format_ARGB32, reason);
  ASSERT_EQ(img.size(), QSize(2, 1)) << reason.toStdString();
  EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
  EXPECT_EQ(img.pixel(1, 0), qRgba(0, 0, 255, 255));
}

TEST_F(Picture, AJpegOfMoreScansThanTheMostIsRefusedBeforeItIsDecoded) {
  // Empty scans, each a copy of the picture's own scan header, before the
  // end marker: a decoder passes over the whole picture for each.
  const QByteArray jpeg = encoded(sample(), "JPEG", 90);
  const qsizetype sos = jpeg.indexOf("\xFF\xDA");
  ASSERT_GT(sos, 0);
  const int length = qFromBigEndian<quint16>(jpeg.constData() + sos + 2);
  const QByteArray empty_scan = jpeg.mid(sos, 2 + length);
  QByteArray scans;
  for (int i = 0; i < platform::max_jpeg_scans; ++i) scans += empty_scan;
  QString reason;
  EXPECT_TRUE(read("scans.jpg", jpeg.chopped(2) + scans + "\xFF\xD9", reason).isNull());
  EXPECT_EQ(reason.toStdString(), "the picture has more than 1000 scans, the most that is read");
  // Fewer scans of a larger picture: its frame's header says 4000 x 4000
  // (16 M pixels, so that the file need not back them), and the 135th scan
  // passes 2^31 pixels' passes.
  QByteArray large = jpeg;
  const qsizetype sof = large.indexOf("\xFF\xC0");
  ASSERT_GT(sof, 0);
  qToBigEndian<quint16>(4000, large.data() + sof + 5);
  qToBigEndian<quint16>(4000, large.data() + sof + 7);
  large = large.chopped(2) + scans.left(200 * empty_scan.size()) + "\xFF\xD9";
  EXPECT_TRUE(read("large_scans.jpg", large, reason).isNull());
  EXPECT_EQ(reason.toStdString(),
            "the picture's 135 scans of 4000 x 4000 pixels pass over more than 2147483648 pixels, the most that is "
            "read: save it with fewer scans (not progressive) or smaller");
}

TEST_F(Picture, PipesAndDirectoriesAreRefusedWithoutWaiting) {
  ASSERT_EQ(mkfifo(dir_.filePath("pipe.png").toLocal8Bit().constData(), 0600), 0);
  ASSERT_EQ(mkdir(dir_.filePath("folder.png").toLocal8Bit().constData(), 0700), 0);
  ASSERT_TRUE(QFile::link(dir_.filePath("pipe.png"), dir_.filePath("link.png")));
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {{"pipe.png", "it is not a regular file"},
               {"link.png", "it is not a regular file"},
               {"folder.png", "it is a directory"},
               {"missing.png", "no such file"}};
  for (const auto& c : cases) {
    QString reason;
    EXPECT_TRUE(platform::read_picture(dir_.filePath(c.name), QImage::Format_RGB32, reason).isNull()) << c.name;
    EXPECT_EQ(reason.toStdString(), c.reason) << c.name;
  }
}

TEST_F(Picture, SixteenBitsAChannelAreReadAsEight) {
  // 2 x 1, RGB of 16 bits a channel: the high byte of each counts.
  const QByteArray row = QByteArray(1, '\0') + QByteArray("\xFF\xFF\x80\x00\x00\x10", 6) +
                         QByteArray("\x00\x00\x12\x34\xFE\xDC", 6);
  QString reason;
  const QImage img = read("deep.png", png_file(2, 1, 16, 2, zlib(row)), reason);
  ASSERT_EQ(img.size(), QSize(2, 1)) << reason.toStdString();
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 128, 0));
  EXPECT_EQ(img.pixel(1, 0), qRgb(0, 18, 254));
  // 5800 x 5800 takes 128 MiB as 32-bit pixels, within the limit, and 257
  // MiB at 16 bits a channel, as the reader decodes it.
  const qint64 side = 5800;
  const QImage large =
      read("deep_large.png", png_file(side, side, 16, 2, test_files::zlib_zeros(side * (1 + 6 * side))), reason);
  ASSERT_EQ(large.size(), QSize(side, side)) << reason.toStdString();
  EXPECT_EQ(large.pixel(side - 1, side - 1), qRgb(0, 0, 0));
}

TEST_F(Picture, NamesThatAreNotUtf8AreReadAsTheirBytes) {
  const QByteArray e9 = QFile::encodeName(dir_.path()) + "/caf\xE9.png";
  const QByteArray e8 = QFile::encodeName(dir_.path()) + "/caf\xE8.png";
  for (const QByteArray& name : {e9, e8}) {
    QFile f;
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(f.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QImage img(1, 1, QImage::Format_RGB32);
    img.fill(name == e9 ? qRgb(9, 9, 9) : qRgb(8, 8, 8));
    f.write(encoded(img, "PNG"));
  }
  QString reason;
  EXPECT_EQ(platform::read_picture(platform::file_name_from_local(e9), QImage::Format_RGB32, reason).pixel(0, 0),
            qRgb(9, 9, 9))
      << reason.toStdString();
  EXPECT_EQ(platform::read_picture(platform::file_name_from_local(e8), QImage::Format_RGB32, reason).pixel(0, 0),
            qRgb(8, 8, 8))
      << reason.toStdString();
  // QTemporaryDir would not find them by their names.
  for (const QByteArray& name : {e9, e8}) EXPECT_EQ(::unlink(name.constData()), 0);
}

TEST(PictureNameFilters, EveryKindTheLoaderReadsIsOffered) {
  const QStringList filters = platform::picture_name_filters();
  ASSERT_GE(filters.size(), 3);
  for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"})
    EXPECT_TRUE(filters.front().contains(pattern)) << filters.front().toStdString();
  for (const char* kind : {"*.png", "*.jpg", "*.bmp"})
    EXPECT_EQ(filters.filter(kind).size(), 2) << kind << ": the filter of all, and the kind's own";
  EXPECT_EQ(filters.back(), "All files (*)");
}

}  // namespace

// contact_sheet: tiles pictures, each with its name under it, into one PNG.
//
//   contact_sheet OUT.png COLUMNS NAME=PICTURE...
//
// Every cell is as large as the largest picture, which sits centred in it
// over its own first pixel's colour (a title's background), so that each
// look is shown as it renders. Exit status 1, with a message, when a
// picture cannot be read or the sheet cannot be written.
#include <algorithm>
#include <cstdio>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace {

struct entry {
  QString name;
  QImage picture;
};

int fail(const QString& message) {
  std::fprintf(stderr, "contact_sheet: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  bool ok = false;
  const int columns = args.size() >= 3 ? args[1].toInt(&ok) : 0;
  if (!ok || columns < 1) return fail("usage: contact_sheet OUT.png COLUMNS NAME=PICTURE...");

  std::vector<entry> entries;
  QSize cell(0, 0);
  for (const QString& arg : args.mid(2)) {
    const qsizetype eq = arg.indexOf(u'=');
    if (eq <= 0) return fail(QStringLiteral("'%1' is not NAME=PICTURE").arg(arg));
    entry e{arg.left(eq), QImage(arg.mid(eq + 1)).convertToFormat(QImage::Format_RGB32)};
    if (e.picture.isNull()) return fail(QStringLiteral("cannot read %1").arg(arg.mid(eq + 1)));
    cell = cell.expandedTo(e.picture.size());
    entries.push_back(std::move(e));
  }

  constexpr int gap = 8, label = 22;
  const int rows = int((entries.size() + columns - 1) / columns);
  QImage sheet(columns * (cell.width() + gap) + gap, rows * (cell.height() + label + gap) + gap, QImage::Format_RGB32);
  sheet.fill(QColor(0xF4, 0xF4, 0xF4));
  QPainter p(&sheet);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  p.setFont(font);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const entry& e = entries[i];
    const QRect box(gap + int(i % columns) * (cell.width() + gap), gap + int(i / columns) * (cell.height() + label + gap),
                    cell.width(), cell.height());
    p.fillRect(box, QColor::fromRgb(e.picture.pixel(0, 0)));
    p.drawImage(box.topLeft() + QPoint((cell.width() - e.picture.width()) / 2, (cell.height() - e.picture.height()) / 2),
                e.picture);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.drawText(QRect(box.left(), box.bottom() + 1, box.width(), label), Qt::AlignCenter, e.name);
  }
  p.end();
  if (!sheet.save(args[0], "PNG")) return fail(QStringLiteral("cannot write %1").arg(args[0]));
  return 0;
}

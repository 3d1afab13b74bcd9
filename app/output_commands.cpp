// The menu commands that do not change the effect: Save As, Copy To
// Clipboard, Exit, and the help commands.
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

#include "app/main_form.h"
#include "platform/canvas.h"
#include "platform/error.h"
#include "platform/paint_box.h"
#include "platform/save_file.h"

using namespace platform;

namespace {

// The output strip's pixels inside r (right and bottom excluded) in an image
// of the strip's size, white elsewhere.
QImage strip_copy(const t_canvas& strip, const QRect& r) {
  t_canvas bmp(strip.width(), strip.height(), clWhite);
  bmp.copy_rect(r, strip, r);
  return bmp.image();
}

QRect ltrb(int left, int top, int right, int bottom) {
  return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

}  // namespace

void TMainForm::SaveAsItmClick() {
  if (rendering) return;
  const t_canvas& strip = TextTargetPaintBox->canvas();
  // The image is taken now, before the dialog covers the window.
  const QImage image = strip_copy(strip, ltrb(0, 0, strip.width() - 1, strip.height() - 1));

  // The dialog offers the name last chosen in it, perhaps a fill bitmap:
  // replacing an existing file is asked first.
  if (!run_bmp_dialog(true)) return;
  QString name = bmp_dialog_file_name;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".bmp");

  // A 24-bit Windows bitmap, written whole or not at all: a failed write
  // leaves any old file as it was.
  QByteArray bmp;
  QBuffer buffer(&bmp);
  QString reason;
  if (!buffer.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP") ||
      !replace_file(name, bmp, reason))
    throw error(QStringLiteral("Cannot create file %1").arg(name));
}

void TMainForm::ClipItmClick() {
  if (rendering) return;
  const t_canvas& strip = TextTargetPaintBox->canvas();
  QGuiApplication::clipboard()->setImage(strip_copy(strip, ltrb(1, 1, strip.width() - 2, strip.height() - 2)));
}

void TMainForm::ExitItmClick() { close(); }

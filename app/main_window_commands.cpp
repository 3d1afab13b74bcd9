// The menu commands that do not change the effect: Save As, Copy To
// Clipboard, and the help commands.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QScopedPointer>
#include <QStandardPaths>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "app/render_controller.h"
#include "platform/canvas.h"
#include "platform/bands.h"
#include "platform/error.h"
#include "platform/help_viewer.h"
#include "platform/image_encoder.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "platform/save_file.h"
#include "render/transparency.h"

using namespace platform;

namespace {

const QString bmp_filter = QStringLiteral("Windows .bmp files (*.bmp)");
const QString png_filter = QStringLiteral("PNG image (*.png)");
const QString transparent_filter = QStringLiteral("PNG image, transparent background (*.png)");

// Where Save As first offers to save: the user's pictures, else home.
QString first_save_dir() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

// The kind of picture a name asks for: .png writes a PNG, .bmp a bitmap; a
// name with neither gets the kind of the chosen filter's extension added.
QString with_kind(const QString& name, const QString& filter, QByteArray& kind) {
  const QString suffix = QFileInfo(name).suffix().toLower();
  if (suffix == u"png" || suffix == u"bmp") {
    kind = suffix.toLatin1();
    return name;
  }
  kind = filter != bmp_filter && suffix.isEmpty() ? "png" : "bmp";
  return name + u'.' + QString::fromLatin1(kind);
}

// The filter Save As offers: the one last chosen, while the name's kind
// still fits it.
QString offered_filter(const QString& last, const QString& name) {
  const bool png = QFileInfo(name).suffix().toLower() == u"png";
  if (png) return last == transparent_filter ? last : png_filter;
  return bmp_filter;
}

}  // namespace

// The strip with its background transparent: the strip's own pixels at no
// opacity when it shows no title.
QImage main_window::transparent_picture() const {
  const QImage& strip = output_strip_->surface().image();
  if (render_->transparent().size() == strip.size()) return render_->transparent();
  QImage clear = strip.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < clear.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(clear.scanLine(y));
    for (int x = 0; x < clear.width(); ++x) row[x] &= 0xFFFFFFu;
  }
  return clear;
}

// What Save As and Copy write of the strip: all of it, or with Crop to
// Title the title's bounds and their margin.
QRect main_window::kept_rect(const QImage& transparent) const {
  return settings_.crop_to_title ? render::title_crop(transparent) : transparent.rect();
}

void main_window::save_picture() {
  if (rendering()) return;
  // The picture is taken now, before the dialog covers the window.
  const QImage transparent = transparent_picture();
  const QRect kept = kept_rect(transparent);
  const QImage opaque = output_strip_->surface().image().copy(kept);

  if (save_dialog_dir_.isEmpty()) {
    save_dialog_dir_ = first_save_dir();
    save_dialog_name_ = QStringLiteral("title.bmp");
  }
  QFileDialog dlg(this, QStringLiteral("Save Picture As"), save_dialog_dir_);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilters({bmp_filter, png_filter, transparent_filter});
  dlg.selectNameFilter(offered_filter(save_dialog_filter_, save_dialog_name_));
  dlg.selectFile(save_dialog_name_);
  // Replacing an existing file is asked first.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  QByteArray kind;
  const QString filter = dlg.selectedNameFilter();
  const QString name = with_kind(dlg.selectedFiles().first(), filter, kind);
  save_dialog_dir_ = QFileInfo(name).absolutePath();
  save_dialog_name_ = QFileInfo(name).fileName();
  save_dialog_filter_ = filter;

  // Written whole or not at all: a failed write leaves any old file as it was.
  QByteArray bytes;
  if (kind == "bmp")
    bytes = encode_bmp(opaque);
  else
    bytes = encode_png(filter == transparent_filter ? transparent.copy(kept) : opaque, every_core());
  QString reason;
  if (!replace_file(name, bytes, reason)) throw error(QStringLiteral("Cannot create file %1").arg(name));
}

// Pasted as an image, the picture is opaque, over the background colour;
// as "image/png" it keeps its transparency, which paint programs take.
void main_window::copy_picture() {
  if (rendering()) return;
  const QImage transparent = transparent_picture();
  const QRect kept = kept_rect(transparent);
  auto* data = new QMimeData;
  data->setImageData(output_strip_->surface().image().copy(kept));
  data->setData(QStringLiteral("image/png"), encode_png(transparent.copy(kept), every_core()));
  QGuiApplication::clipboard()->setMimeData(data);
}

void main_window::show_help() {
  if (rendering()) return;
  if (!show_help_contents(help_file_, this))
    show_message(QStringLiteral("Unable to open help file %1.").arg(QDir::toNativeSeparators(help_file_)), this);
}

void main_window::show_about() {
  if (rendering()) return;
  // Freed once control is back in the event loop, also if the dialog fails.
  QScopedPointer<about_dialog, QScopedPointerDeleteLater> about(new about_dialog(this));
  about->exec();
}

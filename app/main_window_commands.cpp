// The menu commands that do not change the effect: Save As, Copy To
// Clipboard, and the help commands.
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopedPointer>
#include <QStandardPaths>

#include "app/about_dialog.h"
#include "app/main_window.h"
#include "platform/canvas.h"
#include "platform/error.h"
#include "platform/bands.h"
#include "platform/help_viewer.h"
#include "platform/image_encoder.h"
#include "platform/message_box.h"
#include "platform/paint_box.h"
#include "platform/save_file.h"

using namespace platform;

namespace {

const QString bmp_filter = QStringLiteral("Windows .bmp files (*.bmp)");
const QString png_filter = QStringLiteral("PNG image (*.png)");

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
  kind = filter == png_filter && suffix.isEmpty() ? "png" : "bmp";
  return name + u'.' + QString::fromLatin1(kind);
}

}  // namespace

void main_window::save_picture() {
  if (rendering_) return;
  // The picture is taken now, before the dialog covers the window.
  const QImage image = output_strip_->surface().image().copy();

  if (save_dialog_dir_.isEmpty()) {
    save_dialog_dir_ = first_save_dir();
    save_dialog_name_ = QStringLiteral("title.bmp");
  }
  QFileDialog dlg(this, QStringLiteral("Save Picture As"), save_dialog_dir_);
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setNameFilters({bmp_filter, png_filter});
  dlg.selectNameFilter(QFileInfo(save_dialog_name_).suffix().toLower() == u"png" ? png_filter : bmp_filter);
  dlg.selectFile(save_dialog_name_);
  // Replacing an existing file is asked first.
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return;
  QByteArray kind;
  const QString name = with_kind(dlg.selectedFiles().first(), dlg.selectedNameFilter(), kind);
  save_dialog_dir_ = QFileInfo(name).absolutePath();
  save_dialog_name_ = QFileInfo(name).fileName();

  // Written whole or not at all: a failed write leaves any old file as it was.
  const QByteArray bytes = kind == "bmp" ? encode_bmp(image) : encode_png(image, every_core());
  QString reason;
  if (!replace_file(name, bytes, reason)) throw error(QStringLiteral("Cannot create file %1").arg(name));
}

void main_window::copy_picture() {
  if (rendering_) return;
  QGuiApplication::clipboard()->setImage(output_strip_->surface().image().copy());
}

void main_window::show_help() {
  if (rendering_) return;
  if (!show_help_contents(help_file_, this))
    show_message(QStringLiteral("Unable to open help file %1.").arg(QDir::toNativeSeparators(help_file_)), this);
}

void main_window::show_about() {
  if (rendering_) return;
  // Freed once control is back in the event loop, also if the dialog fails.
  QScopedPointer<about_dialog, QScopedPointerDeleteLater> about(new about_dialog(this));
  about->exec();
}

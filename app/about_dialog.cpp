// The About dialog's components at their designed places and sizes (96 pixels
// per inch, scaled to the screen like the main window).
#include "app/about_dialog.h"

#include "titlora_version.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "app/designed_layout.h"
#include "platform/controls.h"
#include "platform/glyphs.h"

about_dialog::about_dialog(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  const design_grid d(design_scale(*this));

  setObjectName(QStringLiteral("about_dialog"));
  setWindowTitle(QStringLiteral("About"));
  setFont(designed_font("MS Sans Serif", d.s(11)));
  setFixedSize(d.s(252), d.s(275));

  main_box_ = new QGroupBox(this);
  main_box_->setObjectName(QStringLiteral("main_box"));
  d.place(main_box_, 0, 0, 251, 219);

  // Both labels keep to the top of their boxes, so the version line sits
  // right under the product name's baseline.
  product_label_ = new QLabel(QStringLiteral("Titlora"), main_box_);
  product_label_->setObjectName(QStringLiteral("product_label"));
  product_label_->setFont(designed_font("Arial", d.s(35), true));
  product_label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  d.place(product_label_, 45, 10, 157, 45);
  version_label_ = new QLabel(QStringLiteral("V e r s i o n  ") + QString::fromLatin1(titlora::version).split(QString()).join(u' ').trimmed(), main_box_);
  version_label_->setObjectName(QStringLiteral("version_label"));
  version_label_->setFont(designed_font("Arial", d.s(13)));
  version_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  d.place(version_label_, 56, 42, 117, 16);

  ok_button_ = new platform::glyph_button(QStringLiteral("&OK"), this);
  ok_button_->setObjectName(QStringLiteral("ok_button"));
  ok_button_->setFont(designed_font("Arial", d.s(12)));
  ok_button_->set_glyph(platform::stock_glyph(platform::glyph_check));
  // Default and cancel: Enter and Esc press it wherever the focus is.
  ok_button_->set_default(true);
  ok_button_->setDefault(true);
  ok_button_->set_cancel(true);
  d.place(ok_button_, 0, 224, 57, 49);
  connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);

  icon_bevel_ = new QFrame(this);
  icon_bevel_->setObjectName(QStringLiteral("icon_bevel"));
  icon_bevel_->setFrameStyle(QFrame::Box | QFrame::Sunken);
  d.place(icon_bevel_, 192, 224, 57, 49);
  icon_label_ = new QLabel(this);
  icon_label_->setObjectName(QStringLiteral("icon_label"));
  icon_label_->setPixmap(platform::program_icon().pixmap(32, 32));
  icon_label_->setScaledContents(true);
  d.place(icon_label_, 206, 234, 30, 30);

  ok_button_->setFocus();

  // Centred on the screen, not over the owner.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

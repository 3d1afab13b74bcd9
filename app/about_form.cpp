// The About dialog's components at their designed places and sizes (96 pixels
// per inch, scaled to the screen like the main window).
#include "app/about_form.h"

#include "titlora_version.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "platform/controls.h"
#include "platform/glyphs.h"

namespace {

QFont font_of(const char* family, int pixel_height, bool bold_italic = false) {
  QFont f(QString::fromLatin1(family));
  f.setPixelSize(pixel_height);
  f.setBold(bold_italic);
  f.setItalic(bold_italic);
  return f;
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  const double scale = std::max(1.0, logicalDpiY() / 96.0);
  const auto s = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
  const auto place = [&](QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(s(x), s(y), s(width), s(height));
  };

  setObjectName(QStringLiteral("AboutForm"));
  setWindowTitle(QStringLiteral("About"));
  setFont(font_of("MS Sans Serif", s(11)));
  setFixedSize(s(252), s(275));

  MainGroupBox = new QGroupBox(this);
  MainGroupBox->setObjectName(QStringLiteral("MainGroupBox"));
  place(MainGroupBox, 0, 0, 251, 219);

  // Both labels keep to the top of their boxes, so the version line sits
  // right under the product name's baseline.
  ProductLabel = new QLabel(QStringLiteral("Titlora"), MainGroupBox);
  ProductLabel->setObjectName(QStringLiteral("ProductLabel"));
  ProductLabel->setFont(font_of("Arial", s(35), true));
  ProductLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  place(ProductLabel, 45, 10, 157, 45);
  VersionLabel = new QLabel(QStringLiteral("V e r s i o n  ") + QString::fromLatin1(titlora::version).split(QString()).join(u' ').trimmed(), MainGroupBox);
  VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
  VersionLabel->setFont(font_of("Arial", s(13)));
  VersionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(VersionLabel, 56, 42, 117, 16);

  OKBitBtn = new platform::t_bit_btn(QStringLiteral("&OK"), this);
  OKBitBtn->setObjectName(QStringLiteral("OKBitBtn"));
  OKBitBtn->setFont(font_of("Arial", s(12)));
  OKBitBtn->set_glyph(platform::stock_glyph(platform::glyph_check));
  // Default and cancel: Enter and Esc press it wherever the focus is.
  OKBitBtn->set_default(true);
  OKBitBtn->setDefault(true);
  OKBitBtn->set_cancel(true);
  place(OKBitBtn, 0, 224, 57, 49);
  connect(OKBitBtn, &QPushButton::clicked, this, &QDialog::accept);

  IconBevel = new QFrame(this);
  IconBevel->setObjectName(QStringLiteral("IconBevel"));
  IconBevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  place(IconBevel, 192, 224, 57, 49);
  AboutIcon = new QLabel(this);
  AboutIcon->setObjectName(QStringLiteral("AboutIcon"));
  AboutIcon->setPixmap(platform::program_icon().pixmap(32, 32));
  AboutIcon->setScaledContents(true);
  place(AboutIcon, 206, 234, 30, 30);

  OKBitBtn->setFocus();

  // Centred on the screen, not over the owner.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

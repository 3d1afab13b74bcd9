/*
 * Builds icons from pictures in the Qt resources, registering a greyed picture for the disabled
 * mode so that Qt does not derive one itself.
 */
#include "platform/glyphs.h"

#include <QPixmap>

namespace platform {

namespace {

QIcon glyph_pair(const char* normal, const char* greyed) {
  QIcon icon;
  icon.addPixmap(QPixmap(QString::fromLatin1(normal)), QIcon::Normal);
  icon.addPixmap(QPixmap(QString::fromLatin1(greyed)), QIcon::Disabled);
  return icon;
}

}  // namespace

QIcon stock_glyph(stock_glyph_id id) {
  switch (id) {
    case glyph_yes: return glyph_pair(":/glyphs/yes.xpm", ":/glyphs/yes_grey.xpm");
    case glyph_no: return glyph_pair(":/glyphs/no.xpm", ":/glyphs/no_grey.xpm");
    case glyph_check: return glyph_pair(":/glyphs/check.xpm", ":/glyphs/check_grey.xpm");
  }
  // Reached only by a value outside the enumeration, which gets a null icon.
  return {};
}

QIcon program_icon() { return QIcon(QPixmap(QStringLiteral(":/icon/titlora.xpm"))); }

}  // namespace platform

#include "platform/color.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace platform {

namespace {

// Windows' system colour indices mapped to the palette roles that play the
// same part here.
QPalette::ColorRole role_of(int index) {
  switch (index) {
    case 5: return QPalette::Base;          // window background
    case 6: return QPalette::Shadow;        // window frame
    case 7: return QPalette::Text;          // menu text
    case 8: return QPalette::WindowText;    // window text
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;       // button face
    case 16: return QPalette::Dark;         // button shadow
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;        // button highlight
    default: return QPalette::Window;
  }
}

}  // namespace

bgr_color resolve(bgr_color c) {
  if (c >= 0) return c;
  const QPalette pal = QGuiApplication::palette();
  return from_qcolor(pal.color(QPalette::Active, role_of(c & 0xFF)));
}

QColor to_qcolor(bgr_color c) {
  const bgr_color p = resolve(c);
  return QColor(red_of(p), green_of(p), blue_of(p));
}

bgr_color from_qcolor(const QColor& c) {
  const QColor rgbc = c.toRgb();
  return rgb(rgbc.red(), rgbc.green(), rgbc.blue());
}

}  // namespace platform

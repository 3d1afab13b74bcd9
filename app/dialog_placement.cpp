/*
 * Picks a side of the main window for a dialog in place_beside, then passes that point through
 * kept_on_screen, which limits each axis on its own.
 */
#include "app/dialog_placement.h"

#include <algorithm>

namespace {
constexpr int gap = 8;
}

QPoint kept_on_screen(QPoint at, QSize dialog, const QRect& available) {
  // right() is the last pixel inside, hence the + 1; max stops clamp's upper bound from falling
  // below its lower one.
  const int right = std::max(available.left(), available.right() + 1 - dialog.width());
  const int bottom = std::max(available.top(), available.bottom() + 1 - dialog.height());
  return {std::clamp(at.x(), available.left(), right), std::clamp(at.y(), available.top(), bottom)};
}

QPoint place_beside(const QRect& main, QSize dialog, const QRect& available) {
  QPoint at(main.right() + 1 + gap, main.top());
  if (at.x() + dialog.width() > available.right() + 1 && main.left() - gap - dialog.width() >= available.left())
    at.setX(main.left() - gap - dialog.width());
  return kept_on_screen(at, dialog, available);
}

// Where a dialog that belongs beside the main window goes.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// The top-left of a dialog of size beside the main window's frame main:
// 8 pixels to its right, its tops level, where the screen's available area
// has room; else as far to its left; and kept within the area either way
// (a dialog larger than the area at its top-left).
QPoint place_beside(const QRect& main, QSize dialog, const QRect& available);

// A place the dialog was moved to, kept within the available area as
// place_beside keeps its own.
QPoint kept_on_screen(QPoint at, QSize dialog, const QRect& available);

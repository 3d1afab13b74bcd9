// The glyphs of the program's buttons and its icon, from the resources.
#pragma once

#include <QIcon>

namespace platform {

enum stock_glyph_id {
  glyph_yes,    // the stock green check mark
  glyph_no,     // the stock red circle with a slash
  glyph_check,  // the layout's green check mark, with its greyed copy
};

// A glyph, with its greyed copy for the disabled state.
QIcon stock_glyph(stock_glyph_id id);
// The program's icon (32 x 32, 16 colours).
QIcon program_icon();

}  // namespace platform

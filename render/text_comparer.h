// The change detector of the source raster, and the flag that says whether
// the next render must analyse the raster afresh (a full pass) or may replay
// the depths from the depth cache.
#pragma once

#include <cstdint>

#include <QString>

#include "platform/color.h"
#include "platform/font.h"

namespace render {

class t_text_comparer {
 public:
  // first := true; nothing remembered (empty text and face, colour 0,
  // size 0, no style).
  t_text_comparer() = default;

  // first := whether the text or the font differ from those of the last
  // call (text, colour, face name, size as its low 16 bits, style, compared
  // in that order); then remembers them. The old first is replaced.
  void update(const QString& text, const platform::t_font_spec& font);

  bool get_first() const { return first; }

  bool first = true;

 private:
  QString text_;
  platform::TColor color_ = 0;
  QString font_name_;
  std::uint16_t font_size_ = 0;
  std::uint8_t font_style_ = 0;
};

}  // namespace render

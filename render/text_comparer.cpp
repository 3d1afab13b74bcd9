#include "render/text_comparer.h"

namespace render {

void t_text_comparer::update(const QString& text, const platform::t_font_spec& font) {
  // The size is compared with the remembered low 16 bits widened without
  // sign, so a size outside 0..65535 never matches and always counts as a
  // change.
  const auto remembered_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(font_size_));
  first = text != text_ || font.color != color_ || font.name != font_name_ ||
          font.size != remembered_size || font.style != font_style_;
  text_ = text;
  color_ = font.color;
  font_name_ = font.name;
  font_size_ = static_cast<std::uint16_t>(font.size);
  font_style_ = font.style;
}

}  // namespace render

#include "render/depth_cache.h"

namespace render {

bool depth_cache::note_source(const QString& text, const platform::font_spec& font) {
  // The size is compared with the remembered low 16 bits widened without
  // sign, so a size outside 0..65535 never matches and always counts as a
  // change.
  const auto remembered_size = static_cast<std::int32_t>(static_cast<std::uint32_t>(font_size_));
  const bool changed = !source_known_ || text != text_ || font.color != color_ || font.name != font_name_ ||
                       font.size != remembered_size || font.style != font_style_;
  source_known_ = true;
  text_ = text;
  color_ = font.color;
  font_name_ = font.name;
  font_size_ = static_cast<std::uint16_t>(font.size);
  font_style_ = font.style;
  // Unchanged text never makes a stale cache good again: the flag is only
  // ever raised here.
  if (changed) needs_full_ = true;
  return changed;
}

void depth_cache::begin_recording(int width, int height) {
  width_ = width, height_ = height;
  codes_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  bounds_ = empty_bounds();
  // A pass stopped part way leaves a cache that cannot be replayed.
  needs_full_ = true;
}

}  // namespace render

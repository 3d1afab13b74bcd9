#include "render/dist_data.h"

namespace render {

namespace {

// The codes of a depth difference to the text pixel before.
constexpr platform::TColor code_less = platform::clBlack;   // -1
constexpr platform::TColor code_same = platform::clWhite;   //  0
constexpr platform::TColor code_more = platform::clGray;    // +1

}  // namespace

bool t_dist_data::add_num(std::int8_t num, int x, int y, platform::t_canvas& canvas,
                          const std::function<void()>& stop_rendering) {
  if (last_num == -1) {
    first_num = num;
    last_num = num;
    return true;
  }
  const int d = int(num) - int(last_num);
  last_num = num;
  switch (d) {
    case -1: canvas.set_pixel(x, y, code_less); return true;
    case 0: canvas.set_pixel(x, y, code_same); return true;
    case 1: canvas.set_pixel(x, y, code_more); return true;
    default:
      if (stop_rendering) stop_rendering();
      return false;
  }
}

// A colour that is none of the three codes (a pixel no full pass coded, or a
// read outside the raster) leaves the depth as it is; black, the colour the
// text is drawn in, cannot be told from the code -1.
std::int8_t t_dist_data::get_num(int x, int y, const platform::t_canvas& canvas) {
  if (last_num == -1) {
    last_num = first_num;
    return first_num;
  }
  const platform::TColor c = canvas.pixel(x, y);
  const std::uint8_t d = c == code_less ? 0xFF : c == code_more ? 0x01 : 0x00;
  // Eight-bit arithmetic that wraps: 127 + 1 gives -128, -128 - 1 gives 127.
  last_num = static_cast<std::int8_t>(static_cast<std::uint8_t>(static_cast<std::uint8_t>(last_num) + d));
  return last_num;
}

}  // namespace render

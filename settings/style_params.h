// The style parameters: every key of the "[Style Params]" section of the
// settings file, as one plain struct with each default beside its member,
// and the one table that reads and writes them in their fixed order.
//
// Colours are bgr_color values (0x00BBGGRR), stored as the integers they are,
// as in "[Fill Params]"; they have no range. Every other value is clamped
// into its row's range when read, and a value that is not an integer (under
// platform::parse_ini_integer's rules) gives the row's default.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <QString>

namespace settings {

struct style_params {
  int smooth = 0;  // 1: antialiased edges
  int stroke_width[4] = {0, 0, 0, 0};  // strokes 1..4, stacking outward; 0 off
  std::int32_t stroke_color[4] = {0, 0, 0, 0};

  int outer_glow_size = 0;  // 0 off
  int outer_glow_spread = 0;
  std::int32_t outer_glow_color = 0xFFFFFF;
  int outer_glow_opacity = 75;

  int inner_glow_size = 0;  // 0 off
  int inner_glow_spread = 0;
  std::int32_t inner_glow_color = 0xFFFFFF;
  int inner_glow_opacity = 75;

  int shadow_blur = 0;  // 0: the diffusion ramp of "[Fill Params]"
  int shadow_opacity = 100;
  int shadow_dx = 0, shadow_dy = 0;  // added to Shadow X / Shadow Y

  int bevel_style = 0;      // 0 none, 1 inner, 2 outer, 3 emboss, 4 pillow emboss
  int bevel_technique = 0;  // 0 smooth, 1 chisel hard, 2 chisel soft
  int bevel_size = 5;
  int bevel_depth = 100;
  int bevel_soften = 0;
  int light_angle = 120;    // degrees, 0 from the right, 90 from the top
  int light_altitude = 30;  // degrees above the surface
  std::int32_t highlight_color = 0xFFFFFF;
  int highlight_opacity = 75;
  std::int32_t shade_color = 0;
  int shade_opacity = 75;

  int inside_gradient = 0;  // 1: the inside fill is the gradient
  std::int32_t inside_gradient_color_1 = 0x00D7FF;
  std::int32_t inside_gradient_color_2 = 0x0045FF;
  int inside_gradient_angle = 90;  // 90: Colr 1 at the top, Colr 2 at the bottom

  // How the lines of the title are laid out.
  int align = 1;            // 0 left, 1 centre, 2 right, within the block of lines
  int line_spacing = 100;   // % of the font's line height from one line to the next
  int letter_spacing = 0;   // pixels added after each character

  bool operator==(const style_params&) const = default;
};

// true when every value equals its default: a title of one line then takes
// the classic pass.
bool at_defaults(const style_params& p);

// One key of the section: its name exactly as in the settings file, its
// range and default, and the member it holds (a function, so that one
// element of the stroke arrays can be a row too). Colours span the whole int
// range.
struct style_row {
  const char* key;
  int min, max, fallback;
  int& (*member)(style_params&);

  int value(const style_params& p) const { return member(const_cast<style_params&>(p)); }
};

// Every key, in the order the settings file writes them.
std::span<const style_row> style_rows();

inline const char* const style_section = "Style Params";

// Sets every value from lookup(key): a missing key or a bad integer gives
// the default, a value out of range the nearer end of it.
void read_style_params(style_params& p, const std::function<std::optional<QString>(const QString& key)>& lookup);

// Calls write(key, value) for every key in the table's order.
void write_style_params(const style_params& p, const std::function<void(const QString& key, int value)>& write);

}  // namespace settings

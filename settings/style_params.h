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

// The numbered choices, as the settings file writes them.
enum class bevel_style : int { none, inner, outer, emboss, pillow_emboss };
enum class bevel_technique : int { smooth, chisel_hard, chisel_soft };
enum class text_align : int { left, centre, right };  // within the block of lines
// softer: the letters' shape blurred; precise: a fall-off by distance.
enum class glow_technique : int { softer, precise };

struct style_params {
  int smooth = 0;  // 1: antialiased edges
  int stroke_width[4] = {0, 0, 0, 0};  // strokes 1..4; 0 off
  std::int32_t stroke_color[4] = {0, 0, 0, 0};
  // 0 outside (stacking outward), 1 centred on the outline, 2 inside
  // (stacking inward); a centred one stacks with the outside ones by its
  // outer half and with the inside ones by its inner half.
  int stroke_position[4] = {0, 0, 0, 0};
  int stroke_fill[4] = {0, 0, 0, 0};  // 0 its colour, 1 the gradient, 2 the inside bitmap

  int outer_glow_size = 0;  // 0 off
  int outer_glow_spread = 0;
  std::int32_t outer_glow_color = 0xFFFFFF;
  int outer_glow_opacity = 75;
  int outer_glow_contour = 0;  // render/style/contour.h
  int outer_glow_blend = 0;    // render/style/blend.h
  glow_technique outer_glow_technique = glow_technique::softer;

  int inner_glow_size = 0;  // 0 off
  int inner_glow_spread = 0;
  std::int32_t inner_glow_color = 0xFFFFFF;
  int inner_glow_opacity = 75;
  int inner_glow_contour = 0;
  int inner_glow_blend = 0;
  glow_technique inner_glow_technique = glow_technique::softer;

  int shadow_blur = 0;  // 0: the diffusion ramp of "[Fill Params]"
  int shadow_opacity = 100;
  int shadow_dx = 0, shadow_dy = 0;  // added to Shadow X / Shadow Y
  int shadow_contour = 0;
  int shadow_blend = 0;  // with the background colour beneath

  // The inverse of the letters' coverage, offset, choked and blurred,
  // inside the letters over their fill.
  int inner_shadow_size = 0;  // 0 off
  int inner_shadow_choke = 0;
  int inner_shadow_dx = 4, inner_shadow_dy = 4;
  std::int32_t inner_shadow_color = 0;
  int inner_shadow_opacity = 75;
  int inner_shadow_blend = 1;  // multiply

  // The coverage shifted both ways along the angle, their difference blurred.
  int satin_size = 0;  // 0 off
  int satin_distance = 10;
  int satin_angle = 45;
  std::int32_t satin_color = 0;
  int satin_opacity = 50;
  int satin_invert = 0;
  int satin_blend = 1;  // multiply

  settings::bevel_style bevel_style = bevel_style::none;
  settings::bevel_technique bevel_technique = bevel_technique::smooth;
  int bevel_size = 5;
  int bevel_depth = 100;
  int bevel_soften = 0;
  int light_angle = 120;    // degrees, 0 from the right, 90 from the top
  int light_altitude = 30;  // degrees above the surface
  std::int32_t highlight_color = 0xFFFFFF;
  int highlight_opacity = 75;
  std::int32_t shade_color = 0;
  int shade_opacity = 75;
  int bevel_contour = 0;
  int highlight_blend = 2;  // screen
  int shade_blend = 1;      // multiply

  int inside_gradient = 0;  // 1: the inside fill is the gradient
  std::int32_t inside_gradient_color_1 = 0x00D7FF;
  std::int32_t inside_gradient_color_2 = 0x0045FF;
  int inside_gradient_angle = 90;  // 90: Colr 1 at the top, Colr 2 at the bottom
  int gradient_style = 0;          // render/style/gradient.h
  QString gradient_stops;          // "pos:colr,..."; empty: the two colours above
  int gradient_scale = 100;        // %
  int gradient_reverse = 0;
  int gradient_overlay = 0;  // 1: the gradient over the letters' fill
  int gradient_overlay_opacity = 100;
  int gradient_overlay_blend = 0;

  // How the lines of the title are laid out.
  text_align align = text_align::centre;
  int line_spacing = 100;   // % of the font's line height from one line to the next
  int letter_spacing = 0;   // pixels added after each character
  // Emoji and the other glyphs a font draws in colour: 1 in their own
  // colours, which the letters' fill does not paint over; 0 filled as
  // letters. Their silhouette is the letters' either way.
  int color_glyphs = 1;

  bool operator==(const style_params&) const = default;
};

// true when every value equals its default: a title of one line then takes
// the classic pass.
bool at_defaults(const style_params& p);

// What a key's number stands for.
enum class style_unit : std::uint8_t {
  none,     // a count, a switch, a choice or a colour
  px,       // output pixels: --scale multiplies it
  percent,  // of another length, or an opacity
  degrees,
};
// How the Style dialog edits it.
enum class style_kind : std::uint8_t {
  number,     // a slider and a spin box
  direction,  // a dial and a spin box (degrees, 0 from the right, counter-clockwise)
  toggle,     // 0 or 1, a check box
  choice,     // one of its choices' captions, 0 up
  colour,     // a bgr_color, a colour button
};
// The effect a key belongs to: its page in the Style dialog (style_groups()).
enum class effect_group : std::uint8_t {
  edges,
  strokes,
  outer_glow,
  inner_glow,
  shadow,
  inner_shadow,
  satin,
  bevel,
  gradient,
  gradient_overlay,
  layout,
};
// What multiplies a px key by n for titlora-render --scale n: the style's
// own scaling (render::scaled_style), or the text's outline, laid out and
// then drawn n times larger.
enum class style_scaling : std::uint8_t { style, layout };

// One key of the section: its name exactly as in the settings file, its
// range and default, its unit, kind and group, and the member it holds
// (functions, so that one element of the stroke arrays can be a row too,
// and a choice be held as its enum). Colours span the whole int range.
struct style_row {
  const char* key;
  int min, max, fallback;
  style_unit unit;
  style_kind kind;
  effect_group group;
  int (*get)(const style_params&);
  void (*set)(style_params&, int);
  std::span<const char* const> choices = {};  // a choice's captions, for 0 up
  style_scaling scaling = style_scaling::style;   // a px key's

  int value(const style_params& p) const { return get(p); }
};

// Every integer key, in the order the settings file writes them.
std::span<const style_row> style_rows();

// A key that holds a text (the gradient's stops), written after the
// integer keys; the Style dialog gives it a widget of its own.
struct style_text_row {
  const char* key;
  effect_group group;
  QString& (*member)(style_params&);

  const QString& value(const style_params& p) const { return member(const_cast<style_params&>(p)); }
};
std::span<const style_text_row> style_text_rows();

// One page of the Style dialog: its caption in the list of effects, and
// the keys that switch it (0 is off; the first is set to fallback when the
// effect is switched on with nothing kept). A group without switches (the
// text's layout) is always on, but for the shadow's, which the shadow's
// Enable of "[Fill Params]" switches.
struct style_group {
  effect_group group;
  const char* caption;
  std::span<const char* const> switches;
  int fallback;
};

// A direction in degrees brought into -180..180 by whole turns: 300 is -60.
int wrapped_degrees(int degrees);

// Every group, in the order the dialog lists them.
std::span<const style_group> style_groups();

inline const char* const style_section = "Style Params";

// Sets every value from lookup(key): a missing key or a bad integer gives
// the default, a value out of range the nearer end of it; a text key takes
// the text with its ends' blanks dropped (empty when missing).
void read_style_params(style_params& p, const std::function<std::optional<QString>(const QString& key)>& lookup);

// Calls write(key, value) for every integer key in the table's order, then
// write_text(key, text) for every text key.
void write_style_params(const style_params& p, const std::function<void(const QString& key, int value)>& write,
                        const std::function<void(const QString& key, const QString& text)>& write_text);

}  // namespace settings

/*
 * Holds the style settings as data: a table binds each integer key to its range, default, unit,
 * editor and member of style_params, a second table does so for the text key, and a third groups
 * keys into dialog pages. Reading walks the first two tables, asks the caller's lookup for each
 * key, and turns, clamps or trims the answer before storing it. Writing walks the same tables in
 * the same order and hands each value to the caller's functions, so a new key needs a member and a
 * row but no change to either function. The tables are constant and shared; the values live in the
 * caller's struct.
 */
#include "settings/style_params.h"

#include <algorithm>
#include <climits>
#include <type_traits>

#include "platform/ini_file.h"

namespace settings {

namespace {

// With the whole int range as bounds, the clamp in read_style_params leaves a colour exactly as it
// was parsed, negative numbers included.
constexpr int any = INT_MIN, all = INT_MAX;  // the range of a colour

// Expands to two initialisers, a row's get and set, in that order. Neither lambda captures
// anything, which is what lets it convert to the plain function pointer the row holds. The casts
// to int and back let enum members such as align share the table with ints. remove_reference_t is
// needed for array elements: decltype(p.stroke_width[0]) is int&, and a cast of the int parameter
// to that would make a reference instead of a value.
#define TITLORA_MEMBER(m) \
  [](const style_params& p) { return int(p.m); }, [](style_params& p, int v) { p.m = std::remove_reference_t<decltype(p.m)>(v); }

using enum style_unit;
using enum style_kind;
using enum effect_group;

// In this and the caption lists below, a caption's position is the number stored in the file, so
// the order must not change and a new caption goes at the end. A list's length must also agree
// with the max of the rows that use it: five captions here, and "Bevel Style" runs 0 to 4. Raising
// one without the other leaves a number without a caption or a caption that cannot be stored.
const char* const bevel_styles[] = {"None", "Inner bevel", "Outer bevel", "Emboss", "Pillow emboss"};
const char* const bevel_techniques[] = {"Smooth", "Chisel hard", "Chisel soft"};
// Same order as the text_align enum, whose value the "Align" row casts to and from int; its
// fallback 1 is "Centre".
const char* const alignments[] = {"Left", "Centre", "Right"};
const char* const stroke_positions[] = {"Outside", "Centred", "Inside"};
const char* const stroke_fills[] = {"Colour", "Gradient", "Inside bitmap"};
const char* const gradient_styles[] = {"Linear", "Radial", "Angle", "Reflected", "Diamond"};
// As render/style/blend.h and contour.h number them.
const char* const blend_modes[] = {"Normal",     "Multiply", "Screen",  "Overlay", "Soft light", "Hard light",
                                   "Colour dodge", "Linear dodge (add)", "Darken", "Lighten", "Difference"};
// Nine captions for 0 to 8, shared by the glow, shadow and bevel contour rows; a tenth would mean
// raising max in each of those rows.
const char* const contours[] = {"Linear", "Cone",          "Cone inverted", "Gaussian", "Half round",
                                "Ring",   "Ring double", "Rolling slope", "Sawtooth"};
// Same order as the glow_technique enum; both glows use it.
const char* const glow_techniques[] = {"Softer", "Precise"};

// The one order in which the keys are read and written.
const style_row rows[] = {
    {"Smooth", 0, 1, 0, none, toggle, edges, TITLORA_MEMBER(smooth)},
    {"Stroke 1 Width", 0, 100, 0, px, number, strokes, TITLORA_MEMBER(stroke_width[0])},
    {"Stroke 1 Colr Value", any, all, 0, none, colour, strokes, TITLORA_MEMBER(stroke_color[0])},
    {"Stroke 1 Position", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_position[0]), stroke_positions},
    {"Stroke 1 Fill", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_fill[0]), stroke_fills},
    {"Stroke 2 Width", 0, 100, 0, px, number, strokes, TITLORA_MEMBER(stroke_width[1])},
    {"Stroke 2 Colr Value", any, all, 0, none, colour, strokes, TITLORA_MEMBER(stroke_color[1])},
    {"Stroke 2 Position", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_position[1]), stroke_positions},
    {"Stroke 2 Fill", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_fill[1]), stroke_fills},
    {"Stroke 3 Width", 0, 100, 0, px, number, strokes, TITLORA_MEMBER(stroke_width[2])},
    {"Stroke 3 Colr Value", any, all, 0, none, colour, strokes, TITLORA_MEMBER(stroke_color[2])},
    {"Stroke 3 Position", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_position[2]), stroke_positions},
    {"Stroke 3 Fill", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_fill[2]), stroke_fills},
    {"Stroke 4 Width", 0, 100, 0, px, number, strokes, TITLORA_MEMBER(stroke_width[3])},
    {"Stroke 4 Colr Value", any, all, 0, none, colour, strokes, TITLORA_MEMBER(stroke_color[3])},
    {"Stroke 4 Position", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_position[3]), stroke_positions},
    {"Stroke 4 Fill", 0, 2, 0, none, choice, strokes, TITLORA_MEMBER(stroke_fill[3]), stroke_fills},
    {"Outer Glow Size", 0, 100, 0, px, number, outer_glow, TITLORA_MEMBER(outer_glow_size)},
    {"Outer Glow Spread", 0, 100, 0, percent, number, outer_glow, TITLORA_MEMBER(outer_glow_spread)},
    {"Outer Glow Colr Value", any, all, 0xFFFFFF, none, colour, outer_glow, TITLORA_MEMBER(outer_glow_color)},
    {"Outer Glow Opacity", 0, 100, 75, percent, number, outer_glow, TITLORA_MEMBER(outer_glow_opacity)},
    {"Outer Glow Contour", 0, 8, 0, none, choice, outer_glow, TITLORA_MEMBER(outer_glow_contour), contours},
    {"Outer Glow Blend", 0, 10, 0, none, choice, outer_glow, TITLORA_MEMBER(outer_glow_blend), blend_modes},
    {"Outer Glow Technique", 0, 1, 0, none, choice, outer_glow, TITLORA_MEMBER(outer_glow_technique), glow_techniques},
    {"Inner Glow Size", 0, 100, 0, px, number, inner_glow, TITLORA_MEMBER(inner_glow_size)},
    {"Inner Glow Spread", 0, 100, 0, percent, number, inner_glow, TITLORA_MEMBER(inner_glow_spread)},
    {"Inner Glow Colr Value", any, all, 0xFFFFFF, none, colour, inner_glow, TITLORA_MEMBER(inner_glow_color)},
    {"Inner Glow Opacity", 0, 100, 75, percent, number, inner_glow, TITLORA_MEMBER(inner_glow_opacity)},
    {"Inner Glow Contour", 0, 8, 0, none, choice, inner_glow, TITLORA_MEMBER(inner_glow_contour), contours},
    {"Inner Glow Blend", 0, 10, 0, none, choice, inner_glow, TITLORA_MEMBER(inner_glow_blend), blend_modes},
    {"Inner Glow Technique", 0, 1, 0, none, choice, inner_glow, TITLORA_MEMBER(inner_glow_technique), glow_techniques},
    {"Shadow Blur", 0, 100, 0, px, number, shadow, TITLORA_MEMBER(shadow_blur)},
    {"Shadow Opacity", 0, 100, 100, percent, number, shadow, TITLORA_MEMBER(shadow_opacity)},
    {"Shadow Dx", -100, 100, 0, px, number, shadow, TITLORA_MEMBER(shadow_dx)},
    {"Shadow Dy", -100, 100, 0, px, number, shadow, TITLORA_MEMBER(shadow_dy)},
    {"Shadow Contour", 0, 8, 0, none, choice, shadow, TITLORA_MEMBER(shadow_contour), contours},
    {"Shadow Blend", 0, 10, 0, none, choice, shadow, TITLORA_MEMBER(shadow_blend), blend_modes},
    {"Inner Shadow Size", 0, 100, 0, px, number, inner_shadow, TITLORA_MEMBER(inner_shadow_size)},
    {"Inner Shadow Choke", 0, 100, 0, percent, number, inner_shadow, TITLORA_MEMBER(inner_shadow_choke)},
    {"Inner Shadow Dx", -100, 100, 4, px, number, inner_shadow, TITLORA_MEMBER(inner_shadow_dx)},
    {"Inner Shadow Dy", -100, 100, 4, px, number, inner_shadow, TITLORA_MEMBER(inner_shadow_dy)},
    {"Inner Shadow Colr Value", any, all, 0, none, colour, inner_shadow, TITLORA_MEMBER(inner_shadow_color)},
    {"Inner Shadow Opacity", 0, 100, 75, percent, number, inner_shadow, TITLORA_MEMBER(inner_shadow_opacity)},
    {"Inner Shadow Blend", 0, 10, 1, none, choice, inner_shadow, TITLORA_MEMBER(inner_shadow_blend), blend_modes},
    {"Satin Size", 0, 100, 0, px, number, satin, TITLORA_MEMBER(satin_size)},
    {"Satin Distance", 0, 100, 10, px, number, satin, TITLORA_MEMBER(satin_distance)},
    {"Satin Angle", -180, 180, 45, degrees, direction, satin, TITLORA_MEMBER(satin_angle)},
    {"Satin Colr Value", any, all, 0, none, colour, satin, TITLORA_MEMBER(satin_color)},
    {"Satin Opacity", 0, 100, 50, percent, number, satin, TITLORA_MEMBER(satin_opacity)},
    {"Satin Invert", 0, 1, 0, none, toggle, satin, TITLORA_MEMBER(satin_invert)},
    {"Satin Blend", 0, 10, 1, none, choice, satin, TITLORA_MEMBER(satin_blend), blend_modes},
    {"Bevel Style", 0, 4, 0, none, choice, bevel, TITLORA_MEMBER(bevel_style), bevel_styles},
    {"Bevel Technique", 0, 2, 0, none, choice, bevel, TITLORA_MEMBER(bevel_technique), bevel_techniques},
    {"Bevel Size", 1, 100, 5, px, number, bevel, TITLORA_MEMBER(bevel_size)},
    {"Bevel Depth", 1, 1000, 100, percent, number, bevel, TITLORA_MEMBER(bevel_depth)},
    {"Bevel Soften", 0, 16, 0, px, number, bevel, TITLORA_MEMBER(bevel_soften)},
    {"Light Angle", -180, 180, 120, degrees, direction, bevel, TITLORA_MEMBER(light_angle)},
    {"Light Altitude", 0, 90, 30, degrees, number, bevel, TITLORA_MEMBER(light_altitude)},
    {"Highlight Colr Value", any, all, 0xFFFFFF, none, colour, bevel, TITLORA_MEMBER(highlight_color)},
    {"Highlight Opacity", 0, 100, 75, percent, number, bevel, TITLORA_MEMBER(highlight_opacity)},
    {"Shade Colr Value", any, all, 0, none, colour, bevel, TITLORA_MEMBER(shade_color)},
    {"Shade Opacity", 0, 100, 75, percent, number, bevel, TITLORA_MEMBER(shade_opacity)},
    {"Bevel Contour", 0, 8, 0, none, choice, bevel, TITLORA_MEMBER(bevel_contour), contours},
    {"Highlight Blend", 0, 10, 2, none, choice, bevel, TITLORA_MEMBER(highlight_blend), blend_modes},
    {"Shade Blend", 0, 10, 1, none, choice, bevel, TITLORA_MEMBER(shade_blend), blend_modes},
    {"Inside Gradient", 0, 1, 0, none, toggle, gradient, TITLORA_MEMBER(inside_gradient)},
    {"Inside Gradient Colr 1", any, all, 0x00D7FF, none, colour, gradient, TITLORA_MEMBER(inside_gradient_color_1)},
    {"Inside Gradient Colr 2", any, all, 0x0045FF, none, colour, gradient, TITLORA_MEMBER(inside_gradient_color_2)},
    {"Inside Gradient Angle", -180, 180, 90, degrees, number, gradient, TITLORA_MEMBER(inside_gradient_angle)},
    {"Gradient Style", 0, 4, 0, none, choice, gradient, TITLORA_MEMBER(gradient_style), gradient_styles},
    {"Gradient Scale", 10, 150, 100, percent, number, gradient, TITLORA_MEMBER(gradient_scale)},
    {"Gradient Reverse", 0, 1, 0, none, toggle, gradient, TITLORA_MEMBER(gradient_reverse)},
    {"Gradient Overlay", 0, 1, 0, none, toggle, gradient_overlay, TITLORA_MEMBER(gradient_overlay)},
    {"Gradient Overlay Opacity", 0, 100, 100, percent, number, gradient_overlay,
     TITLORA_MEMBER(gradient_overlay_opacity)},
    {"Gradient Overlay Blend", 0, 10, 0, none, choice, gradient_overlay, TITLORA_MEMBER(gradient_overlay_blend),
     blend_modes},
    {"Align", 0, 2, 1, none, choice, layout, TITLORA_MEMBER(align), alignments},
    {"Line Spacing", 50, 300, 100, percent, number, layout, TITLORA_MEMBER(line_spacing)},
    {"Letter Spacing", -20, 100, 0, px, number, layout, TITLORA_MEMBER(letter_spacing), {}, style_scaling::layout},
    {"Color Glyphs", 0, 1, 1, none, toggle, layout, TITLORA_MEMBER(color_glyphs)},
};

#undef TITLORA_MEMBER

// The function returns a reference into the struct it is given, so one entry serves reading and
// writing. The row's value() calls it on a const struct through a const_cast, so it must do no
// more than return the member.
const style_text_row text_rows[] = {
    {"Gradient Stops", gradient, [](style_params& p) -> QString& { return p.gradient_stops; }},
};

// Switch names repeat the keys of the rows above letter for letter; a key renamed there must be
// renamed here too. The first has a special part: switching strokes on with nothing kept sets
// "Stroke 1 Width" to the group's fallback of 3, and the other three widths stay 0.
const char* const stroke_switches[] = {"Stroke 1 Width", "Stroke 2 Width", "Stroke 3 Width", "Stroke 4 Width"};
const char* const smooth_switch[] = {"Smooth"}, *const outer_glow_switch[] = {"Outer Glow Size"},
                  *const inner_glow_switch[] = {"Inner Glow Size"},
                  *const bevel_switch[] = {"Bevel Style"}, *const gradient_switch[] = {"Inside Gradient"},
                  *const inner_shadow_switch[] = {"Inner Shadow Size"}, *const satin_switch[] = {"Satin Size"},
                  *const overlay_switch[] = {"Gradient Overlay"};

// The last number is written to the first switch key, so it must be non-zero and inside that key's
// range. Its meaning follows the key: 10 for "Outer Glow Size" is pixels, 1 for "Bevel Style" is
// "Inner bevel", and 1 for "Inside Gradient" is simply on. Groups with no switches have 0 there,
// as there is no key to set.
const style_group groups[] = {
    {edges, "Smooth edges", smooth_switch, 1},
    {strokes, "Strokes", stroke_switches, 3},
    {outer_glow, "Outer glow", outer_glow_switch, 10},
    {inner_glow, "Inner glow", inner_glow_switch, 6},
    // Switched by the shadow's Enable of "[Fill Params]" (Shadowing), which
    // the main window and the Style dialog share.
    {shadow, "Blurred shadow", {}, 0},
    {inner_shadow, "Inner shadow", inner_shadow_switch, 6},
    {satin, "Satin", satin_switch, 10},
    {bevel, "Bevel & emboss", bevel_switch, 1},
    {gradient, "Gradient fill", gradient_switch, 1},
    {gradient_overlay, "Gradient overlay", overlay_switch, 1},
    {layout, "Text layout", {}, 0},
};

}  // namespace

// Compares every member, including those of effects that are off: a satin_angle of 46 gives false
// even while satin_size is 0. Reading an empty section gives true only because each row's fallback
// equals the member's default in the struct, so change the two together.
bool at_defaults(const style_params& p) { return p == style_params{}; }

int wrapped_degrees(int a) {
  // The remainder keeps the sign of a, so the result lies in -359..359 and one turn either way is
  // enough below. 750 becomes 30, and -270 stays -270 until the last step makes it 90.
  a %= 360;
  // Both ends are kept: 180 stays 180 and -180 stays -180, though they name the same direction.
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

// The span views a static array, so it stays valid after the call. "Letter Spacing" is the one row
// marked style_scaling::layout; the other pixel rows keep the default, style.
std::span<const style_row> style_rows() { return rows; }

std::span<const style_group> style_groups() { return groups; }

std::span<const style_text_row> style_text_rows() { return text_rows; }

// Each member has a row in one of the two tables, so nothing p held before survives, whether or
// not its key is found. A member added without a row would keep its old value here and would not
// be written.
void read_style_params(style_params& p, const std::function<std::optional<QString>(const QString& key)>& lookup) {
  for (const style_row& row : rows) {
    const std::optional<QString> text = lookup(QString::fromLatin1(row.key));
    // A missing key and an unreadable number both end at the row's fallback, which then passes
    // through the steps below like a stored value and so must itself be in range.
    int v = text ? platform::parse_ini_integer(*text, row.fallback) : row.fallback;
    // A direction comes round rather than stopping at a half turn.
    if (row.kind == style_kind::direction) v = wrapped_degrees(v);
    // Wrapping has to come first: a "Satin Angle" of 270 becomes -90, where the clamp alone would
    // give 180. "Inside Gradient Angle" is a number, not a direction, so 270 there does become
    // 180. For choices the clamp also keeps the cast to an enum on a named value: 9 for "Align" is
    // stored as 2, right.
    row.set(p, std::clamp(v, row.min, row.max));
  }
  for (const style_text_row& row : text_rows) {
    const std::optional<QString> text = lookup(QString::fromLatin1(row.key));
    // The text is kept as it stands apart from the trimmed ends; its form is not checked here. A
    // missing key clears stops left from an earlier read.
    row.member(p) = text ? text->trimmed() : QString();
  }
}

// Values go out as the struct holds them, with no clamping or wrapping, so one set out of range in
// memory is corrected only when it is next read. Defaults are written too, which keeps the number
// and order of the calls the same for any p.
void write_style_params(const style_params& p, const std::function<void(const QString& key, int value)>& write,
                        const std::function<void(const QString& key, const QString& text)>& write_text) {
  for (const style_row& row : rows) write(QString::fromLatin1(row.key), row.value(p));
  for (const style_text_row& row : text_rows) write_text(QString::fromLatin1(row.key), row.value(p));
}

}  // namespace settings

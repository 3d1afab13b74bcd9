/*
 * Turns the style section into a style_params and back by walking one static table, in which each
 * row pairs a key with its range, its default and a function that reaches the member. Reading and
 * writing loop over the same rows, so a new row takes part in both at once, at its place in the
 * order. The section itself is reached only through the callbacks passed in, and no state is kept
 * between calls.
 */
#include "settings/style_params.h"

#include <algorithm>
#include <climits>

#include "platform/ini_file.h"

namespace settings {

namespace {

// With these bounds std::clamp returns its input unchanged, so a colour row needs no special case
// in the reading loop.
constexpr int any = INT_MIN, all = INT_MAX;  // the range of a colour

// The int& return type must be spelled out: a deduced one would be a plain int, a copy that the
// reader could not assign through. The lambda captures nothing, so it converts to the function
// pointer in style_row.
#define TITLORA_MEMBER(m) [](style_params& p) -> int& { return p.m; }

// The one order in which the keys are read and written.
const style_row rows[] = {
    {"Smooth", 0, 1, 0, TITLORA_MEMBER(smooth)},
    {"Stroke 1 Width", 0, 100, 0, TITLORA_MEMBER(stroke_width[0])},
    {"Stroke 1 Colr Value", any, all, 0, TITLORA_MEMBER(stroke_color[0])},
    {"Stroke 2 Width", 0, 100, 0, TITLORA_MEMBER(stroke_width[1])},
    {"Stroke 2 Colr Value", any, all, 0, TITLORA_MEMBER(stroke_color[1])},
    {"Stroke 3 Width", 0, 100, 0, TITLORA_MEMBER(stroke_width[2])},
    {"Stroke 3 Colr Value", any, all, 0, TITLORA_MEMBER(stroke_color[2])},
    {"Stroke 4 Width", 0, 100, 0, TITLORA_MEMBER(stroke_width[3])},
    {"Stroke 4 Colr Value", any, all, 0, TITLORA_MEMBER(stroke_color[3])},
    {"Outer Glow Size", 0, 100, 0, TITLORA_MEMBER(outer_glow_size)},
    {"Outer Glow Spread", 0, 100, 0, TITLORA_MEMBER(outer_glow_spread)},
    {"Outer Glow Colr Value", any, all, 0xFFFFFF, TITLORA_MEMBER(outer_glow_color)},
    {"Outer Glow Opacity", 0, 100, 75, TITLORA_MEMBER(outer_glow_opacity)},
    {"Inner Glow Size", 0, 100, 0, TITLORA_MEMBER(inner_glow_size)},
    {"Inner Glow Spread", 0, 100, 0, TITLORA_MEMBER(inner_glow_spread)},
    {"Inner Glow Colr Value", any, all, 0xFFFFFF, TITLORA_MEMBER(inner_glow_color)},
    {"Inner Glow Opacity", 0, 100, 75, TITLORA_MEMBER(inner_glow_opacity)},
    {"Shadow Blur", 0, 100, 0, TITLORA_MEMBER(shadow_blur)},
    {"Shadow Opacity", 0, 100, 100, TITLORA_MEMBER(shadow_opacity)},
    {"Shadow Dx", -100, 100, 0, TITLORA_MEMBER(shadow_dx)},
    {"Shadow Dy", -100, 100, 0, TITLORA_MEMBER(shadow_dy)},
    {"Bevel Style", 0, 4, 0, TITLORA_MEMBER(bevel_style)},
    {"Bevel Technique", 0, 2, 0, TITLORA_MEMBER(bevel_technique)},
    {"Bevel Size", 1, 100, 5, TITLORA_MEMBER(bevel_size)},
    {"Bevel Depth", 1, 1000, 100, TITLORA_MEMBER(bevel_depth)},
    {"Bevel Soften", 0, 16, 0, TITLORA_MEMBER(bevel_soften)},
    {"Light Angle", -180, 180, 120, TITLORA_MEMBER(light_angle)},
    {"Light Altitude", 0, 90, 30, TITLORA_MEMBER(light_altitude)},
    {"Highlight Colr Value", any, all, 0xFFFFFF, TITLORA_MEMBER(highlight_color)},
    {"Highlight Opacity", 0, 100, 75, TITLORA_MEMBER(highlight_opacity)},
    {"Shade Colr Value", any, all, 0, TITLORA_MEMBER(shade_color)},
    {"Shade Opacity", 0, 100, 75, TITLORA_MEMBER(shade_opacity)},
    {"Inside Gradient", 0, 1, 0, TITLORA_MEMBER(inside_gradient)},
    {"Inside Gradient Colr 1", any, all, 0x00D7FF, TITLORA_MEMBER(inside_gradient_color_1)},
    {"Inside Gradient Colr 2", any, all, 0x0045FF, TITLORA_MEMBER(inside_gradient_color_2)},
    {"Inside Gradient Angle", -180, 180, 90, TITLORA_MEMBER(inside_gradient_angle)},
    {"Align", 0, 2, 1, TITLORA_MEMBER(align)},
    {"Line Spacing", 50, 300, 100, TITLORA_MEMBER(line_spacing)},
    {"Letter Spacing", -20, 100, 0, TITLORA_MEMBER(letter_spacing)},
};

#undef TITLORA_MEMBER

}  // namespace

// This compares with the initialisers in the struct, while reading takes the fallbacks in the
// table. The two must agree, or an empty section would no longer count as default. A changed
// colour counts even when its stroke has width 0.
bool at_defaults(const style_params& p) { return p == style_params{}; }

std::span<const style_row> style_rows() { return rows; }

// Each row is assigned whether or not its key is found, so nothing p held before survives in these
// members.
void read_style_params(style_params& p, const std::function<std::optional<QString>(const QString& key)>& lookup) {
  for (const style_row& row : rows) {
    const std::optional<QString> text = lookup(QString::fromLatin1(row.key));
    const int v = text ? platform::parse_ini_integer(*text, row.fallback) : row.fallback;
    // For "Bevel Size" (1 to 100, default 5), a stored 0 becomes 1, 250 becomes 100, and a missing
    // key stays 5.
    row.member(p) = std::clamp(v, row.min, row.max);
  }
}

// Values go out as held, without clamping: a bevel_size of 0 is written as 0 and comes back as 1
// on the next read.
void write_style_params(const style_params& p, const std::function<void(const QString& key, int value)>& write) {
  for (const style_row& row : rows) write(QString::fromLatin1(row.key), row.value(p));
}

}  // namespace settings

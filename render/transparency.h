// The pictures the programs write: the output strip with a transparent
// background, and the title's bounds within it. The window's Save As and
// Copy and titlora-render's --transparent all take them from here, so that
// the same settings give the same bytes.
#pragma once

#include <QImage>
#include <QRect>

#include "platform/canvas.h"
#include "render/render_pass.h"
#include "render/style/style_pass.h"

namespace render {

// ARGB32 (not premultiplied) of target after a completed render over source:
// text pixels (not silver in the source) opaque; background pixels fully
// transparent; each shadow pixel the shadow colour at the opacity of its
// step on the shadow ramp, round(255 * (step - 1) / B), so that the image
// composited over the background colour is target within one unit per
// channel. The step is recovered from the pixel's colour on the ramp; where
// two steps give one colour either composites to it. A pixel of the
// shadow's first step is the background colour and so transparent.
QImage transparent_image(const platform::canvas& source, const platform::canvas& target,
                         const render::render_inputs& in);

// One picture of a style pass's output: its straight-alpha ARGB32 when
// transparent, else RGB32 over the background colour. A picture the pass
// did not make (want_argb or want_rgb false) is a null image.
QImage style_image(const style::style_output& out, bool transparent);

// The title's bounds in a transparent picture: every pixel with any
// opacity, so strokes, glows and the shadow's faintest step count. Null
// when every pixel is transparent; the whole picture when it has no alpha.
//
// The bounds are taken from the picture rather than from the engine's
// reach (style::margins_needed): the reach is an upper bound, a glow fades
// out before it, and the classic pass has none of its own; the picture is
// exactly what was drawn, by either pass, stopped or not.
QRect title_bounds(const QImage& transparent);

// The margin Crop to Title keeps around the title's bounds, in pixels.
inline constexpr int title_margin = 8;

// What Crop to Title keeps of a picture: the title's bounds grown by
// title_margin and clipped to the picture; the whole picture when it holds
// no title.
QRect title_crop(const QImage& transparent);

}  // namespace render

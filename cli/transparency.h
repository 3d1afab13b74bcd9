// The output strip with a transparent background, for PNG output.
#pragma once

#include <QImage>

#include "platform/canvas.h"
#include "render/render_pass.h"

namespace cli {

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

}  // namespace cli

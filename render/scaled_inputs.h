// Pictures at n times every size (titlora-render --scale, for @2x and @3x
// pictures): the style pass's inputs with every length multiplied by n, and
// the fills' swatches and a mask magnified, each pixel becoming n x n. The
// pass then draws what the same inputs draw at n = 1, n times finer: a
// stroke of width w is n w wide, a shadow at (x, y) lies at (n x, n y), and
// a tiled bitmap covers the same share of the letters.
//
// Only the style pass scales. The classic pass's depths stop at 33 (the
// deepest edge width its cache can code) and come from a search that walks
// the raster's pixel grid (the found chain, the column probe, the scan from
// (4, 4)), so a classic picture at twice the size would neither reach the
// doubled widths nor be the same picture twice as fine. A picture at n > 1
// is therefore always the style pass's, whatever the styles.
#pragma once

#include "platform/canvas.h"
#include "render/style/style_pass.h"
#include "settings/style_params.h"

namespace render {

// Every length of the style parameters times n: each key of the table in
// pixels (settings::style_unit::px) that the style scales (the stroke
// widths, the glows' sizes, the shadow's blur and extra offset, the bevel's
// size and soften; the letter spacing is scaled with the text's outline).
// Percentages (spread, depth), angles, colours and opacities stay.
settings::style_params scaled_style(const settings::style_params& p, int n);

// The canvas with each pixel repeated over n x n pixels (n >= 1).
platform::canvas magnified(const platform::canvas& c, int n);

// Coverage that stands for an output n times larger: its scale divided by n
// where n divides it, otherwise each sample repeated over an n / g square
// (g the common divisor of n and the scale) at scale / g.
style::coverage_raster magnified(const style::coverage_raster& c, int n);

// The number of samples magnified(c, n) would hold, without making it.
qint64 magnified_samples(const style::coverage_raster& c, int n);

// The lengths of a style pass's inputs times n: the outside and transition
// widths, the deepest edge width, the shadow's offset and diffusion width,
// the fills' tiles and anchor, and the style's lengths (scaled_style). The
// fills then sample inside and outside, which must be the inputs' swatches
// magnified n times (magnified()) and outlive the pass. The coverage is
// left alone: it must already stand for the larger output.
void scale_inputs(style::style_inputs& in, int n, const platform::canvas& inside, const platform::canvas& outside);

}  // namespace render

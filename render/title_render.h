// Which pass draws a title, and the one call that runs it: the window's
// output strip and titlora-render both come through here, so that they
// choose the same pass for the same title and call it the same way.
#pragma once

#include <QSize>
#include <QString>

#include "platform/canvas.h"
#include "platform/font.h"
#include "render/depth_cache.h"
#include "render/render_pass.h"
#include "render/style/style_pass.h"
#include "render/text_block.h"
#include "settings/effect_model.h"
#include "settings/style_params.h"

namespace render {

enum class title_pass { classic, style };

// The style pass for any style key off its default, a title of several
// lines, a picture drawn scale times larger (above 1: the classic pass
// stops at a depth of 33 pixels) or a mask finer than its output
// (mask_scale above 1); the classic pass otherwise. A mask's title is
// empty.
title_pass pass_for(const settings::style_params& style, const QString& title, int scale = 1, int mask_scale = 1);

// One render of a title, by value but for the pictures it reads.
struct title_job {
  const settings::effect_model* model = nullptr;
  settings::style_params style;
  // The style pass's letters: the title's lines in font, laid out by
  // layout, in a strip of size (at scale 1); or a mask's coverage, which
  // stands for the larger output already.
  QString title;
  platform::font_spec font;
  text_layout layout;
  QSize size;
  const style::coverage_raster* coverage = nullptr;
  // The classic pass's source raster, drawn already (the text, or a mask).
  const platform::canvas* source = nullptr;
  const platform::canvas* inside_swatch = nullptr;
  const platform::canvas* outside_swatch = nullptr;
  int scale = 1;
  // Threads for the pass (the classic pass splits into bands, and serves
  // progress once, above 1).
  int threads = 1;
};

struct title_result {
  title_pass pass = title_pass::classic;
  pass_result classic;           // the classic pass's outcome
  style::style_result styled;    // the style pass's
  bool fits = true;              // false: the text was too big for the style pass's strip; nothing drawn
  // Every row drawn.
  bool completed() const {
    return pass == title_pass::classic ? classic.status == pass_status::completed
                                       : styled.status == style::style_status::completed && fits;
  }
};

// Runs pass over the job: the classic one into target (the strip filled
// with the background, then a full pass or a replay, as cache says), the
// style one into out. Throws what the passes throw.
title_result render_title(const title_job& job, title_pass pass, depth_cache& cache, platform::canvas& target,
                          style::style_output& out, progress& progress);

}  // namespace render

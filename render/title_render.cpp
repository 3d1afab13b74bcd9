/*
 * Chooses between the classic and the style pass and runs the chosen one. render_title takes the
 * pass as an argument and does not call pass_for itself, so the caller settles it first. Only the
 * result member of the pass that ran is filled in.
 */
#include "render/title_render.h"

#include "render/model_inputs.h"

namespace render {

title_pass pass_for(const settings::style_params& style, const QString& title, int scale, int mask_scale) {
  return takes_style_pass(style, title) || scale > 1 || mask_scale > 1 ? title_pass::style : title_pass::classic;
}

title_result render_title(const title_job& job, title_pass pass, depth_cache& cache, platform::canvas& target,
                          style::style_output& out, progress& progress) {
  title_result r;
  r.pass = pass;
  if (pass == title_pass::classic) {
    // This branch needs job.source, which the style branches do not read.
    const render_inputs in = inputs_of(*job.model, *job.source, *job.inside_swatch, *job.outside_swatch);
    r.classic = render_strip(in, cache, target, progress, job.threads);
  } else if (job.coverage) {
    // Ready coverage needs no layout, so r.fits keeps its default of true.
    r.styled = render_styled(*job.model, job.style, *job.coverage, *job.inside_swatch, *job.outside_swatch, progress,
                             out, job.scale, job.threads);
  } else {
    r.styled = render_styled_text(*job.model, job.font, job.style, job.layout, job.title, job.size,
                                  *job.inside_swatch, *job.outside_swatch, progress, out, r.fits, job.scale,
                                  job.threads);
  }
  return r;
}

}  // namespace render

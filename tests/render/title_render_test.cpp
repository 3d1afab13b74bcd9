// The one choice of a title's pass, and the one call that runs it: the
// style pass exactly when a style, several lines, a larger picture or a
// fine mask asks for it; the classic pass's picture the one render_strip
// paints.
#include <gtest/gtest.h>

#include "platform/canvas.h"
#include "render/model_inputs.h"
#include "render/progress.h"
#include "render/source_raster.h"
#include "render/title_render.h"
#include "settings/settings_file.h"

namespace {

using render::title_pass;

TEST(TitleRender, ThePassIsChosenByStylesLinesScaleAndMask) {
  settings::style_params plain, stroked, spaced;
  stroked.stroke_width[0] = 2;
  spaced.line_spacing = 120;
  const struct {
    const char* what;
    const settings::style_params& style;
    const char* title;
    int scale, mask_scale;
    title_pass pass;
  } cases[] = {
      {"every key at its default", plain, "Titlora!", 1, 1, title_pass::classic},
      {"a stroke", stroked, "Titlora!", 1, 1, title_pass::style},
      {"a layout key", spaced, "Titlora!", 1, 1, title_pass::style},
      {"two lines", plain, "Two\nlines", 1, 1, title_pass::style},
      {"twice the size", plain, "Titlora!", 2, 1, title_pass::style},
      {"a mask drawn finer", plain, "", 1, 4, title_pass::style},
      {"a mask at its size", plain, "", 1, 1, title_pass::classic},
  };
  for (const auto& c : cases)
    EXPECT_EQ(render::pass_for(c.style, QString::fromLatin1(c.title), c.scale, c.mask_scale), c.pass) << c.what;
}

// A classic job paints what render_strip paints over the same inputs, a
// full pass and then a replay from the same cache.
TEST(TitleRender, AClassicJobPaintsWhatRenderStripPaints) {
  // The settings of start-up with no file, as titlora-render takes them.
  settings::settings_values values;
  settings::load_settings(platform::ini_text(), values, QSize(1024, 768));
  values.model.bring_bars_in_line();
  settings::effect_model& model = values.model;
  platform::canvas source(160, 60, platform::colors::silver), inside(20, 20), outside(20, 20);
  ASSERT_TRUE(render::paint_source_raster(source, QStringLiteral("Wq"), model.font));
  render::paint_swatch(inside, render::fill_area::inside, model, 20, 20);
  render::paint_swatch(outside, render::fill_area::outside, model, 20, 20);
  render::title_job job;
  job.model = &model;
  job.source = &source;
  job.inside_swatch = &inside;
  job.outside_swatch = &outside;
  render::no_progress run_through;
  render::style::style_output out;
  render::depth_cache by_job, by_strip;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "full pass" : "replay");
    platform::canvas a(160, 60), b(160, 60);
    const render::title_result r = render::render_title(job, title_pass::classic, by_job, a, out, run_through);
    EXPECT_TRUE(r.completed());
    render::render_strip(render::inputs_of(model, source, inside, outside), by_strip, b, run_through);
    EXPECT_EQ(a.image(), b.image());
  }
}

}  // namespace

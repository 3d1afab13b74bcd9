// The effect interface: what each effect of the stack states of itself
// holds together, so that the layers' tables, the field's reach and the
// margins built from it are true.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "render/style/effect_stack.h"
#include "settings/style_params.h"

namespace {

using namespace render::style;

// Every effect on, with lengths that differ, and a shadow offset.
style_inputs every_effect() {
  style_inputs in;
  settings::style_params& p = in.style;
  p.smooth = 1;
  p.stroke_width[0] = 2, p.stroke_width[2] = 3, p.stroke_width[3] = 4;
  p.stroke_position[3] = 2, p.stroke_fill[2] = 1;  // one inside, one of the gradient
  p.outer_glow_size = 12, p.outer_glow_spread = 25;
  p.inner_glow_size = 5;
  p.shadow_blur = 8, p.shadow_dx = 3, p.shadow_dy = -2;
  p.bevel_style = settings::bevel_style::emboss, p.bevel_size = 6, p.bevel_soften = 2;
  p.inside_gradient = 1;
  p.gradient_overlay = 1, p.satin_size = 6, p.inner_shadow_size = 5, p.inner_shadow_choke = 40;
  in.outside_width = 2, in.transition_width = 3, in.diffusion_width = 4;
  in.shadowing = true, in.shadow_x = 4, in.shadow_y = 5;
  return in;
}

// Each effect's changes lie within its reach (beyond it the field does not
// hold delta exactly), its ranges are ordered, and it is on a page of the
// Style dialog.
TEST(EffectStack, EachEffectsChangesLieWithinItsReach) {
  std::set<settings::effect_group> paged;
  for (const settings::style_group& g : settings::style_groups()) paged.insert(g.group);
  const style_inputs in = every_effect();
  int on = 0;
  for_each_effect(make_effects(in), [&](const auto& effect) {
    const effect_traits t = effect.traits();
    EXPECT_TRUE(paged.count(effect.group));
    if (!t.on) return;
    ++on;
    for (double b : t.breaks) {
      EXPECT_GE(b, -t.outside);
      EXPECT_LE(b, t.inside);
    }
    for (const auto& [lo, hi] : t.smooth) {
      EXPECT_LE(lo, hi);
      EXPECT_GE(lo, -t.outside);
      EXPECT_LE(hi, t.inside);
    }
    if (t.lit.lo <= t.lit.hi) EXPECT_TRUE(t.lit.lo >= -t.outside && t.lit.hi <= t.inside);
  });
  EXPECT_EQ(on, int(std::tuple_size_v<effect_stack>));
}

// The margins are the widest any effect states: here the outer glow beyond
// the strokes (2 + 3 + 12, and the smooth edge) and the shadow moved by
// (4 + 3, 5 - 2) with its blur.
TEST(EffectStack, MarginsAreTheWidestAnyEffectStates) {
  const style_inputs in = every_effect();
  const style_margins m = margins_needed(in.style, true, in.shadow_x, in.shadow_y);
  const int glow = 2 + 3 + 12 + 1, shadow = 2 + 3 + shadow_blur_radius(in.style) + 1;
  EXPECT_EQ(m.left, std::max(glow, shadow - 7));
  EXPECT_EQ(m.right, std::max(glow, shadow + 7));
  EXPECT_EQ(m.top, std::max(glow, shadow - 3));
  EXPECT_EQ(m.bottom, std::max(glow, shadow + 3));
  EXPECT_GT(m.right, glow);  // the shadow's side
}

}  // namespace

// The effects of the style pass, bottom to top: the one table of them.
// Each entry is a layer class stating its traits and applying itself
// (effects.h); the layers, the field's reach and the margins read them
// from here. A new effect is a class in a file of its own and its place in
// this list.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

#include "render/style/bevel.h"
#include "render/style/effects.h"
#include "render/style/fill_layer.h"
#include "render/style/glow.h"
#include "render/style/inner_effects.h"
#include "render/style/shadow.h"
#include "render/style/strokes.h"

namespace render::style {

using effect_stack = std::tuple<shadow_layer, outer_glow_layer, outward_stroke_layer, fill_layer,
                                gradient_overlay_layer, satin_layer, inner_glow_layer, inner_shadow_layer,
                                inward_stroke_layer, bevel_layer>;

namespace detail {
template <class... E>
std::tuple<E...> make_stack(std::type_identity<std::tuple<E...>>, const effect_setup& s) {
  return std::tuple<E...>{E(s)...};
}
// Inlined all the way into the pixel's code (std::apply's lambdas are not).
template <class F, std::size_t... I>
[[gnu::always_inline]] inline void each_effect(const effect_stack& stack, F& f, std::index_sequence<I...>) {
  (f(std::get<I>(stack)), ...);
}
}  // namespace detail

// Every effect of the stack, built for the pass's inputs.
inline effect_stack make_effects(const style_inputs& in) {
  const effect_setup s{in, strokes(in.style).total()};
  return detail::make_stack(std::type_identity<effect_stack>{}, s);
}

// f(effect) for each effect, bottom to top.
template <class F>
[[gnu::always_inline]] inline void for_each_effect(const effect_stack& stack, F&& f) {
  detail::each_effect(stack, f, std::make_index_sequence<std::tuple_size_v<effect_stack>>{});
}

}  // namespace render::style

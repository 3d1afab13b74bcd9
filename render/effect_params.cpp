#include "render/effect_params.h"

namespace render {

t_effect_params::t_effect_params() {
  tot_wid.on_change = [this] { TotWidScrollBarChange(); };
  trans.on_change = [this] { TransScrollBarChange(); };
  outside.on_change = [this] { OutsideScrollBarChange(); };
  x.on_change = [this] { XScrollBarChange(); };
  y.on_change = [this] { YScrollBarChange(); };
  platform::radio_state::pair(inside_plain, inside_bmp);
  platform::radio_state::pair(outside_plain, outside_bmp);
}

void t_effect_params::TotWidScrollBarChange() {
  const int p = tot_wid.position();
  max_edge_width = p + 1;
  show(value_label::tot_wid, p);
  // Lowering a maximum below a position moves it, and that bar's handler
  // runs (with the new max_edge_width) before the next step.
  trans.set_max(p);
  outside.set_max(p);
}

// The bar the user moves keeps its value; the other gives way until
// T + O = max_edge_width - 1.
void t_effect_params::TransScrollBarChange() {
  const int t = trans.position(), o = outside.position();
  show(value_label::trans, t);
  if (t + o >= max_edge_width) outside.set_position(o - (t + o - max_edge_width + 1));
}

void t_effect_params::OutsideScrollBarChange() {
  const int t = trans.position(), o = outside.position();
  show(value_label::outside, o);
  if (t + o >= max_edge_width) trans.set_position(t - (t + o - max_edge_width + 1));
}

void t_effect_params::XScrollBarChange() { show(value_label::x, x.position()); }
void t_effect_params::YScrollBarChange() { show(value_label::y, y.position()); }

void t_effect_params::bring_bars_in_line() {
  show(value_label::tot_wid, max_edge_width - 1);
  tot_wid.set_position(max_edge_width - 1);
  trans.set_max(max_edge_width - 1);
  outside.set_max(max_edge_width - 1);
  show(value_label::trans, trans.position());
  show(value_label::outside, outside.position());
  show(value_label::x, x.position());
  show(value_label::y, y.position());
}

}  // namespace render

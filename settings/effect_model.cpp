#include "settings/effect_model.h"

namespace settings {

effect_model::effect_model() {
  tot_wid.on_change = [this] { tot_wid_changed(); };
  trans.on_change = [this] { trans_changed(); };
  outside.on_change = [this] { outside_changed(); };
  x.on_change = [this] { show(value_label::x, x.position()); };
  y.on_change = [this] { show(value_label::y, y.position()); };
  platform::radio_state::pair(inside_plain, inside_bmp);
  platform::radio_state::pair(outside_plain, outside_bmp);
}

void effect_model::tot_wid_changed() {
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
void effect_model::trans_changed() {
  const int t = trans.position(), o = outside.position();
  show(value_label::trans, t);
  if (t + o >= max_edge_width) outside.set_position(o - (t + o - max_edge_width + 1));
}

void effect_model::outside_changed() {
  const int t = trans.position(), o = outside.position();
  show(value_label::outside, o);
  if (t + o >= max_edge_width) trans.set_position(t - (t + o - max_edge_width + 1));
}


void effect_model::bring_bars_in_line() {
  show(value_label::tot_wid, max_edge_width - 1);
  tot_wid.set_position(max_edge_width - 1);
  trans.set_max(max_edge_width - 1);
  outside.set_max(max_edge_width - 1);
  show(value_label::trans, trans.position());
  show(value_label::outside, outside.position());
  show(value_label::x, x.position());
  show(value_label::y, y.position());
}

}  // namespace settings

/*
 * A two-state box whose value lives in the control's integer, or in the caller's variable when one
 * is bound; a release inside flips it and then runs the callback.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kBox = 13;
}

GLUI_Checkbox::GLUI_Checkbox(GLUI_Node* parent, const char* name, int* live_var, int id, GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)) {
  ptr_val_ = live_var;
}

void GLUI_Checkbox::update_size() {
  w = std::max(min_w_, kBox + 5 + text_width(name_));
  h = std::max(min_h_, kTextH + 1);
}

void GLUI_Checkbox::draw() {
  const bool live = is_live();
  const int by = y_abs + (h - kBox) / 2;
  field(x_abs, by, kBox, kBox, live);
  if (get_int_val()) {
    text_colour(live);
    line(x_abs + 3, by + 6, x_abs + 5.5f, by + 9.5f, 2.0f);
    line(x_abs + 5.5f, by + 9.5f, x_abs + 10, by + 3, 2.0f);
  }
  text_colour(live);
  text(get_glui(), x_abs + kBox + 5, y_abs + (h - kTextH) / 2, name_);
}

void GLUI_Checkbox::mouse_up(int, int, bool inside) {
  if (!inside) return;
  // Any non-zero value counts as set, so a bound variable holding 5 goes to 0, then to 1.
  set_int_val(get_int_val() ? 0 : 1);
  execute_callback();
}

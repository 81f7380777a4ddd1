/*
 * A push button whose look follows pressed_: pressing sets it, dragging in or out of the box
 * toggles it and releasing clears it, with the callback run only when the release lands inside.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kButtonH = 23;
}

GLUI_Button::GLUI_Button(GLUI_Node* parent, const char* name, int id, GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)) {}

void GLUI_Button::update_size() {
  w = std::max({min_w_, text_width(name_) + 16, 30});
  h = std::max(min_h_, kButtonH);
}

void GLUI_Button::draw() {
  bevel(x_abs, y_abs, w, h, !pressed_, false);
  text_colour(is_live());
  const int shift = pressed_ ? 1 : 0;
  // The name moves one pixel right and down while pressed, so that it sinks with the bevel.
  text(get_glui(), x_abs + (w - text_width(name_)) / 2 + shift, y_abs + (h - kTextH) / 2 + 1 + shift, name_);
}

void GLUI_Button::mouse_down(int, int) {
  pressed_ = true;
  redraw();
}

void GLUI_Button::mouse_held(int, int, bool inside) {
  if (pressed_ != inside) {
    pressed_ = inside;
    redraw();
  }
}

void GLUI_Button::mouse_up(int, int, bool inside) {
  pressed_ = false;
  redraw();
  if (inside) execute_callback();
}

/*
 * Turns mouse drags in a square into changes of one or two floats, held in the caller's variable
 * or, without one, in the control itself. While the button is held, each movement since the last
 * position is scaled by speed_, added through values() and reported by the callback, so
 * mouse_down() has to store the starting point first. The kind GLUI_TRANSLATION_NONE changes no
 * value and reports a release instead.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kPad = 40;   // the square the mouse drags in
}

GLUI_Translation::GLUI_Translation(GLUI_Node* parent, const char* name, int trans_type, float* live_var,
                                   int id, GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)), kind_(trans_type) {
  // The none kind ignores live_var, so values() falls back to own_ for it.
  ptr_val_ = kind_ == GLUI_TRANSLATION_NONE ? nullptr : live_var;
}

float* GLUI_Translation::values() { return ptr_val_ ? static_cast<float*>(ptr_val_) : own_; }
const float* GLUI_Translation::values() const { return ptr_val_ ? static_cast<const float*>(ptr_val_) : own_; }

// An XY control holds x and y; the one-axis kinds hold a single value.
float GLUI_Translation::get_x() const { return values()[0]; }
// For the XY kind the variable must be an array of two floats, since index 1 is used as well.
float GLUI_Translation::get_y() const { return kind_ == GLUI_TRANSLATION_XY ? values()[1] : values()[0]; }
float GLUI_Translation::get_z() const { return values()[0]; }
void GLUI_Translation::set_x(float v) {
  values()[0] = v;
  redraw();
}
void GLUI_Translation::set_y(float v) {
  values()[kind_ == GLUI_TRANSLATION_XY ? 1 : 0] = v;
  redraw();
}
void GLUI_Translation::set_z(float v) {
  values()[0] = v;
  redraw();
}

void GLUI_Translation::update_size() {
  w = std::max({min_w_, kPad, text_width(name_)});
  // A name takes a text line and a gap of 2 pixels below the square.
  h = std::max(min_h_, kPad + (name_.empty() ? 0 : kTextH + 2));
}

void GLUI_Translation::draw() {
  const bool live = is_live();
  // A long name widens the control and the square stays centred: with w = 60 it starts 10 pixels
  // in.
  const int px = x_abs + (w - kPad) / 2;
  bevel(px, y_abs, kPad, kPad, !dragging_, false);
  text_colour(live);
  const int a = 12, m = (kPad - a) / 2;
  switch (kind_) {
    case GLUI_TRANSLATION_XY:
      arrow(px + m, y_abs + 2, a, kUp);
      arrow(px + m, y_abs + kPad - a - 2, a, kDown);
      arrow(px + 2, y_abs + m, a, kLeft);
      arrow(px + kPad - a - 2, y_abs + m, a, kRight);
      break;
    case GLUI_TRANSLATION_X:
      arrow(px + 4, y_abs + m, a, kLeft);
      arrow(px + kPad - a - 4, y_abs + m, a, kRight);
      break;
    case GLUI_TRANSLATION_Y:
    case GLUI_TRANSLATION_Z:
      arrow(px + m, y_abs + 4, a, kUp);
      arrow(px + m, y_abs + kPad - a - 4, a, kDown);
      if (kind_ == GLUI_TRANSLATION_Z) {
        fill(px + kPad / 2 - 3, y_abs + kPad / 2 - 3, 6, 6);
      }
      break;
    default:   // reports its id only: a dot in a ring
      outline(px + 12, y_abs + 12, kPad - 24, kPad - 24);
      fill(px + 18, y_abs + 18, kPad - 36, kPad - 36);
      break;
  }
  if (!name_.empty()) {
    text_colour(live);
    text(get_glui(), x_abs + (w - text_width(name_)) / 2, y_abs + kPad + 2, name_);
  }
}

void GLUI_Translation::mouse_down(int x, int y) {
  last_x_ = x;
  last_y_ = y;
  dragging_ = true;
  redraw();
}

void GLUI_Translation::mouse_held(int x, int y, bool) {
  // Window y grows downward, so dy is the old y less the new one: moving from 100 to 90 at speed
  // 0.5 adds 5.
  const float dx = static_cast<float>(x - last_x_) * speed_, dy = static_cast<float>(last_y_ - y) * speed_;
  last_x_ = x;
  last_y_ = y;
  if ((dx == 0 && dy == 0) || kind_ == GLUI_TRANSLATION_NONE) return;
  float* v = values();
  switch (kind_) {
    case GLUI_TRANSLATION_XY:
      v[0] += dx;
      v[1] += dy;
      break;
    case GLUI_TRANSLATION_X:
      v[0] += dx;
      break;
    default:   // Y and Z follow upward movement
      v[0] += dy;
      break;
  }
  execute_callback();
}

void GLUI_Translation::mouse_up(int, int, bool inside) {
  dragging_ = false;
  redraw();
  // Released elsewhere, the press is dropped without a report.
  if (kind_ == GLUI_TRANSLATION_NONE && inside) execute_callback();
}

/*
 * Shows a rotation matrix as three axes in a ball and turns it as the mouse drags. Pointer
 * positions are mapped to points on a unit sphere: mouse_down stores the first in last_, and
 * mouse_held turns the matrix by the arc from last_ to the new point. The matrix is either the
 * caller's array or own_, and matrix() picks which. Its 16 floats are stored column by column, as
 * OpenGL expects.
 */
#include "Draw.h"
#include "GLUI.h"

#include <cmath>
#include <cstring>

using namespace glui_draw;

namespace {
constexpr int kBall = 60;
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

GLUI_Rotation::GLUI_Rotation(GLUI_Node* parent, const char* name, float* live_var, int id, GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)) {
  // Only own_ is set to identity; a live array keeps what the caller put in it.
  std::memcpy(own_, kIdentity, sizeof own_);
  ptr_val_ = live_var;
}

// A live pointer must refer to 16 floats that stay valid as long as the control uses them, since
// reads and writes go straight there.
float* GLUI_Rotation::matrix() { return ptr_val_ ? static_cast<float*>(ptr_val_) : own_; }
const float* GLUI_Rotation::matrix() const { return ptr_val_ ? static_cast<const float*>(ptr_val_) : own_; }

void GLUI_Rotation::reset() { set_float_array_val(kIdentity); }

void GLUI_Rotation::get_float_array_val(float* out) const { std::memcpy(out, matrix(), sizeof own_); }

void GLUI_Rotation::set_float_array_val(const float* in) {
  // memmove allows the input to be the control's own matrix.
  std::memmove(matrix(), in, sizeof own_);
  redraw();
}

void GLUI_Rotation::update_size() {
  w = std::max({min_w_, kBall, text_width(name_)});
  h = std::max(min_h_, kBall + (name_.empty() ? 0 : kTextH + 2));
}

void GLUI_Rotation::draw() {
  const bool live = is_live();
  const float cx = x_abs + w / 2.0f, cy = y_abs + kBall / 2.0f, r = kBall / 2.0f - 3;
  field(static_cast<int>(cx - kBall / 2.0f), y_abs, kBall, kBall, live);
  grey(0.6f);
  circle(cx, cy, r);
  // The three axes as the matrix turns them (columns 0 to 2), the nearer
  // end drawn bright.
  const float* m = matrix();
  const float colours[3][3] = {{0.8f, 0.1f, 0.1f}, {0.1f, 0.6f, 0.1f}, {0.1f, 0.2f, 0.8f}};
  for (int axis = 0; axis < 3; ++axis) {
    const float* c = colours[axis];
    const float fade = live ? 1.0f : 0.4f;
    colour(c[0] * fade + (1 - fade) * 0.6f, c[1] * fade + (1 - fade) * 0.6f, c[2] * fade + (1 - fade) * 0.6f);
    // The view is straight along z, so only x and y of each axis are used. y is subtracted because
    // window coordinates grow downwards.
    line(cx, cy, cx + r * m[axis * 4 + 0], cy - r * m[axis * 4 + 1], 2.0f);
  }
  if (!name_.empty()) {
    text_colour(live);
    text(get_glui(), x_abs + (w - text_width(name_)) / 2, y_abs + kBall + 2, name_);
  }
}

// Offsets from the ball's centre are divided by its radius of 30, with y pointing up. A pointer 18
// pixels to the right gives (0.6, 0, 0.8); one 60 pixels to the right lies outside and is pulled
// back to the rim at (1, 0, 0).
void GLUI_Rotation::sphere_point(int x, int y, float out[3]) const {
  const float r = kBall / 2.0f;
  float px = (x - (x_abs + w / 2.0f)) / r, py = -(y - (y_abs + r)) / r;
  const float d = px * px + py * py;
  if (d > 1.0f) {
    const float s = 1.0f / std::sqrt(d);
    out[0] = px * s, out[1] = py * s, out[2] = 0;
  } else {
    out[0] = px, out[1] = py, out[2] = std::sqrt(1.0f - d);
  }
}

void GLUI_Rotation::mouse_down(int x, int y) { sphere_point(x, y, last_); }

void GLUI_Rotation::mouse_held(int x, int y, bool) {
  float now[3];
  sphere_point(x, y, now);
  // The cross product of the old and new points is the axis to turn about.
  float axis[3] = {last_[1] * now[2] - last_[2] * now[1], last_[2] * now[0] - last_[0] * now[2],
                   last_[0] * now[1] - last_[1] * now[0]};
  const float len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // Rounding can push the dot product slightly past 1, where acos would return NaN.
  const float dot = std::clamp(last_[0] * now[0] + last_[1] * now[1] + last_[2] * now[2], -1.0f, 1.0f);
  std::memcpy(last_, now, sizeof last_);
  // Coinciding points give no axis, and dividing by len would fail.
  if (len < 1e-6f) return;
  for (float& a : axis) a /= len;
  // Rotation by the angle between the two sphere points about their normal,
  // applied on the view side of the matrix.
  const float angle = std::acos(dot), c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  const float x_ = axis[0], y_ = axis[1], z_ = axis[2];
  const float rot[16] = {t * x_ * x_ + c,      t * x_ * y_ + s * z_, t * x_ * z_ - s * y_, 0,
                         t * x_ * y_ - s * z_, t * y_ * y_ + c,      t * y_ * z_ + s * x_, 0,
                         t * x_ * z_ + s * y_, t * y_ * z_ - s * x_, t * z_ * z_ + c,      0,
                         0,                    0,                    0,                    1};
  float* m = matrix();
  // The product is built apart from m, because each result column still reads all four old values
  // of that column.
  float out[16];
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float v = 0;
      for (int k = 0; k < 4; ++k) v += rot[k * 4 + row] * m[col * 4 + k];
      out[col * 4 + row] = v;
    }
  std::memcpy(m, out, sizeof out);
  execute_callback();
}

// Nothing remains to be done at the release: each drag step that turned the matrix has already run
// the callback.
void GLUI_Rotation::mouse_up(int, int, bool) {}

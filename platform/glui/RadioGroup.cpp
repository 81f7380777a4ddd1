/*
 * Stacks radio buttons vertically and keeps the choice as one integer in the group. Each button
 * draws its dot when the group's value equals its own index, and a release inside the button
 * writes that index to the group and runs the group's callback.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kDot = 13;
}

GLUI_RadioGroup::GLUI_RadioGroup(GLUI_Node* parent, int* live_var, int id, GLUI_CB cb)
    : GLUI_Control(parent, "", id, std::move(cb)) {
  ptr_val_ = live_var;
}

void GLUI_RadioGroup::update_size() {
  w = min_w_;
  h = 0;
  for (GLUI_Control* c : children_) {
    c->update_size();
    w = std::max(w, c->w);
    // h is still 0 at the first button, so no gap is counted above it.
    h += c->h + (h > 0 ? kSpacing : 0);
  }
  h = std::max(h, min_h_);
}

void GLUI_RadioGroup::place_children() {
  int y = y_abs;
  for (GLUI_Control* c : children_) {
    c->x_abs = x_abs;
    c->y_abs = y;
    y += c->h + kSpacing;
  }
}

// The index relies on the base constructor having added this button to the group, so the third
// button finds a size of 3 and takes index 2.
GLUI_RadioButton::GLUI_RadioButton(GLUI_RadioGroup* group, const char* name)
    : GLUI_Control(group, name), group_(group), index_(static_cast<int>(group->children().size()) - 1) {}

void GLUI_RadioButton::update_size() {
  w = std::max(min_w_, kDot + 5 + text_width(name_));
  h = std::max(min_h_, kTextH + 1);
}

void GLUI_RadioButton::draw() {
  const bool live = is_live();
  const float cx = x_abs + kDot / 2.0f, cy = y_abs + h / 2.0f;
  grey(0.45f);
  disc(cx, cy, kDot / 2.0f);
  if (live)
    grey(1.0f);
  else
    background();
  disc(cx + 0.5f, cy + 0.5f, kDot / 2.0f - 1.5f);
  if (group_->get_int_val() == index_) {
    text_colour(live);
    disc(cx + 0.5f, cy + 0.5f, 2.5f);
  }
  text_colour(live);
  text(get_glui(), x_abs + kDot + 5, y_abs + (h - kTextH) / 2, name_);
}

void GLUI_RadioButton::mouse_up(int, int, bool inside) {
  if (!inside) return;
  group_->set_int_val(index_);
  group_->execute_callback();
}

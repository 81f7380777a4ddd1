/*
 * Base behaviour of the controls: a node owns its children and deletes them, a control holds a
 * value that may live in a bound variable, and a change asks the owning GLUI to draw or lay out
 * again. Those requests go through glui_ and are dropped while it is null.
 */
#include "Draw.h"
#include "GLUI.h"

#include <GL/freeglut.h>

void GLUI_CB::operator()(GLUI_Control* control) const {
  if (by_id_)
    by_id_(control ? control->get_id() : -1);
  else if (by_control_)
    by_control_(control);
}

GLUI_Node::~GLUI_Node() {
  for (GLUI_Control* c : children_) delete c;
}

void GLUI_Node::add_control(GLUI_Control* control) {
  children_.push_back(control);
  if (auto* self = dynamic_cast<GLUI_Control*>(this)) {
    control->parent_ = self;
    control->glui_ = self->glui_;
    control->relayout();
  }
}

GLUI_Control::GLUI_Control(GLUI_Node* parent, const char* name, int id, GLUI_CB cb)
    : user_id(id), callback(std::move(cb)), name_(name ? name : "") {
  // This runs before the derived class's constructor body, so add_control must not rely on
  // anything that body sets, such as ptr_val_.
  if (parent) parent->add_control(this);
}

void GLUI_Control::set_w(int width) {
  min_w_ = width;
  relayout();
}

void GLUI_Control::set_h(int height) {
  min_h_ = height;
  relayout();
}

void GLUI_Control::set_alignment(int alignment) {
  alignment_ = alignment;
  relayout();
}

void GLUI_Control::enable() {
  enabled_ = true;
  redraw();
}

void GLUI_Control::disable() {
  enabled_ = false;
  if (glui_ && glui_->active_control() == this) glui_->deactivate_current();
  redraw();
}

void GLUI_Control::set_name(const char* name) {
  name_ = name ? name : "";
  relayout();
}

int GLUI_Control::get_int_val() const { return ptr_val_ ? *static_cast<const int*>(ptr_val_) : int_val_; }

void GLUI_Control::set_int_val(int value) {
  int_val_ = value;
  // Both copies are written, but reads prefer the bound variable, so a value the program stores
  // there directly is seen as well.
  if (ptr_val_) *static_cast<int*>(ptr_val_) = value;
  redraw();
}

float GLUI_Control::get_float_val() const {
  // ptr_val_ carries no type: the getter used must match the type of the variable that was bound.
  return ptr_val_ ? *static_cast<const float*>(ptr_val_) : float_val_;
}

void GLUI_Control::set_float_val(float value) {
  float_val_ = value;
  if (ptr_val_) *static_cast<float*>(ptr_val_) = value;
  redraw();
}

const char* GLUI_Control::get_text() const { return text_.c_str(); }

void GLUI_Control::set_text(const char* text) {
  text_ = text ? text : "";
  redraw();
}

void GLUI_Control::execute_callback() {
  if (callback) callback(this);
  // A callback may change any control or variable: every panel and the
  // main graphics window draw again.
  if (glui_ && glui_->get_main_gfx_window() > 0 && glui_draw::glut_ready())
    glutPostWindowRedisplay(glui_->get_main_gfx_window());
  GLUI_Master.sync_live_all();
  redraw();
}

void GLUI_Control::update_size() {
  w = std::max(min_w_, glui_draw::text_width(name_));
  h = std::max(min_h_, glui_draw::kTextH);
}

// The right and bottom edges are excluded: with x_abs 10 and w 30, pixels 10 to 39 hit and 40 does
// not.
bool GLUI_Control::hit(int x, int y) const { return x >= x_abs && x < x_abs + w && y >= y_abs && y < y_abs + h; }

void GLUI_Control::redraw() const {
  if (glui_) glui_->post_redisplay();
}

void GLUI_Control::relayout() const {
  if (glui_) glui_->post_relayout();
}

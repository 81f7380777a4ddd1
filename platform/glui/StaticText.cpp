/*
 * Shows one line of text in a box sized from its measured width, asking for a new layout only when
 * the text outgrows that box.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

GLUI_StaticText::GLUI_StaticText(GLUI_Node* parent, const char* text) : GLUI_Control(parent, text) {}

void GLUI_StaticText::set_text(const char* text) {
  // A null text counts as an empty one.
  const std::string next = text ? text : "";
  if (next == name_) return;
  // Only a change of width moves other controls.
  const bool wider = text_width(next) > w;
  name_ = next;
  wider ? relayout() : redraw();
}

void GLUI_StaticText::update_size() {
  w = std::max(min_w_, text_width(name_));
  h = std::max(min_h_, kTextH);
}

void GLUI_StaticText::draw() {
  text_colour(is_live());
  text(get_glui(), x_abs, y_abs, name_);
}

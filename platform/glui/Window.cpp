/*
 * Runs one window of controls: it lays out their tree, routes input to them and draws them at a
 * scroll offset. Controls are placed in content coordinates, so a window y becomes y + scroll_
 * before a hit test, and draw() shifts the other way. A change marks needs_layout_, and the layout
 * runs when a size, a hit test or a drawing next needs it. A press makes the control under it
 * active_, which then gets the motion, the release and, if it wants them, the keys.
 */
#include "Draw.h"
#include "GLUI.h"

#include <GL/freeglut.h>

using namespace glui_draw;

namespace {
constexpr int kMargin = 5;     // around the window's controls
constexpr int kWheelStep = 30;

// The deepest live control that takes input at (x, y), in content pixels.
GLUI_Control* find_in(GLUI_Control* c, int x, int y) {
  // A disabled container ends the search here, so nothing inside it takes input.
  if (!c->enabled()) return nullptr;
  if (c->is_container() && c->children_visible()) {
    const auto& kids = c->children();
    // Children are drawn first to last, so searching backwards finds the topmost one where two
    // overlap.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (GLUI_Control* found = find_in(*it, x, y)) return found;
  }
  return c->takes_input() && c->hit(x, y) ? c : nullptr;
}

void draw_tree(GLUI_Control* c, int top, int bottom) {
  // A container out of view takes its children with it, which relies on them lying within its
  // height.
  if (c->y_abs > bottom || c->y_abs + c->h < top) return;   // out of view
  c->draw();
  if (c->is_container() && c->children_visible())
    for (GLUI_Control* kid : c->children()) draw_tree(kid, top, bottom);
}
}  // namespace

GLUI::GLUI() : main_panel_(new GLUI_Panel(nullptr, "", GLUI_PANEL_NONE)) { main_panel_->glui_ = this; }

GLUI::~GLUI() { delete main_panel_; }

void GLUI::add_control(GLUI_Control* control) { main_panel_->add_control(control); }

void GLUI::close() {
  if (closing_) return;
  closing_ = true;
  GLUI_Master.window_closed(this);
}

void GLUI::sync_live() { post_redisplay(); }

void GLUI::refresh() { post_relayout(); }

void GLUI::layout() {
  main_panel_->update_size();
  main_panel_->x_abs = kMargin;
  main_panel_->y_abs = kMargin;
  main_panel_->place_children();
  needs_layout_ = false;
  // The content may have become shorter, so the old offset is clamped again.
  set_scroll(scroll_);
}

int GLUI::content_w() {
  if (needs_layout_) layout();
  return main_panel_->w + 2 * kMargin;
}

int GLUI::content_h() {
  if (needs_layout_) layout();
  return main_panel_->h + 2 * kMargin;
}

void GLUI::set_window_size(int w, int h) {
  win_w_ = w;
  win_h_ = h;
  set_scroll(scroll_);
}

int GLUI::scroll_bar_w() const { return (win_h_ > 0 && main_panel_->h + 2 * kMargin > win_h_) ? kScrollBar : 0; }

void GLUI::set_scroll(int y) {
  // Content of 500 in a window of 200 allows 0 to 300. The max() keeps the upper bound from going
  // below 0, which std::clamp needs.
  const int most = std::max(0, main_panel_->h + 2 * kMargin - win_h_);
  const int next = win_h_ > 0 ? std::clamp(y, 0, most) : 0;
  if (next != scroll_) {
    scroll_ = next;
    post_redisplay();
  }
}

void GLUI::post_redisplay() const {
  if (window_id_ > 0 && glut_ready()) glutPostWindowRedisplay(window_id_);
}

void GLUI::post_relayout() {
  needs_layout_ = true;
  post_redisplay();
}

GLUI_Control* GLUI::find_control(int x, int y) {
  if (needs_layout_) layout();
  return find_in(main_panel_, x, y);
}

void GLUI::deactivate_current() {
  GLUI_Control* was = active_;
  // Cleared before deactivate() runs, so code called from there finds no active control.
  active_ = nullptr;
  pressed_ = false;
  if (was) {
    was->deactivate();
    post_redisplay();
  }
}

void GLUI::mouse(int button, int state, int x, int y) {
  if (closing_) return;   // a closed window takes no more input
  if (needs_layout_) layout();
  const int cy = y + scroll_;
  if (popup_ && popup_->is_open() && popup_->popup_mouse(button, state, x, cy)) return;
  if (button == 3 || button == 4) {   // the wheel
    // A wheel step comes as a press and a release, and counting both would scroll twice.
    if (state != GLUT_DOWN) return;
    const int dir = button == 3 ? -1 : 1;
    GLUI_Control* c = find_control(x, cy);
    if (!c || !c->wheel(dir)) set_scroll(scroll_ + dir * kWheelStep);
    return;
  }
  if (button != GLUT_LEFT_BUTTON) return;
  if (state == GLUT_DOWN) {
    if (scroll_bar_w() && x >= win_w_ - kScrollBar) {
      dragging_bar_ = true;
      motion(x, y);
      return;
    }
    GLUI_Control* c = find_control(x, cy);
    if (active_ && active_ != c) deactivate_current();
    if (!c) return;
    active_ = c;
    pressed_ = true;
    c->mouse_down(x, cy);
    return;
  }
  if (dragging_bar_) {
    dragging_bar_ = false;
    return;
  }
  if (!active_ || !pressed_) return;
  // active_ may be cleared before mouse_up() runs, hence the copy. A control that wants the
  // keyboard stays active after the release.
  GLUI_Control* c = active_;
  pressed_ = false;
  if (!c->wants_keyboard()) active_ = nullptr;
  c->mouse_up(x, cy, c->hit(x, cy));
}

void GLUI::motion(int x, int y) {
  if (closing_) return;
  if (dragging_bar_) {
    const int content = main_panel_->h + 2 * kMargin;
    // Centres the view on the pointer: y = 100 in a window of 200 with content of 600 gives 300 -
    // 100 = 200, the middle of 0 to 400.
    set_scroll((y * content) / std::max(win_h_, 1) - win_h_ / 2);
    return;
  }
  const int cy = y + scroll_;
  if (popup_ && popup_->is_open()) {
    popup_->popup_mouse(-1, 0, x, cy);
    return;
  }
  if (active_ && pressed_) active_->mouse_held(x, cy, active_->hit(x, cy));
}

void GLUI::keyboard(unsigned char key, int, int, int modifiers) {
  if (closing_) return;
  if (popup_ && popup_->is_open() && key == 27) {
    popup_->deactivate();
    post_redisplay();
    return;
  }
  if (active_ && active_->wants_keyboard()) active_->key(key, modifiers);
}

void GLUI::special(int key, int, int, int modifiers) {
  if (closing_) return;
  if (active_ && active_->wants_keyboard()) active_->special(key, modifiers);
}

void GLUI::draw() {
  if (needs_layout_) layout();
  const int w = win_w_ > 0 ? win_w_ : content_w(), h = win_h_ > 0 ? win_h_ : content_h();
  // The window's GL context is its own: the state is set, not saved.
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Bottom and top are swapped so that y grows downward, as it does for the mouse.
  glOrtho(0, w, h, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  glClearColor(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glTranslatef(0, static_cast<float>(-scroll_), 0);
  draw_tree(main_panel_, scroll_, scroll_ + h);
  flush(this);
  if (popup_) popup_->draw_popup();
  flush(this);
  // The bar stays put while the content scrolls, so the scroll shift is dropped first.
  glLoadIdentity();
  if (const int bar = scroll_bar_w()) {
    const int content = main_panel_->h + 2 * kMargin;
    field(w - bar, 0, bar, h, true);
    // A window of 200 over content of 800 gives a thumb of 50. At the last offset, 600, it starts
    // at 150 and so ends at the window's bottom.
    const int thumb = std::max(16, h * h / content);
    bevel(w - bar, (h - thumb) * scroll_ / std::max(1, content - h), bar, thumb, true);
    flush(this);
  }
}

#include "Draw.h"
#include "GLUI.h"

#include <GL/freeglut.h>

#include <cstdlib>

GLUI_Master_Object GLUI_Master;

namespace {
GLUI* current_glui() { return GLUI_Master.find_glui(glutGetWindow()); }

// After a frame: the first frame at a window's present size is followed by
// one more. That first one can be lost while the server is still mapping or
// resizing the window, or be drawn at the old size: the GL takes a window's
// size when the window is made current after a buffer swap, which can come
// before the server has the new size; the frame after the next swap has it.
// (drawn_w, drawn_h) is the size last drawn, -1 once the window was resized.
void after_frame(int window, int& drawn_w, int& drawn_h, int w, int h) {
  if (drawn_w == w && drawn_h == h) return;
  drawn_w = w;
  drawn_h = h;
  glutPostWindowRedisplay(window);
}

// The GLUT callbacks of the windows that hold controls.
void on_display() {
  GLUI* g = current_glui();
  if (!g) return;
  // A docked window whose content changed size docks again first.
  if (g->dock_ && (g->content_w() != g->docked_w_ || g->content_h() != g->docked_h_)) {
    const int self = g->window_id_;
    glutSetWindow(g->parent_window_);
    GLUI_Master.reshape_window(g->parent_window_, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));
    glutSetWindow(self);
  } else if (!g->dock_ && (g->content_w() != g->window_w() || g->content_h() != g->window_h())) {
    glutReshapeWindow(g->content_w(), g->content_h());
  }
  g->draw();
  glutSwapBuffers();
  after_frame(g->window_id_, g->drawn_w_, g->drawn_h_, g->window_w(), g->window_h());
}

void on_reshape(int w, int h) {
  // The window has its new size now (the docking asked for it earlier): it
  // is drawn whole again at that size.
  if (GLUI* g = current_glui()) {
    g->drawn_w_ = g->drawn_h_ = -1;
    g->set_window_size(w, h);
    glutPostRedisplay();
  }
}

// A window that becomes visible (mapped, uncovered) is drawn again: what was
// drawn before the server showed it is lost.
void on_window_status(int state) {
  if (state != GLUT_HIDDEN && state != GLUT_FULLY_COVERED && current_glui()) glutPostRedisplay();
}

void deactivate_all(const GLUI* except = nullptr);

void on_mouse(int button, int state, int x, int y) {
  GLUI* g = current_glui();
  if (!g) return;
  // A click into one window ends editing in the others.
  if (state == GLUT_DOWN && button < 3) deactivate_all(g);
  g->mouse(button, state, x, y);
}

void on_motion(int x, int y) {
  if (GLUI* g = current_glui()) g->motion(x, y);
}

void on_keyboard(unsigned char key, int x, int y) {
  if (GLUI* g = current_glui()) g->keyboard(key, x, y, glutGetModifiers());
}

void on_special(int key, int x, int y) {
  if (GLUI* g = current_glui()) g->special(key, x, y, glutGetModifiers());
}

void on_close() {
  // The window manager closed a top-level window: the GLUT window is gone.
  if (GLUI* g = current_glui()) {
    g->window_id_ = 0;
    if (g->on_window_close) g->on_window_close();
    g->close();
  }
}

// Set once the program ends, with the status it ends with. The toolkit then
// destroys its windows from its own exit handler, which calls the close
// callbacks again; the exit from there ends the tear-down (before the
// display's driver is unloaded) and must keep that status: an exit with 0
// turned a failed test program's 1 into success.
bool program_ending = false;
int ending_status = 0;

void host_closed() { std::exit(program_ending ? ending_status : 0); }

void on_timer(int) { GLUI_Master.destroy_closed(); }

void register_callbacks() {
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutWindowStatusFunc(on_window_status);
  glutMouseFunc(on_mouse);
  glutMotionFunc(on_motion);
  glutPassiveMotionFunc(on_motion);
  glutKeyboardFunc(on_keyboard);
  glutSpecialFunc(on_special);
}

// The field that has the keyboard, in any window.
GLUI* keyboard_owner() {
  for (GLUI* g : GLUI_Master.windows())
    if (!g->is_closing() && g->active_control() && g->active_control()->wants_keyboard()) return g;
  return nullptr;
}

void deactivate_all(const GLUI* except) {
  for (GLUI* g : GLUI_Master.windows()) {
    if (g == except) continue;
    g->deactivate_current();
    if (g->popup() && g->popup()->is_open()) g->popup()->deactivate();
  }
}
}  // namespace

void GLUI_Master_Object::init_glut_options() {
  if (options_set_) return;
  options_set_ = true;
  // Registered after the toolkit's own exit handler (glutInit came first),
  // so it runs before it.
  on_exit(
      [](int status, void*) {
        program_ending = true;
        ending_status = status;
      },
      nullptr);
  // Closing a help or dialog window must not end the program.
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
}

GLUI_Master_Object::Host& GLUI_Master_Object::host(int window) {
  for (Host& h : hosts_)
    if (h.window == window) return h;
  init_glut_options();
  hosts_.push_back(Host{});
  hosts_.back().window = window;
  const int was = glutGetWindow();
  glutSetWindow(window);
  glutReshapeFunc(host_reshape);
  glutKeyboardFunc(host_keyboard);
  glutSpecialFunc(host_special);
  glutMouseFunc(host_mouse);
  // Closing the main window ends the program normally.
  glutCloseFunc(host_closed);
  if (was) glutSetWindow(was);
  return hosts_.back();
}

const GLUI_Master_Object::Host* GLUI_Master_Object::find_host(int window) const {
  for (const Host& h : hosts_)
    if (h.window == window) return &h;
  return nullptr;
}

GLUI* GLUI_Master_Object::create_glui(const char* name, long, int x, int y) {
  init_glut_options();
  const int was = glutGetWindow();
  auto* g = new GLUI;
  g->window_id_ = glutCreateWindow(name ? name : "");
  if (x >= 0 && y >= 0) glutPositionWindow(x, y);
  register_callbacks();
  glutCloseFunc(on_close);
  windows_.push_back(g);
  if (was) glutSetWindow(was);
  return g;
}

GLUI* GLUI_Master_Object::create_glui_subwindow(int parent_window, long flags) {
  host(parent_window);
  const int was = glutGetWindow();
  auto* g = new GLUI;
  g->dock_ = static_cast<int>(flags);
  g->parent_window_ = parent_window;
  g->window_id_ = glutCreateSubWindow(parent_window, 0, 0, 1, 1);
  register_callbacks();
  windows_.push_back(g);
  if (was) glutSetWindow(was);
  return g;
}

void GLUI_Master_Object::set_glutReshapeFunc(void (*f)(int, int)) { host(glutGetWindow()).reshape = f; }
void GLUI_Master_Object::set_glutKeyboardFunc(void (*f)(unsigned char, int, int)) {
  host(glutGetWindow()).keyboard = f;
}
void GLUI_Master_Object::set_glutSpecialFunc(void (*f)(int, int, int)) { host(glutGetWindow()).special = f; }
void GLUI_Master_Object::set_glutMouseFunc(void (*f)(int, int, int, int)) { host(glutGetWindow()).mouse = f; }
void GLUI_Master_Object::set_glutDisplayFunc(void (*f)()) {
  host(glutGetWindow()).display = f;
  glutDisplayFunc(host_display);
}

bool GLUI_Master_Object::frames_drawn() const {
  for (const GLUI* g : windows_)
    if (g->window_id_ > 0 && !g->is_closing() && (g->drawn_w_ != g->window_w() || g->drawn_h_ != g->window_h()))
      return false;
  for (const Host& hs : hosts_)
    if (hs.display && (hs.drawn_w != hs.w || hs.drawn_h != hs.h)) return false;
  return true;
}

void GLUI_Master_Object::get_viewport_area(int* x, int* y, int* w, int* h) {
  if (const Host* hs = find_host(glutGetWindow())) {
    *x = hs->vx, *y = hs->vy, *w = hs->vw, *h = hs->vh;
    return;
  }
  *x = *y = 0;
  *w = glutGet(GLUT_WINDOW_WIDTH);
  *h = glutGet(GLUT_WINDOW_HEIGHT);
}

void GLUI_Master_Object::auto_set_viewport() {
  int x, y, w, h;
  get_viewport_area(&x, &y, &w, &h);
  glViewport(x, y, w, h);
}

void GLUI_Master_Object::sync_live_all() {
  for (GLUI* g : windows_) g->sync_live();
}

void GLUI_Master_Object::close_all() {
  for (GLUI* g : windows_) g->close();
}

GLUI* GLUI_Master_Object::find_glui(int window_id) const {
  if (window_id <= 0) return nullptr;
  for (GLUI* g : windows_)
    if (g->window_id_ == window_id) return g;
  return nullptr;
}

void GLUI_Master_Object::reshape_window(int window_id, int w, int h) {
  Host& hs = host(window_id);
  hs.w = w;
  hs.h = h;
  // Each docked window takes its edge of what the earlier ones left, in the
  // order they were made.
  int rx = 0, ry = 0, rw = w, rh = h;
  for (GLUI* g : windows_) {
    if (g->parent_window_ != window_id || g->is_closing() || !g->dock_) continue;
    const int cw = g->content_w(), ch = g->content_h();
    g->docked_w_ = cw;
    g->docked_h_ = ch;
    int x = rx, y = ry, gw = rw, gh = rh;
    switch (g->dock_) {
      case GLUI_SUBWINDOW_TOP:
      case GLUI_SUBWINDOW_BOTTOM:
        gh = std::clamp(ch, 1, std::max(rh, 1));
        if (g->dock_ == GLUI_SUBWINDOW_BOTTOM) y = ry + rh - gh;
        if (g->dock_ == GLUI_SUBWINDOW_TOP) ry += gh;
        rh = std::max(0, rh - gh);
        break;
      default:   // left or right; a scroll bar when it is too tall
        gw = std::clamp(cw + (ch > rh ? glui_draw::kScrollBar : 0), 1, std::max(rw, 1));
        if (g->dock_ == GLUI_SUBWINDOW_RIGHT) x = rx + rw - gw;
        if (g->dock_ == GLUI_SUBWINDOW_LEFT) rx += gw;
        rw = std::max(0, rw - gw);
        break;
    }
    if (g->window_id_ > 0) {
      glutSetWindow(g->window_id_);
      glutPositionWindow(x, y);
      glutReshapeWindow(gw, std::max(gh, 1));
      // Every docked window is drawn again, not only the main one.
      glutPostRedisplay();
    }
    g->set_window_size(gw, std::max(gh, 1));
  }
  hs.vx = rx;
  hs.vy = h - (ry + rh);
  hs.vw = rw;
  hs.vh = rh;
  glutSetWindow(window_id);
  glViewport(hs.vx, hs.vy, hs.vw, hs.vh);
  if (hs.reshape) hs.reshape(w, h);
  glutPostRedisplay();
}

void GLUI_Master_Object::host_reshape(int w, int h) {
  Host& hs = GLUI_Master.host(glutGetWindow());
  hs.drawn_w = hs.drawn_h = -1;
  GLUI_Master.reshape_window(hs.window, w, h);
}

void GLUI_Master_Object::host_display() {
  const int window = glutGetWindow();
  if (!GLUI_Master.host(window).display) return;
  GLUI_Master.host(window).display();
  Host& hs = GLUI_Master.host(window);   // the drawing may have added hosts
  after_frame(window, hs.drawn_w, hs.drawn_h, hs.w, hs.h);
}

void GLUI_Master_Object::host_keyboard(unsigned char key, int x, int y) {
  // Typing goes on into a field that has the keyboard.
  if (GLUI* g = keyboard_owner()) {
    g->keyboard(key, x, y, glutGetModifiers());
    return;
  }
  if (const Host* hs = GLUI_Master.find_host(glutGetWindow()); hs && hs->keyboard) hs->keyboard(key, x, y);
  GLUI_Master.sync_live_all();
}

void GLUI_Master_Object::host_special(int key, int x, int y) {
  if (GLUI* g = keyboard_owner()) {
    g->special(key, x, y, glutGetModifiers());
    return;
  }
  if (const Host* hs = GLUI_Master.find_host(glutGetWindow()); hs && hs->special) hs->special(key, x, y);
  GLUI_Master.sync_live_all();
}

void GLUI_Master_Object::host_mouse(int button, int state, int x, int y) {
  // A click into the graphics window ends editing in the panels.
  if (state == GLUT_DOWN && button < 3) deactivate_all();
  if (const Host* hs = GLUI_Master.find_host(glutGetWindow()); hs && hs->mouse) hs->mouse(button, state, x, y);
  GLUI_Master.sync_live_all();
}

void GLUI_Master_Object::window_closed(GLUI*) {
  // The timer runs once the current callback has returned.
  if (destroy_pending_ || !glui_draw::glut_ready()) return;
  destroy_pending_ = true;
  glutTimerFunc(0, on_timer, 0);
}

void GLUI_Master_Object::destroy_closed() {
  destroy_pending_ = false;
  std::vector<int> hosts_to_dock;
  for (auto it = windows_.begin(); it != windows_.end();) {
    GLUI* g = *it;
    if (!g->is_closing()) {
      ++it;
      continue;
    }
    if (g->dock_) hosts_to_dock.push_back(g->parent_window_);
    if (g->window_id_ > 0) glutDestroyWindow(g->window_id_);
    it = windows_.erase(it);
    delete g;
  }
  for (int window : hosts_to_dock) {
    if (const Host* hs = find_host(window)) reshape_window(window, hs->w, hs->h);
  }
}

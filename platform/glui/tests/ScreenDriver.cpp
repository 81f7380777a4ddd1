/*
 * Sends pointer and key events over its own X connection, then runs GLUT's loop for some rounds so
 * that the windows, which live in this same process, can handle them before the call returns. A
 * click on a control is its screen point from control_pos(), then a move, a press and a release.
 * open_display() has to succeed before any input is sent. Position and size queries put the
 * current GLUT window back; capture() leaves it switched.
 */
#include "ScreenDriver.h"

#include <GL/freeglut.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "GLUI.h"
#include "Png.h"

namespace screen {

Display* dpy = nullptr;

bool open_display() {
  if (!dpy) dpy = XOpenDisplay(nullptr);
  return dpy != nullptr;
}

void pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    glutMainLoopEvent();
    // Gives the X server time to answer between rounds; the default 15 rounds take at least 45 ms.
    usleep(3000);
  }
}

// For a control 100 wide, dx -4 means 96 from its left edge. The scroll is taken off because y_abs
// does not include it.
void control_pos(const GLUI* g, const GLUI_Control* c, int dx, int dy, int* sx, int* sy) {
  const int was = glutGetWindow();
  glutSetWindow(g->get_glut_window_id());
  *sx = glutGet(GLUT_WINDOW_X) + c->x_abs + (dx >= 0 ? dx : c->w + dx);
  *sy = glutGet(GLUT_WINDOW_Y) + c->y_abs + dy - g->get_scroll();
  if (was) glutSetWindow(was);
}

void move_to(int sx, int sy) {
  XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
  XSync(dpy, False);
  pump(3);
}

void button(unsigned b, bool down) {
  XTestFakeButtonEvent(dpy, b, down, 0);
  XSync(dpy, False);
  pump(3);
}

void click_at(int sx, int sy, unsigned b) {
  move_to(sx, sy);
  button(b, true);
  button(b, false);
  pump();
}

void click(GLUI* g, GLUI_Control* c, int dx, int dy) {
  pump();
  int sx, sy;
  control_pos(g, c, dx, dy, &sx, &sy);
  click_at(sx, sy);
}

void key(KeySym sym, bool ctrl) {
  const KeyCode ctrl_code = XKeysymToKeycode(dpy, XK_Control_L);
  if (ctrl) XTestFakeKeyEvent(dpy, ctrl_code, True, 0);
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  if (ctrl) XTestFakeKeyEvent(dpy, ctrl_code, False, 0);
  XSync(dpy, False);
  pump(4);
}

void type(const char* text) {
  for (const char* c = text; *c; ++c) {
    KeySym sym = XStringToKeysym(std::string(1, *c).c_str());
    // X names these keys by words such as "period", so the character itself finds no keysym.
    switch (*c) {
      case '.': sym = XK_period; break;
      case ',': sym = XK_comma; break;
      case '-': sym = XK_minus; break;
      case ' ': sym = XK_space; break;
      default: break;
    }
    key(sym);
  }
}

int geometry(int window, int what) {
  const int was = glutGetWindow();
  glutSetWindow(window);
  const int v = glutGet(what);
  if (was) glutSetWindow(was);
  return v;
}

Window find_window(Window under, const char* title) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (!XQueryTree(dpy, under, &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = kids[i];
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

void close_by_window_manager(const char* title) {
  const Window w = find_window(DefaultRootWindow(dpy), title);
  if (!w) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window, here GLUT.
  XSendEvent(dpy, w, False, NoEventMask, &ev);
  XSync(dpy, False);
  pump(20);
}

std::vector<uint8_t> read_window(int* w, int* h) {
  *w = glutGet(GLUT_WINDOW_WIDTH);
  *h = glutGet(GLUT_WINDOW_HEIGHT);
  glFinish();
  std::vector<uint8_t> pixels(static_cast<size_t>(*w) * *h * 3), flipped(pixels.size());
  // Rows are packed without padding: at width 5 a row has 15 bytes, where the default alignment of
  // 4 would make it 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, *w, *h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  const size_t row = static_cast<size_t>(*w) * 3;
  // OpenGL delivers the bottom row first; of three rows, row 0 is copied from row 2.
  for (int y = 0; y < *h; ++y) std::memcpy(&flipped[y * row], &pixels[(*h - 1 - y) * row], row);
  return flipped;
}

std::vector<uint8_t> capture(GLUI* g, const std::filesystem::path& file) {
  glutSetWindow(g->get_glut_window_id());
  g->draw();
  int w, h;
  std::vector<uint8_t> rgb = read_window(&w, &h);
  write_png(file, w, h, rgb);
  return rgb;
}

}  // namespace screen

#include "Draw.h"

#include "GLUI.h"

#include <GL/freeglut.h>

#include <array>

namespace glui_draw {

namespace {
void* const kFont = GLUT_BITMAP_HELVETICA_12;
constexpr int kFallbackWidth = 7;   // before GLUT is initialised (no display)

unsigned char shown(unsigned char c) { return (c < 32 || c > 126) ? '?' : c; }
}  // namespace

bool glut_ready() { return glutGet(GLUT_INIT_STATE) != 0; }

int char_width(unsigned char c) {
  static std::array<int, 128> widths{};
  static bool filled = false;
  if (!filled) {
    if (!glut_ready()) return kFallbackWidth;
    for (int i = 32; i < 127; ++i) widths[i] = glutBitmapWidth(kFont, i);
    filled = true;
  }
  return widths[shown(c)];
}

int text_width(std::string_view text) {
  int w = 0;
  for (unsigned char c : text) w += char_width(c);
  return w;
}

int fitting(std::string_view text, int width) {
  int n = 0, w = 0;
  for (unsigned char c : text) {
    w += char_width(c);
    if (w > width) break;
    ++n;
  }
  return n;
}

void grey(float level) { glColor3f(level, level, level); }
void colour(float r, float g, float b) { glColor3f(r, g, b); }
void background() { glColor3ub(200, 200, 200); }
void text_colour(bool live) { grey(live ? 0.0f : 0.5f); }

void fill(int x, int y, int w, int h) { glRecti(x, y, x + w, y + h); }

void outline(int x, int y, int w, int h) {
  glBegin(GL_LINE_LOOP);
  glVertex2f(x + 0.5f, y + 0.5f);
  glVertex2f(x + w - 0.5f, y + 0.5f);
  glVertex2f(x + w - 0.5f, y + h - 0.5f);
  glVertex2f(x + 0.5f, y + h - 0.5f);
  glEnd();
}

void line(int x1, int y1, int x2, int y2) {
  glBegin(GL_LINES);
  glVertex2f(x1 + 0.5f, y1 + 0.5f);
  glVertex2f(x2 + 0.5f, y2 + 0.5f);
  glEnd();
}

void bevel(int x, int y, int w, int h, bool raised) {
  background();
  fill(x, y, w, h);
  grey(raised ? 1.0f : 0.45f);
  line(x, y, x + w - 1, y);
  line(x, y, x, y + h - 1);
  grey(raised ? 0.45f : 1.0f);
  line(x, y + h - 1, x + w - 1, y + h - 1);
  line(x + w - 1, y, x + w - 1, y + h - 1);
}

void etched(int x, int y, int w, int h) {
  grey(1.0f);
  outline(x + 1, y + 1, w - 1, h - 1);
  grey(0.5f);
  outline(x, y, w - 1, h - 1);
}

void field(int x, int y, int w, int h, bool live) {
  if (live)
    grey(1.0f);
  else
    background();
  fill(x, y, w, h);
  grey(0.45f);
  line(x, y, x + w - 1, y);
  line(x, y, x, y + h - 1);
  grey(1.0f);
  line(x, y + h - 1, x + w - 1, y + h - 1);
  line(x + w - 1, y, x + w - 1, y + h - 1);
}

void arrow(int x, int y, int size, Direction d) {
  const float m = size / 2.0f, q = size / 4.0f;
  glBegin(GL_TRIANGLES);
  switch (d) {
    case kUp:
      glVertex2f(x + q, y + size - q);
      glVertex2f(x + size - q, y + size - q);
      glVertex2f(x + m, y + q);
      break;
    case kDown:
      glVertex2f(x + q, y + q);
      glVertex2f(x + size - q, y + q);
      glVertex2f(x + m, y + size - q);
      break;
    case kLeft:
      glVertex2f(x + size - q, y + q);
      glVertex2f(x + size - q, y + size - q);
      glVertex2f(x + q, y + m);
      break;
    case kRight:
      glVertex2f(x + q, y + q);
      glVertex2f(x + q, y + size - q);
      glVertex2f(x + size - q, y + m);
      break;
  }
  glEnd();
}

void text(GLUI* glui, int x, int top, std::string_view text) {
  if (text.empty() || !glut_ready()) return;
  // One display list per glyph and window (every window has its own context):
  // far cheaper than drawing the glyphs through GLUT one by one.
  if (glui->font_lists_ == 0) {
    glui->font_lists_ = glGenLists(128);
    for (int c = 32; c < 127; ++c) {
      glNewList(glui->font_lists_ + c, GL_COMPILE);
      glutBitmapCharacter(kFont, c);
      glEndList();
    }
  }
  unsigned char buffer[256];
  glRasterPos2i(x, top + kBaseline);
  glListBase(glui->font_lists_);
  while (!text.empty()) {
    const size_t n = std::min(text.size(), sizeof buffer);
    for (size_t i = 0; i < n; ++i) buffer[i] = shown(static_cast<unsigned char>(text[i]));
    glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, buffer);
    text.remove_prefix(n);
  }
}

}  // namespace glui_draw

// Framebuffer objects are called directly (Mesa's libGL exports them).
#define GL_GLEXT_PROTOTYPES
#include "Draw.h"

#include "GLUI.h"

#include <GL/freeglut.h>
#include <GL/glext.h>

#include <array>
#include <cmath>
#include <vector>

namespace glui_draw {

// With every character 7 pixels wide, "alpha beta gamma" in 84 pixels has 12 fitting characters of
// 16. The dots take 21, which leaves room for 9; the last blank within reach is at index 5, so the
// result is "alpha ...".
std::string fitting_words(std::string_view text, int width) {
  const size_t all = static_cast<size_t>(fitting(text, width));
  if (all >= text.size()) return std::string(text);
  const std::string_view more = "...";
  const size_t room = static_cast<size_t>(fitting(text, width - text_width(more)));
  const size_t blank = text.substr(0, room + 1).find_last_of(' ');
  if (blank == std::string_view::npos || blank == 0) return std::string(text.substr(0, all));
  std::string shown(text.substr(0, blank + 1));
  return shown.append(more);
}

// At 7 pixels a character, "save file now" in 70 pixels keeps the tail "... now" (49 pixels); the
// 21 left hold "sav", giving "sav... now". A text without a blank, or a tail wider than the room,
// goes to fitting_words instead.
std::string fitting_last_word(std::string_view text, int width) {
  const size_t blank = text.find_last_of(' ');
  if (text_width(text) <= width || blank == std::string_view::npos) return fitting_words(text, width);
  const std::string tail = std::string("... ").append(text.substr(blank + 1));
  const int room = width - text_width(tail);
  if (room < 0) return fitting_words(text, width);
  return std::string(text.substr(0, static_cast<size_t>(fitting(text.substr(0, blank), room)))).append(tail);
}

// Characters are dropped from the front one at a time until the dots and the rest fit. When
// nothing fits, the bare dots are returned, whatever their width.
std::string fitting_tail(std::string_view text, int width) {
  size_t cut = 0;
  if (text_width(text) <= width) return std::string(text);
  while (cut < text.size() && text_width(std::string("...").append(text.substr(cut))) > width) ++cut;
  return std::string("...").append(text.substr(cut));
}

namespace {
void* const kFont = GLUT_BITMAP_HELVETICA_12;
constexpr int kFallbackWidth = 7;   // before GLUT is initialised (no display)

// Maps every byte into 32 to 126, which keeps the lookups in widths and glyphs within their
// arrays. A two-byte UTF-8 letter therefore appears as two question marks, in measuring and in
// drawing alike.
unsigned char shown(unsigned char c) { return (c < 32 || c > 126) ? '?' : c; }
}  // namespace

// freeglut answers this one query even before glutInit, so it can guard the other GLUT calls.
bool glut_ready() { return glutGet(GLUT_INIT_STATE) != 0; }

int char_width(unsigned char c) {
  static std::array<int, 128> widths{};
  static bool filled = false;
  if (!filled) {
    // Returns without setting filled, so the fallback is not kept: the real widths are read on the
    // first call after GLUT has started.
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

// Stops at the first character that crosses the width. A negative width gives 0, which
// fitting_words relies on when the room is narrower than its dots.
int fitting(std::string_view text, int width) {
  int n = 0, w = 0;
  for (unsigned char c : text) {
    w += char_width(c);
    if (w > width) break;
    ++n;
  }
  return n;
}

namespace {
// The colour is copied into each corner as it is collected, so a later change leaves earlier
// shapes as they were.
float current[3] = {0, 0, 0};
// These two buffers are shared by all windows while the text quads belong to a GLUI, so one
// window's shapes must be flushed before another window starts to draw.
std::vector<float> shapes;   // triangles: x, y, r, g, b per corner
std::vector<float> strokes;  // one-pixel lines along an axis: x, y, r, g, b per end

void corner(float x, float y) { shapes.insert(shapes.end(), {x, y, current[0], current[1], current[2]}); }
}  // namespace

void colour(float r, float g, float b) {
  current[0] = r, current[1] = g, current[2] = b;
}
void grey(float level) { colour(level, level, level); }
void background() { grey(200 / 255.0f); }
void text_colour(bool live) { grey(live ? 0.0f : 0.5f); }

void triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  corner(x1, y1);
  corner(x2, y2);
  corner(x3, y3);
}

void fill(float x, float y, float w, float h) {
  if (w <= 0 || h <= 0) return;
  triangle(x, y, x + w, y, x + w, y + h);
  triangle(x, y, x + w, y + h, x, y + h);
}

void line(float x1, float y1, float x2, float y2, float width) {
  // Lines along an axis cover whole pixels, from the first to the last; they
  // go out as GL lines, drawn after the triangles of the same batch.
  if ((y1 == y2 || x1 == x2) && width == 1.0f) {
    const bool across = y1 == y2;
    const float a = across ? std::min(x1, x2) : x1 + 0.5f, b = across ? y1 + 0.5f : std::min(y1, y2);
    const float c = across ? std::max(x1, x2) + 1 : a, d = across ? b : std::max(y1, y2) + 1;
    strokes.insert(strokes.end(), {a, b, current[0], current[1], current[2], c, d, current[0], current[1], current[2]});
    return;
  }
  const float dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  if (len == 0) return;
  // The normal of the line, scaled to half its width. From (0, 0) to (10, 0) with width 2 it is
  // (0, 1), and after the half-pixel shift the quad spans y from -0.5 to 1.5.
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  x1 += 0.5f, y1 += 0.5f, x2 += 0.5f, y2 += 0.5f;
  triangle(x1 + nx, y1 + ny, x2 + nx, y2 + ny, x2 - nx, y2 - ny);
  triangle(x1 + nx, y1 + ny, x2 - nx, y2 - ny, x1 - nx, y1 - ny);
}

void outline(int x, int y, int w, int h) {
  // The last pixel is x + w - 1, because line() includes both ends: x 5 and w 10 cover 5 to 14.
  line(x, y, x + w - 1, y);
  line(x, y + h - 1, x + w - 1, y + h - 1);
  line(x, y, x, y + h - 1);
  line(x + w - 1, y, x + w - 1, y + h - 1);
}

void disc(float cx, float cy, float r) {
  constexpr int kSteps = 16;
  for (int i = 0; i < kSteps; ++i) {
    // The factor is a full turn in radians, so the end of the last step meets the start of the
    // first and closes the shape.
    const float a = static_cast<float>(i) * 6.2831853f / kSteps, b = static_cast<float>(i + 1) * 6.2831853f / kSteps;
    triangle(cx, cy, cx + r * std::cos(a), cy + r * std::sin(a), cx + r * std::cos(b), cy + r * std::sin(b));
  }
}

void circle(float cx, float cy, float r) {
  constexpr int kSteps = 32;
  for (int i = 0; i < kSteps; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / kSteps, b = static_cast<float>(i + 1) * 6.2831853f / kSteps;
    // The width is just over 1 so that no segment takes the branch of line() for one-pixel axis
    // lines, which would snap it to whole pixels. Subtracting 0.5 cancels the half pixel that the
    // other branch adds.
    line(cx + r * std::cos(a) - 0.5f, cy + r * std::sin(a) - 0.5f, cx + r * std::cos(b) - 0.5f,
         cy + r * std::sin(b) - 0.5f, 1.01f);
  }
}

void bevel(int x, int y, int w, int h, bool raised, bool filled) {
  if (filled) {
    background();
    fill(x, y, w, h);
  }
  // Light falls from the top left: a raised box is bright there and dark at the bottom right, a
  // sunken one the reverse. The bottom and right lines come last, so their colour wins at the
  // corners they share with the first two.
  grey(raised ? 1.0f : 0.45f);
  line(x, y, x + w - 1, y);
  line(x, y, x, y + h - 1);
  grey(raised ? 0.45f : 1.0f);
  line(x, y + h - 1, x + w - 1, y + h - 1);
  line(x + w - 1, y, x + w - 1, y + h - 1);
}

void etched(int x, int y, int w, int h) {
  // The light frame lies one pixel right and down of the dark one, and both stay within w by h.
  // The dark one must come second to win where they cross.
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
  bevel(x, y, w, h, false, false);
}

void arrow(int x, int y, int size, Direction d) {
  // A quarter of the size stays free on each side: with size 12 at (0, 0), kDown gives the corners
  // (3, 3), (9, 3) and (6, 9).
  const float m = size / 2.0f, q = size / 4.0f;
  switch (d) {
    case kUp:
      return triangle(x + q, y + size - q, x + size - q, y + size - q, x + m, y + q);
    case kDown:
      return triangle(x + q, y + q, x + size - q, y + q, x + m, y + size - q);
    case kLeft:
      return triangle(x + size - q, y + q, x + size - q, y + size - q, x + q, y + m);
    case kRight:
      return triangle(x + q, y + q, x + q, y + size - q, x + size - q, y + m);
  }
}

namespace {
constexpr int kFirst = 32, kCount = 127 - kFirst;   // the printable glyphs
// The 95 glyphs take six rows of 16. A row is 16 * 24 = 384 pixels wide, and six rows fit into 256
// only while cell_h() is at most 42; a taller font needs a higher atlas, or the scan in
// find_glyph_boxes would leave its pixel array.
constexpr int kAtlasW = 512, kAtlasH = 256, kPerRow = 16;
constexpr int kCellW = 24, kPadX = 4, kPadY = 8;     // a glyph's cell and its raster origin

// Where each glyph's inked pixels lie: in the atlas, and from the raster origin.
struct Glyph {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // atlas pixels (rows upwards), x1 and y1 excluded
  int dx = 0, dy = 0;                   // lower-left corner from the raster origin
};
std::array<Glyph, kCount> glyphs;

int cell_h() { return glutBitmapHeight(kFont) + 2 * kPadY; }

void find_glyph_boxes(const std::vector<unsigned char>& alpha) {
  for (int i = 0; i < kCount; ++i) {
    const int cx = (i % kPerRow) * kCellW, cy = (i / kPerRow) * cell_h();
    // Starts as an inverted box, so that the first inked pixel sets all four sides. An inked pixel
    // makes x1 at least 1, hence x1 still 0 means that none was found.
    Glyph g{kAtlasW, kAtlasH, 0, 0, 0, 0};
    for (int y = cy; y < cy + cell_h(); ++y)
      for (int x = cx; x < cx + kCellW; ++x)
        if (alpha[static_cast<size_t>(y) * kAtlasW + x]) {
          g.x0 = std::min(g.x0, x), g.y0 = std::min(g.y0, y);
          g.x1 = std::max(g.x1, x + 1), g.y1 = std::max(g.y1, y + 1);
        }
    if (g.x1 == 0) g = Glyph{};   // blank (the space)
    // For the cell at cx 24 the raster origin is at 28, so ink that begins at 29 gives dx 1. For a
    // blank the offsets mean nothing; text() skips its empty box.
    g.dx = g.x0 - (cx + kPadX);
    g.dy = g.y0 - (cy + kPadY);
    glyphs[i] = g;
  }
}

// Renders the glyphs once into a texture (through a framebuffer object), so
// that all the text of a frame goes out in one batch of small textured quads.
// Returns 0 where the GL offers no framebuffer objects.
unsigned build_atlas() {
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  if (fbo == 0) return 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kAtlasW, kAtlasH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
  unsigned atlas = 0;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    // The attribute stack covers the viewport, the matrix mode and the clear colour but not the
    // matrices themselves, which is why both are pushed and popped separately.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(0, 0, kAtlasW, kAtlasH);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, kAtlasW, 0, kAtlasH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL fixes the colour of a bitmap at glRasterPos, so white has to be set before the loop. The
    // red channel read back below then serves as the glyphs' coverage.
    glColor3f(1, 1, 1);
    for (int i = 0; i < kCount; ++i) {
      // The padding leaves room in the cell for ink that lies left of or below the raster origin.
      glRasterPos2i((i % kPerRow) * kCellW + kPadX, (i / kPerRow) * cell_h() + kPadY);
      glutBitmapCharacter(kFont, kFirst + i);
    }
    std::vector<unsigned char> alpha(static_cast<size_t>(kAtlasW) * kAtlasH);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kAtlasW, kAtlasH, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    find_glyph_boxes(alpha);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete. Nearest also suits quads that are exactly as large as their texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, kAtlasW, kAtlasH, 0, GL_ALPHA, GL_UNSIGNED_BYTE, alpha.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // An incomplete framebuffer arrives here with atlas still 0: the temporary objects are freed all
  // the same and the caller falls back to display lists.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &colour);
  return atlas;
}

// Without an atlas: one display list per glyph.
void text_by_lists(GLUI* glui, int x, int top, std::string_view text) {
  if (glui->font_lists_ == 0) {
    glui->font_lists_ = glGenLists(kCount);
    // Each bitmap moves the raster position on by its glyph's width, so lists called one after
    // another set a line of text.
    for (int i = 0; i < kCount; ++i) {
      glNewList(glui->font_lists_ + i, GL_COMPILE);
      glutBitmapCharacter(kFont, kFirst + i);
      glEndList();
    }
  }
  unsigned char buffer[256];
  // The colour must be set before glRasterPos2i, which fixes it for the bitmaps that follow.
  glColor3fv(current);
  glRasterPos2i(x, top + kBaseline);
  glListBase(glui->font_lists_);
  while (!text.empty()) {
    const size_t n = std::min(text.size(), sizeof buffer);
    // With the list base added, byte 0 selects the list of the blank. Texts longer than the buffer
    // go out in pieces, and the raster position carries over from one piece to the next.
    for (size_t i = 0; i < n; ++i) buffer[i] = shown(static_cast<unsigned char>(text[i])) - kFirst;
    glCallLists(static_cast<GLsizei>(n), GL_UNSIGNED_BYTE, buffer);
    text.remove_prefix(n);
  }
}

// Seven floats per corner: texture position, colour, window position. The strides and the offsets
// 0, 2 and 5 in flush() depend on this order.
void glyph_corner(std::vector<float>& out, float x, float y, float u, float v) {
  out.insert(out.end(), {u, v, current[0], current[1], current[2], x, y});
}
}  // namespace

// The 4 pixels are the gap before the box; without a label there is no gap either, so the box
// starts at the control's left edge.
int label_room(std::string_view label) { return label.empty() ? 0 : text_width(label) + 4; }

void label(GLUI* glui, int x, int y, int h, std::string_view label, bool live) {
  text_colour(live);
  text(glui, x, y + (h - kTextH) / 2, label);
}

void text(GLUI* glui, int x, int top, std::string_view text) {
  if (text.empty() || !glut_ready()) return;
  // atlas_tried_ keeps a failed build from being repeated for every string.
  if (glui->font_atlas_ == 0 && !glui->atlas_tried_) {
    glui->atlas_tried_ = true;
    glui->font_atlas_ = build_atlas();
  }
  if (glui->font_atlas_ == 0) {
    flush(glui);   // keeps shapes under the text
    return text_by_lists(glui, x, top, text);
  }
  const float baseline = static_cast<float>(top + kBaseline);
  float px = static_cast<float>(x);
  auto& q = glui->text_quads_;
  for (unsigned char raw : text) {
    const Glyph& g = glyphs[shown(raw) - kFirst];
    if (g.x1 > g.x0) {
      // Atlas rows run upwards, window rows downwards.
      const float left = px + g.dx, bottom = baseline - g.dy;
      const float right = left + (g.x1 - g.x0), top_y = bottom - (g.y1 - g.y0);
      const float u0 = static_cast<float>(g.x0) / kAtlasW, u1 = static_cast<float>(g.x1) / kAtlasW;
      const float v0 = static_cast<float>(g.y0) / kAtlasH, v1 = static_cast<float>(g.y1) / kAtlasH;
      glyph_corner(q, left, top_y, u0, v1);
      glyph_corner(q, right, top_y, u1, v1);
      glyph_corner(q, right, bottom, u1, v0);
      glyph_corner(q, left, bottom, u0, v0);
    }
    // Blanks advance too, by the same widths that text_width adds up, so measured and drawn
    // positions agree.
    px += static_cast<float>(char_width(raw));
  }
}

void flush(GLUI* glui) {
  // The array pointers set below point into vectors that are cleared and refilled, so the previous
  // client state is restored at the end.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  if (!shapes.empty()) {
    glColorPointer(3, GL_FLOAT, 5 * sizeof(float), shapes.data() + 2);
    glVertexPointer(2, GL_FLOAT, 5 * sizeof(float), shapes.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(shapes.size() / 5));
    shapes.clear();
  }
  if (!strokes.empty()) {
    glColorPointer(3, GL_FLOAT, 5 * sizeof(float), strokes.data() + 2);
    glVertexPointer(2, GL_FLOAT, 5 * sizeof(float), strokes.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(strokes.size() / 5));
    strokes.clear();
  }
  auto& q = glui->text_quads_;
  // Not empty only when text() had an atlas, so the texture bound here exists.
  if (!q.empty()) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glui->font_atlas_);
    // The atlas holds alpha alone: modulating takes the colour from the corners and the coverage
    // from the texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 7 * sizeof(float), q.data());
    glColorPointer(3, GL_FLOAT, 7 * sizeof(float), q.data() + 2);
    glVertexPointer(2, GL_FLOAT, 7 * sizeof(float), q.data() + 5);
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(q.size() / 7));
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    q.clear();
  }
  glPopClientAttrib();
}

}  // namespace glui_draw

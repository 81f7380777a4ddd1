// The map view: the files' extents, the picked file with its footprint, the
// grid, the marker points and the selection rectangle; picking files and
// drawing the rectangle with the mouse.
#include "MapView.h"

#include "OverlayReader.h"

#include <GL/glu.h>
#include <GL/glut.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>

#include "FileSummary.h"
#include "GLUI.h"
#include "LauncherState.h"
#include "Messages.h"
#include "NumberText.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

float picked_rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float picked_pan[2] = {0, 0}, picked_zoom = 0;
bool picked_view = false;
bool rectangle_mode = false, tile_mode = false;
int mouse_mode = 0;
OverlayReader* overlay = nullptr;
NamedFile overlay_file, marker_file;

namespace {
// The frustum's half height at the near plane, and the sizes the whole data
// (s1) and the picked file (s2) are drawn at: all files show with a margin.
constexpr double kFrustum = 0.04;
constexpr double kOverviewSize = 1.0, kPickedSize = 6.0;
constexpr int kMaxGridLines = 10000;

float aspect = 1.0f;
bool left_button_down = false, right_button_down = false;

// The size that is drawn at the view's fitting size: the larger side, or on a
// window narrower than high the width measured in heights, so that the whole
// extent shows at any window shape.
double fitted_size(double width, double height) {
  return std::max({width, height, aspect > 0 ? width / double(aspect) : width});
}

void set_matrices() {
  int vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  aspect = vp[3] > 0 ? float(vp[2]) / float(vp[3]) : 1.0f;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-aspect * kFrustum, aspect * kFrustum, -kFrustum, kFrustum, 0.1, 15);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (picked_view && picked_file >= 0 && picked_file < summary_count &&
      drawable_bounds(summaries[size_t(picked_file)].header)) {
    const FileSummary& f = summaries[size_t(picked_file)];
    glTranslatef(0, 0, -10);
    glTranslatef(picked_pan[0], picked_pan[1], -picked_zoom);
    glMultMatrixf(picked_rotation);
    const double size = fitted_size(f.view_max_x - f.view_min_x, f.view_max_y - f.view_min_y);
    const float s = float(kPickedSize / (size > 0 ? size : 1));
    glScalef(s, s, 1);
    glTranslatef(float(view_origin_x - (f.header.min_x + f.header.max_x) / 2),
                 float(view_origin_y - (f.header.min_y + f.header.max_y) / 2), 0);
  } else {
    glTranslatef(0, 0, -1.5f);
    glTranslatef(view_pan[0], view_pan[1], -view_zoom);
    glMultMatrixf(view_rotation);
    const double size = fitted_size(bounds_max_x - bounds_min_x, bounds_max_y - bounds_min_y);
    const float s = float(kOverviewSize / (size > 0 ? size : 1));
    glScalef(s, s, 1);
    glTranslatef(float(view_origin_x - (bounds_min_x + bounds_max_x) / 2),
                 float(view_origin_y - (bounds_min_y + bounds_max_y) / 2), 0);
  }
}

// A rectangle at z = 0, corners min-min, max-min, max-max, min-max.
void rectangle(GLenum mode, float x0, float y0, float x1, float y1) {
  glBegin(mode);
  glVertex3f(x0, y0, 0);
  glVertex3f(x1, y0, 0);
  glVertex3f(x1, y1, 0);
  glVertex3f(x0, y1, 0);
  glEnd();
}
void outline(float x0, float y0, float x1, float y1) { rectangle(GL_LINE_LOOP, x0, y0, x1, y1); }
void fill(float x0, float y0, float x1, float y1) { rectangle(GL_QUADS, x0, y0, x1, y1); }

int nearest(double v) { return int(v >= 0 ? v + 0.5 : v - 0.5); }

void draw_grid() {
  const double g = tool.t100_2;
  if (!(g > 0)) return;
  const double x0 = g * nearest(bounds_min_x / g), x1 = g * nearest(bounds_max_x / g);
  const double y0 = g * nearest(bounds_min_y / g), y1 = g * nearest(bounds_max_y / g);
  if ((x1 - x0) / g + (y1 - y0) / g + 2 > kMaxGridLines) return;
  glColor3f(0.7f, 0.7f, 0.7f);
  glBegin(GL_LINES);
  for (double x = x0; x <= x1 + g / 2; x += g) {
    glVertex3f(float(x - view_origin_x), float(y0 - view_origin_y), 0);
    glVertex3f(float(x - view_origin_x), float(y1 - view_origin_y), 0);
  }
  for (double y = y0; y <= y1 + g / 2; y += g) {
    glVertex3f(float(x0 - view_origin_x), float(y - view_origin_y), 0);
    glVertex3f(float(x1 - view_origin_x), float(y - view_origin_y), 0);
  }
  glEnd();
}

void draw_overlay() {
  if (!overlay || !overlay->rewind()) return;
  glColor3f(0, 0, 1);
  const GLenum kind = overlay->closed_rings() ? GL_LINE_LOOP : GL_LINE_STRIP;
  bool open = false;
  while (overlay->next_point()) {
    if (overlay->starts_polyline && !open) glBegin(kind), open = true;
    glVertex3f(float(overlay->point[0] - view_origin_x), float(overlay->point[1] - view_origin_y), 0);
    if (overlay->ends_polyline && open) glEnd(), open = false;
  }
  if (open) glEnd();
}

bool has_ending(const std::string& name, std::span<const char* const> endings) {
  for (const char* e : endings)
    if (name.find(e) != std::string::npos) return true;
  return false;
}

// The overlay is read again at every redraw: what it has to say about its
// file is said once for each time the file is named.
class OnceSink final : public MessageSink {
 public:
  void message(MessageKind kind, const char* text) override {
    if (kind == MessageKind::error) ++errors_;
    if (said_.insert(std::to_string(int(kind)) + text).second) window_message_sink()->message(kind, text);
  }
  void clear() { said_.clear(); }
  // The errors told so far, each time it came.
  int errors() const { return errors_; }

 private:
  std::set<std::string> said_;
  int errors_ = 0;
};
OnceSink overlay_messages;

// The marker file's text, read when the file is named.
std::string marker_text;

// Calls point(x, y) for each line of the marker text that the parse string
// reads; the number of other lines that hold more than blanks.
template <class Point>
size_t each_marker(Point point) {
  size_t dropped = 0;
  for (size_t start = 0; start < marker_text.size();) {
    size_t end = marker_text.find('\n', start);
    if (end == std::string::npos) end = marker_text.size();
    const std::string line = marker_text.substr(start, end - start);
    double x, y, z;
    if (parse_xyz_line(tool117_text_b.c_str(), line.c_str(), &x, &y, &z))
      point(x, y);
    else if (line.find_first_not_of(" \t\r,") != std::string::npos)
      ++dropped;
    start = end + 1;
  }
  return dropped;
}

void draw_markers() {
  if (marker_text.empty()) return;
  glColor3f(1, 0, 0);
  glPointSize(3);
  glBegin(GL_POINTS);
  each_marker([](double x, double y) { glVertex3f(float(x - view_origin_x), float(y - view_origin_y), 0); });
  glEnd();
  glPointSize(1);
}

// The pixel under a window position, with no blending or dithering that
// could change its value.
void read_pixel(int x, int y, unsigned char rgb[3]) {
  const int h = glutGet(GLUT_WINDOW_HEIGHT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, h - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void plain_drawing() {
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glDisable(GL_BLEND);
  glDisable(GL_MULTISAMPLE);
}

// The decimals a scale or offset is written with (0.01: 2; 0.025: 3).
int decimals(double v) {
  const std::string text = numtext::whole_number_text(v);
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : int(text.size() - point - 1);
}

// The world position under a window position, to the precision of the
// picked file (else the first): picked values are shown and sent as the
// files store coordinates, not with the digits of the screen's arithmetic.
// False, leaving wx and wy, where no map is drawn under the position.
bool pick_on_map(int x, int y, double* wx, double* wy) {
  // The map is drawn in the viewport alone: beside it lie the panels, and
  // a drag released beyond the window still reports where it ended.
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const int from_bottom = glutGet(GLUT_WINDOW_HEIGHT) - 1 - y;
  if (x < vp[0] || x >= vp[0] + vp[2] || from_bottom < vp[1] || from_bottom >= vp[1] + vp[3]) return false;
  double px, py;
  if (!screen_to_world(x, y, &px, &py)) return false;
  *wx = px, *wy = py;
  if (summary_count <= 0) return true;
  const int i = picked_file >= 0 && picked_file < summary_count ? picked_file : 0;
  const SummaryHeader& h = summaries[size_t(i)].header;
  *wx = to_file_precision(*wx, h.x_scale_factor, h.x_offset);
  *wy = to_file_precision(*wy, h.y_scale_factor, h.y_offset);
  return true;
}

// The rectangle dragged now: begun on the drawn map, and the rectangle as it
// was before, which a drag released where no map is drawn gives back.
bool dragging = false;
double rect_before[4] = {};

void show_rectangle() {
  for (GLUI_EditText* f : {controls.rect_min_x, controls.rect_min_y, controls.rect_max_x, controls.rect_max_y})
    if (f) f->set_double_val(f->get_double_val());
}
}  // namespace

std::string file_for_tool(const NamedFile& loaded, const std::string& text) {
  if (text.empty()) return {};
  if (text == loaded.text && loaded.refused) {
    show_message("ERROR: '%s' was refused when it was read (the messages above say why): it is not sent to a tool",
                 loaded.path.empty() ? text.c_str() : loaded.path.c_str());
    return {};
  }
  return text == loaded.text && !loaded.path.empty() ? loaded.path : absolute_name(text);
}

void load_overlay(const char* name) {
  delete overlay;
  overlay = nullptr;
  const std::string text = name ? name : "";
  overlay_messages.clear();
  overlay_file = {text, absolute_name(text)};
  const char* path = overlay_file.path.c_str();
  if (text.empty() || overlay_file.path.empty()) return;
  if (has_ending(text, launcher_tables::shapefile_endings)) {
    auto* shp = new OverlayReader_shp();
    shp->sink = &overlay_messages;
    if (shp->open(path, false)) overlay = shp; else delete shp;
  } else if (has_ending(text, launcher_tables::text_endings)) {
    auto* txt = new OverlayReader_txt();
    txt->sink = &overlay_messages;
    if (txt->open(path)) overlay = txt; else delete txt;
  } else {
    show_message("ERROR: '%s' is no shapefile and no text file", name);
  }
  // Read through once as the map reads it: a file with a record the map
  // cannot read is refused, also for the tools.
  const int errors = overlay_messages.errors();
  if (overlay && overlay->rewind())
    while (overlay->next_point()) {
    }
  overlay_file.refused = overlay == nullptr || overlay_messages.errors() > errors;
}

void load_markers(const char* name, bool quiet_when_missing) {
  marker_text.clear();
  const std::string text = name ? name : "";
  marker_file = {text, absolute_name(text)};
  if (marker_file.path.empty()) return;
  const char* path = marker_file.path.c_str();
  struct stat st;
  if (quiet_when_missing && ::stat(path, &st) != 0 && errno == ENOENT) return;
  OverlayReader_txt limits;
  marker_file.refused = !read_overlay_file(path, limits.size_limit, marker_text, window_message_sink());
  if (!marker_file.refused) check_markers();
}

void check_markers() {
  if (marker_file.path.empty() || (marker_text.empty() && marker_file.refused)) return;
  size_t read = 0;
  const size_t dropped = each_marker([&](double, double) { ++read; });
  const char* path = marker_file.path.c_str();
  marker_file.refused = read == 0;
  if (read == 0)
    show_message("ERROR: the parse string '%s' reads no line of the marker file '%s'", tool117_text_b.c_str(), path);
  else if (dropped > 0)
    show_message("WARNING: the parse string '%s' reads %zu of the %zu lines of the marker file '%s': the others are "
                 "not drawn",
                 tool117_text_b.c_str(), read, read + dropped, path);
}

void display_map() {
  set_matrices();
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  draw_extents();
  glDisable(GL_LIGHTING);
  if (tool.t100_1) draw_grid();
  draw_overlay();
  draw_markers();
  if (rectangle_mode) {
    glColor3f(1, 0, 0);
    outline(float(rect_min_x - view_origin_x), float(rect_min_y - view_origin_y), float(rect_max_x - view_origin_x),
            float(rect_max_y - view_origin_y));
  }
  glutSwapBuffers();
}

void reshape_map(int, int) {
  int x, y, w, h;
  GLUI_Master.get_viewport_area(&x, &y, &w, &h);
  glViewport(x, y, w, h);
  aspect = h > 0 ? float(w) / float(h) : 1.0f;
  glutPostRedisplay();
}

void key_pressed(unsigned char key, int, int) {
  if ((key == 27 || key == 'q') && may_quit_by_key()) std::exit(0);
  glutPostRedisplay();
}

void draw_extents() {
  glDisable(GL_LIGHTING);
  glColor3f(0, 0.2f, 0.2f);
  for (int i = 0; i < summary_count; ++i) {
    const FileSummary& f = summaries[size_t(i)];
    if (i == picked_file || !drawable_bounds(f.header)) continue;
    outline(f.view_min_x, f.view_min_y, f.view_max_x, f.view_max_y);
  }
  if (picked_file >= 0 && picked_file < summary_count) draw_picked_file(picked_file);
}

void draw_picked_file(int index) {
  const FileSummary& f = summaries[size_t(index)];
  if (!drawable_bounds(f.header)) return;
  glColor3f(0, 0.8f, 0.8f);
  fill(f.view_min_x, f.view_min_y, f.view_max_x, f.view_max_y);
  glColor3f(0, 0.2f, 0.2f);
  glLineWidth(2);
  if (f.footprint) {
    const FootprintTracer& t = *f.footprint;
    for (const auto& polygon : f.footprint_polygons) {
      glBegin(GL_LINE_LOOP);
      for (const auto& p : polygon) {
        const float x = float(t.origin_x + double(p.x) * t.cell_size - view_origin_x);
        const float y = float(t.origin_y + double(p.y) * t.cell_size - view_origin_y);
        glVertex3f(std::clamp(x, f.view_min_x, f.view_max_x), std::clamp(y, f.view_min_y, f.view_max_y), 0);
      }
      glEnd();
    }
  } else {
    outline(f.view_min_x, f.view_min_y, f.view_max_x, f.view_max_y);
  }
  glLineWidth(1);
}

int pick_file(int x, int y) {
  set_matrices();
  plain_drawing();
  glEnable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int i = 0; i < summary_count; ++i) {
    const uint32_t id = uint32_t(i) + 1;
    glColor3ub(GLubyte(id), GLubyte(id >> 8), GLubyte(id >> 16));
    const FileSummary& f = summaries[size_t(i)];
    if (drawable_bounds(f.header)) fill(f.view_min_x, f.view_min_y, f.view_max_x, f.view_max_y);
  }
  glDisable(GL_DEPTH_TEST);
  unsigned char rgb[3];
  read_pixel(x, y, rgb);
  const int value = rgb[0] | rgb[1] << 8 | rgb[2] << 16;
  return value - 1;
}

// The mouse's ray through the pixel's centre runs from the near to the far
// plane; where it meets the map's plane z = 0 between them, the map is drawn
// under the pixel at that place. A ray that meets the plane in front of the
// near plane (a map nearer to the eye than that, or behind the eye), beyond
// the far plane, or not at all (along the plane or away from it: above the
// horizon) has nothing of the map under it, and no place is made up from
// its ends.
bool screen_to_world(int x, int y, double* wx, double* wy) {
  set_matrices();
  GLint vp[4];
  GLdouble model[16], proj[16];
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  const double wx_pixel = x + 0.5, wy_pixel = glutGet(GLUT_WINDOW_HEIGHT) - 1 - y + 0.5;
  GLdouble n[3] = {}, f[3] = {};
  if (!gluUnProject(wx_pixel, wy_pixel, 0, model, proj, vp, &n[0], &n[1], &n[2]) ||
      !gluUnProject(wx_pixel, wy_pixel, 1, model, proj, vp, &f[0], &f[1], &f[2]))
    return false;
  const double dz = f[2] - n[2];
  if (!(std::fabs(dz) > 0)) return false;
  const double t = -n[2] / dz;
  if (!(t >= 0 && t <= 1)) return false;
  const double vx = n[0] + t * (f[0] - n[0]), vy = n[1] + t * (f[1] - n[1]);
  if (!std::isfinite(vx) || !std::isfinite(vy)) return false;
  *wx = double(view_origin_x) + vx;
  *wy = double(view_origin_y) + vy;
  return true;
}

bool parse_xyz_line(const char* format, const char* line, double* x, double* y, double* z) {
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  const char* p = line;
  for (const char* f = format; *f; ++f) {
    double* target = *f == 'x' ? x : *f == 'y' ? y : *f == 'z' ? z : nullptr;
    if (!target && *f != 's') {
      // The letter reads nothing; the line goes on with the next one. Every
      // line of every redraw meets it: it is said once per parse string.
      static std::set<std::string> told;
      if (told.insert(format).second)
        show_message("ERROR: unknown marker field letter '%c' in '%s'", *f, format);
      continue;
    }
    while (separator(*p)) ++p;
    if (*p == '\0' || *p == '\n' || *p == '\r') return false;
    if (target) {
      char* end = nullptr;
      *target = std::strtod(p, &end);
      if (end == p) return false;
      p = end;
    }
    while (*p && !separator(*p) && *p != '\n' && *p != '\r') ++p;
  }
  return true;
}

void attach_view_controls() {
  if (!controls.rotation) return;
  controls.rotation->set_ptr_val(picked_view ? picked_rotation : view_rotation);
  controls.pan->set_ptr_val(picked_view ? picked_pan : view_pan);
  controls.zoom->set_ptr_val(picked_view ? &picked_zoom : &view_zoom);
}

double to_file_precision(double value, double scale, double offset) {
  if (!(scale > 0) || !std::isfinite(value) || !std::isfinite(offset)) return value;
  const double snapped = offset + std::round((value - offset) / scale) * scale;
  // Written with the decimals of scale and offset and read back: the double
  // nearest to that decimal number, which shows with those decimals only.
  char buf[400];
  const auto w = std::to_chars(buf, buf + sizeof buf, snapped, std::chars_format::fixed,
                               std::max(decimals(scale), decimals(offset)));
  double exact = snapped;
  if (w.ec == std::errc()) std::from_chars(buf, w.ptr, exact);
  return exact + 0.0;   // no "-0"
}

void order_rectangle(bool typed) {
  const bool swap_x = rect_min_x > rect_max_x, swap_y = rect_min_y > rect_max_y;
  if (swap_x) std::swap(rect_min_x, rect_max_x);
  if (swap_y) std::swap(rect_min_y, rect_max_y);
  if (!typed) return show_rectangle();
  // The typed value moved to the other field of its pair: said.
  if (swap_x || swap_y)
    show_message(launcher_tables::rect_swapped_format, swap_x && swap_y ? "x and y" : swap_x ? "x" : "y");
  // A typed field keeps its own state (a refused input stays marked); only a
  // pair that was swapped shows its new values.
  for (GLUI_EditText* f : {swap_x ? controls.rect_min_x : nullptr, swap_x ? controls.rect_max_x : nullptr,
                           swap_y ? controls.rect_min_y : nullptr, swap_y ? controls.rect_max_y : nullptr})
    if (f) f->set_double_val(f->get_double_val());
}

void mouse_button(int button, int state, int x, int y) {
  if (button == GLUT_LEFT_BUTTON) {
    left_button_down = state == GLUT_DOWN;
    right_button_down = false;
    if (state == GLUT_DOWN && mouse_mode == 0) {
      const int hit = pick_file(x, y);
      if (hit >= 0 && hit < summary_count && hit == picked_file) {
        if (controls.file_list) controls.file_list->set_current_item(hit);
        picked_view = !picked_view;
        attach_view_controls();
      } else if (hit >= 0 && hit < summary_count) {
        set_picked_file(hit);
      }
      glutPostRedisplay();
    } else if (state == GLUT_DOWN && mouse_mode == 1) {
      // A corner where no map is drawn is no place: the pick ends there,
      // the rectangle kept.
      double x0, y0;
      dragging = false;
      if (!pick_on_map(x, y, &x0, &y0)) {
        show_message(launcher_tables::corner_off_map_format, "pressed");
        mouse_mode = 0;
        glutSetCursor(GLUT_CURSOR_INHERIT);
        return;
      }
      rect_before[0] = rect_min_x, rect_before[1] = rect_min_y, rect_before[2] = rect_max_x,
      rect_before[3] = rect_max_y;
      rect_min_x = x0, rect_min_y = y0;
      if (tile_mode) {
        rect_max_x = rect_min_x + tile_size;
        rect_max_y = rect_min_y + tile_size;
        mouse_mode = 0;
        glutSetCursor(GLUT_CURSOR_INHERIT);
      } else {
        rect_max_x = rect_min_x;
        rect_max_y = rect_min_y;
        dragging = true;
      }
      show_rectangle();
      glutPostRedisplay();
    } else if (state == GLUT_UP && mouse_mode == 1 && dragging) {
      dragging = false;
      if (pick_on_map(x, y, &rect_max_x, &rect_max_y)) {
        order_rectangle();
      } else {
        rect_min_x = rect_before[0], rect_min_y = rect_before[1], rect_max_x = rect_before[2],
        rect_max_y = rect_before[3];
        show_rectangle();
        show_message(launcher_tables::corner_off_map_format, "released");
      }
      mouse_mode = 0;
      glutSetCursor(GLUT_CURSOR_INHERIT);
      glutPostRedisplay();
    }
  } else if (button == GLUT_RIGHT_BUTTON) {
    left_button_down = false;
    right_button_down = state == GLUT_DOWN;
  }
}

void mouse_motion(int x, int y) {
  // Where no map is drawn the corner stays at the last place on the map.
  if (left_button_down && mouse_mode == 1 && dragging && pick_on_map(x, y, &rect_max_x, &rect_max_y)) {
    show_rectangle();
    glutPostRedisplay();
  }
}

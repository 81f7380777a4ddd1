// The map view of the launcher's window, its view state, and the loading of
// file headers.
#pragma once

// The picked-file view: its rotation, pan and zoom, and whether it is shown
// instead of the overview.
extern float picked_rotation[16], picked_pan[2], picked_zoom;
extern bool picked_view;
// The selection rectangle: used at all, as a square tile; mouse_mode 1 while
// the mouse draws it, else 0 (picking).
extern bool rectangle_mode, tile_mode;
extern int mouse_mode;

#include <string>

class OverlayReader;
// The overlay drawn over the map, or null.
extern OverlayReader* overlay;
// A file named in a text field: the text and the absolute path it was read
// from when it was named (the folder the window showed then), and whether
// the window refused what it read there.
struct NamedFile {
  std::string text, path;
  bool refused = false;
};
extern NamedFile overlay_file, marker_file;
// The path a tool gets for the text a field shows: the file drawn when the
// text is the one loaded, else the text as the window reads it now. Empty for
// an empty text, or after a message when the path cannot be opened or the
// window refused the file it read under that text.
std::string file_for_tool(const NamedFile& loaded, const std::string& text);
// Replaces the overlay by the file named: a shapefile or a text file by its
// ending; an empty name only removes it.
void load_overlay(const char* name);
// Reads the marker points' file (x, y, z lines by tool 117's parse string);
// an empty name, or a missing file with quiet_when_missing, leaves none.
void load_markers(const char* name, bool quiet_when_missing);
// Reads the loaded marker text with the parse string as it is now: a text of
// which it reads no line is refused (also for the tool), lines it drops are
// said.
void check_markers();

void display_map();
void reshape_map(int w, int h);
void key_pressed(unsigned char key, int x, int y);
void mouse_button(int button, int state, int x, int y);
void mouse_motion(int x, int y);

void draw_extents();
void draw_picked_file(int index);
// The file whose extent is under the window position, or -1.
int pick_file(int x, int y);
// The world position under a window position, where the map is drawn there.
// False, leaving wx and wy, where nothing of the map is drawn under it: above
// the horizon, beyond the far plane, or where the map lies nearer to the eye
// than the near plane or behind it.
bool screen_to_world(int x, int y, double* wx, double* wy);
// A coordinate to a file's precision: the nearest value the file can store
// (its offset plus a whole number of scale steps), with no more decimals
// than its scale and offset have. Unchanged for a scale that is not positive.
double to_file_precision(double value, double scale, double offset);
// Reads a marker line by a format of the letters x, y, z and s (skip).
bool parse_xyz_line(const char* format, const char* line, double* x, double* y, double* z);
// Points the view controls at the variables of the view shown.
void attach_view_controls();
// Swaps the rectangle's corners where min is above max. After a pick every
// field shows its corner; after typing (`typed`) only a swapped pair is shown
// again, so a field that refused its input keeps showing that.
void order_rectangle(bool typed = false);

// Reads the headers of the opener's files into the summary table.
void load_summaries();
struct SummaryHeader;
// Bounds the map can draw: numbers, within any survey's reach.
bool drawable_bounds(const SummaryHeader& h);

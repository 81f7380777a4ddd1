// Drawing helpers shared by the controls: colours, bevelled boxes and text in
// GLUT's 12-pixel Helvetica bitmap font. Coordinates are window pixels with y
// growing downwards.
#pragma once

#include <string_view>

class GLUI;

namespace glui_draw {

constexpr int kTextH = 15;      // height of a line of text
constexpr int kBaseline = 11;   // baseline below the top of a line
constexpr int kSpacing = 3;     // between controls in a column

bool glut_ready();
int char_width(unsigned char c);
int text_width(std::string_view text);
// How many characters of text, from its start, fit into width pixels.
int fitting(std::string_view text, int width);

void grey(float level);
void colour(float r, float g, float b);
void background();   // the panel colour
void text_colour(bool live);

void fill(int x, int y, int w, int h);
void outline(int x, int y, int w, int h);
void line(int x1, int y1, int x2, int y2);
// A box that stands out (raised) or sinks in.
void bevel(int x, int y, int w, int h, bool raised);
// An etched frame, as around panels.
void etched(int x, int y, int w, int h);
// A sunken white field.
void field(int x, int y, int w, int h, bool live);
// A small triangle pointing up, down, left or right inside the box.
enum Direction { kUp, kDown, kLeft, kRight };
void arrow(int x, int y, int size, Direction d);

// Draws text with its top-left corner at (x, top) in the current colour.
void text(GLUI* glui, int x, int top, std::string_view text);

}  // namespace glui_draw

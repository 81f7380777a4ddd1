// Drawing helpers shared by the controls: colours, bevelled boxes and text in
// GLUT's 12-pixel Helvetica bitmap font. Coordinates are window pixels with y
// growing downwards.
#pragma once

#include <string>
#include <string_view>

class GLUI;

namespace glui_draw {

constexpr int kTextH = 15;      // height of a line of text
constexpr int kBaseline = 11;   // baseline below the top of a line
constexpr int kSpacing = 3;     // between controls in a column
constexpr int kScrollBar = 12;  // width of a window's scroll bar

bool glut_ready();
int char_width(unsigned char c);
int text_width(std::string_view text);
// How many characters of text, from its start, fit into width pixels.
int fitting(std::string_view text, int width);
// The text as it fits into width pixels: whole, else up to its last whole word
// that fits, followed by "...", so that no number is shown cut into another
// (a single word too long is cut where it must).
std::string fitting_words(std::string_view text, int width);
// The text as it fits: whole, else its last word whole after as much of the
// rest as fits and "..." (as fitting_words where the last word alone is too
// long).
std::string fitting_last_word(std::string_view text, int width);
// The text as it fits: whole, else "..." and as much of its end as fits
// (for paths, whose end names the file).
std::string fitting_tail(std::string_view text, int width);

// Shapes and text are collected and sent to GL in a few batches per frame:
// flush() draws what was collected: filled shapes, then one-pixel lines along
// the axes, then text. Whatever must cover a line flushes first.
void grey(float level);
void colour(float r, float g, float b);
void background();   // the panel colour
void text_colour(bool live);

void fill(float x, float y, float w, float h);
void outline(int x, int y, int w, int h);
void line(float x1, float y1, float x2, float y2, float width = 1.0f);
void triangle(float x1, float y1, float x2, float y2, float x3, float y3);
void disc(float cx, float cy, float r);
void circle(float cx, float cy, float r);
// A box that stands out (raised) or sinks in; unfilled where the panel
// colour is under it already.
void bevel(int x, int y, int w, int h, bool raised, bool filled = true);
// An etched frame, as around panels.
void etched(int x, int y, int w, int h);
// A sunken white field.
void field(int x, int y, int w, int h, bool live);
// A small triangle pointing up, down, left or right inside the box.
enum Direction { kUp, kDown, kLeft, kRight };
void arrow(int x, int y, int size, Direction d);

// Controls with a label left of their box (fields, list boxes): the room the
// label takes, and the label drawn centred on the control's height.
int label_room(std::string_view label);
void label(GLUI* glui, int x, int y, int h, std::string_view label, bool live);

// Text with its top-left corner at (x, top) in the current colour.
void text(GLUI* glui, int x, int top, std::string_view text);
void flush(GLUI* glui);

}  // namespace glui_draw

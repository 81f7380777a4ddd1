// Drives GLUT windows through the X server as a user would (pointer, buttons,
// keys by XTest) and saves what windows show as PNG files. For screen tests
// that run under Xvfb.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

class GLUI;
class GLUI_Control;

namespace screen {

// The display the input goes to; opened by open_display().
extern Display* dpy;
bool open_display();

// Runs GLUT's event handling a number of rounds.
void pump(int rounds = 15);
// Screen position of a point of a control: dx < 0 counts from its right edge.
void control_pos(const GLUI* g, const GLUI_Control* c, int dx, int dy, int* sx, int* sy);
void move_to(int sx, int sy);
void button(unsigned b, bool down);
void click_at(int sx, int sy, unsigned b = 1);
void click(GLUI* g, GLUI_Control* c, int dx = 4, int dy = 4);
void key(KeySym sym, bool ctrl = false);
// Letters, digits and . , - and blank, as typed on a US keyboard.
void type(const char* text);
// A GLUT window's size or position (glutGet), for the given window.
int geometry(int window, int what);
// The X window of a top-level window, found by its title; 0 when none.
Window find_window(Window under, const char* title);
// What a window manager sends when the user closes a window.
void close_by_window_manager(const char* title);

// Draws a window's controls into its back buffer and saves them as a PNG;
// returns the pixels, three bytes each, the top row first.
std::vector<uint8_t> capture(GLUI* g, const std::filesystem::path& file);
// Reads the back buffer of the current GLUT window.
std::vector<uint8_t> read_window(int* w, int* h);

}  // namespace screen

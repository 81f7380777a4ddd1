// The launcher's window: the map view with the bottom, left and right
// control panels docked at its edges.
#pragma once

// Makes the window, registers its handlers and builds the three panels.
void build_window();
void build_bottom_panel();
// Fits the bottom panel into a window this wide: at the default size every
// control keeps its own width; a narrower window takes what the panel lacks
// from the rectangle's fields and the message lines.
void fit_bottom_panel(int window_w);
void build_left_panel();
void build_right_panel();

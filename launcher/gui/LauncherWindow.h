// The launcher's window: the map view with the bottom, left and right
// control panels docked at its edges.
#pragma once

// Makes the window, registers its handlers and builds the three panels.
void build_window();
void build_bottom_panel();
void build_left_panel();
void build_right_panel();

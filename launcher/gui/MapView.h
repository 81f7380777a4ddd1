// The map view of the launcher's window and the loading of file headers.
#pragma once

void display_map();
void reshape_map(int w, int h);
void key_pressed(unsigned char key, int x, int y);
void mouse_button(int button, int state, int x, int y);
void mouse_motion(int x, int y);

// Reads the headers of the opener's files into the summary table.
void load_summaries();

// The callbacks of the panels: control changes, help texts and tool runs,
// each given the id of the control that reported.
#pragma once

class GLUI;

// The help-text window while it is open, else null.
extern GLUI* help_window;

void control_changed(int id);
void show_tool_help(int id);
void run_tool(int id);

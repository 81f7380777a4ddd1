// The callbacks of the panels: control changes, help texts and tool runs,
// each given the id of the control that reported.
#pragma once

void control_changed(int id);
void show_tool_help(int id);
void run_tool(int id);

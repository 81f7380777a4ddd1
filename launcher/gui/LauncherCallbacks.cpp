#include "LauncherCallbacks.h"

void control_changed(int) {}
void show_tool_help(int) {}
void run_tool(int) {}

// Running tools: the confirmation dialog and the run from the start folder.
#pragma once

#include <string>
#include <vector>

class GLUI;

// The confirmation dialog while it is open, else null.
extern GLUI* confirm_dialog;

// The tool's file: in the launcher's folder when it is there and the name
// has no folder of its own, else the name as given.
std::string find_tool(const std::string& name);
// Runs the argument vector without a shell, or, when shell_text is not
// empty, that text through /bin/sh -c; from the start folder, with the
// launcher's folder first in PATH; its standard error is copied to the
// launcher's, and its ERROR and WARNING lines are shown in the window.
// Waits for the end; the exit status (printed when not 0), -1 when it did
// not start.
int run_command(const std::vector<std::string>& argv, const std::string& shell_text);
// A quit key over the map: true when the launcher may end. While a command
// waits for confirmation the first press only says so; a second one ends it.
bool may_quit_by_key();

// Whether a tool's command sends only what the panels show: every value in
// it (an argument that is no option name) must be the text of a field, the
// chosen entry of a list box or a word of a list that the user sees for
// that tool: its own rollout, the run settings, the left and bottom panels.
// The fields of other tools' rollouts do not count.
#pragma once

#include <string>
#include <vector>

struct ToolCommand;

// The values of the command of tool `id` (96-117) that no such control
// shows; empty when the command is what the panels show.
std::vector<std::string> values_not_shown(int id, const ToolCommand& command);

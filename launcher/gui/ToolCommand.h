// The command line of a tool, built from the launcher's state: the text the
// confirmation dialog shows (every value quoted for the shell where it needs
// it) and the same command as an argument vector.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ToolCommand {
  std::string text;
  std::vector<std::string> argv;
  bool list_mode = false;

  // Appends one argument.
  void add(std::string_view arg);
  void add(double value);   // every digit of the value, no exponent
};

// The argument as a POSIX shell word: unchanged when it holds only safe
// characters, else in single quotes.
std::string shell_quote(std::string_view arg);

// The option lists of the left panel (L15, L23) and tool 104's list: each
// item is an option name and, when it takes one, its value.
extern std::vector<std::vector<std::string>> option_items_1, option_items_2, tool104_items;

// Where a tool of the suite or its help text is: beside the launcher
// (program_directory) first, then in the folders on PATH, in their order.
// The full name, or empty after a message on standard error that says what
// was not found and where it was looked for. `what` names the kind of file
// in that message ("tool", "help text"); `executable` asks for a program.
std::string locate_suite_file(const std::string& name, const char* what, bool executable);

// tilbrek's "nearest" takes a whole count: the value cut toward zero and
// kept within the range of an int. Its field shows the value so.
int nearest_count(double value);

// Values that no tool can work with, each checked here for the field that
// takes it and for the command that sends it: the reason a value is
// refused, or an empty text.
// The tile's size: above 0, and not below the picked file's precision (its
// x scale factor).
std::string tile_size_refusal(double size);
// tilbrek's value in its form (0 step, 1 subcircle, 2 nearest): a step
// above 0, a nearest count of 1 or more (a fraction is cut as
// nearest_count says).
std::string tool108_value_refusal(int form, double value);
// The projection the left panel sets: angles within their ranges, a scale
// factor above 0, parallels that make a cone.
std::string projection_refusal();

// The list file of the all-files mode that the command last built names: a
// file of its own in the start folder (the temporary folder where the start
// folder takes none), empty when there is none.
std::string list_file_path();
// Removes that list file (when there is one) and forgets it.
void discard_list_file();

// Builds the command of tool `id` (96-117). False, after a message on
// standard error, when no dialog is to open. In list mode the list file is
// written (and the listed flags set) as part of it, and names that a list
// file cannot hold go to the tool as arguments of the input option; the
// list file of the command built before goes.
bool build_tool_command(int id, ToolCommand& command);

// Running tools: the confirmation dialog and the run from the start folder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PosixProcess.h"

class GLUI;

// The confirmation dialog while it is open, else null.
extern GLUI* confirm_dialog;

// The tool's file: in the launcher's folder when it is there and the name
// has no folder of its own, else the name as given.
std::string find_tool(const std::string& name);
// The lines of a tool's standard error as they arrive in pieces: a line
// ends at a line feed or a carriage return (a progress counter's), and each
// byte is looked at once. Of a line longer than kKept bytes the start is
// kept.
class ToolErrorLines {
 public:
  static constexpr size_t kKept = 4096;
  explicit ToolErrorLines(std::function<void(std::string_view)> on_line);
  void take(const char* bytes, size_t n);
  void finish();   // the last line, when it has no end

 private:
  void end_line();
  std::function<void(std::string_view)> on_line_;
  std::string line_;
};

// Reads the pipe `fd` of the started child, handing each piece to `take`,
// until the child itself has ended and what it wrote is read, or the pipe's
// end, whichever comes first: a child the tool left behind that keeps the
// pipe open does not hold the reader. True when the pipe's end was read.
bool read_until_tool_ends(posixplat::ChildProcess& child, int fd,
                          const std::function<void(const char*, size_t)>& take);

// Runs the argument vector without a shell, or, when shell_text is not
// empty, that text through /bin/sh -c; from the start folder, with the
// launcher's folder first in PATH; its standard error is copied to the
// launcher's as it comes, and its ERROR and WARNING lines are shown in the
// window. Waits for the tool's end, not for children it leaves behind; the exit status (printed when not 0), -1 when it did
// not start.
int run_command(const std::vector<std::string>& argv, const std::string& shell_text);
// A quit key over the map: true when the launcher may end. While a command
// waits for confirmation the first press only says so; a second one ends it.
bool may_quit_by_key();
// Picking another file: held while a command waits for confirmation (the
// dialog runs on the file picked before it opened), with a message.
bool may_pick_file();

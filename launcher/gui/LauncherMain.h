// The launcher's start-up: its command line, its folders, the window with its
// panels and the headers of the files it was given.
#pragma once

// Writes the usage text to standard error and ends as byebye does.
[[noreturn]] void usage(int exit_code, bool wait);
// Ends the program with the low 8 bits of the code; with wait, after a key.
[[noreturn]] void byebye(int exit_code, bool wait);

// Steps before GLUT: the folders, the opener's options and the launcher's
// own, the file names. Ends the program after help, version or a bad option.
void read_command_line(int argc, char* argv[]);
// The whole start-up up to the event loop: the command line, GLUT, the
// window and panels, and the headers of the listed files.
void start_launcher(int argc, char* argv[]);

// Messages the user must see. Started from a desktop, nobody reads the
// launcher's standard error: every message goes there and to the message
// lines at the foot of the window, which show the last few, each once.
#pragma once

#include <string>
#include <vector>

class GLUI_StaticText;
class MessageSink;

// Prints the formatted text on standard error (with a line break when it has
// none) and shows it, without the line break, as the newest message line.
// A message listed already is not listed twice: it becomes the newest, and
// its line counts how often it came.
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The newest message, empty before the first.
const std::string& shown_message();
// The messages the window lists, oldest first: the last kMessageLines
// different ones.
const std::vector<std::string>& shown_messages();
// How many messages were shown so far: a new message raises it.
int shown_message_count();
// The message lines: this many, each this many pixels wide at most (a
// narrow window narrows them).
constexpr int kMessageLines = 3;
constexpr int kMessageLineWidth = 520;
// The width the message lines have now; setting it fits their texts again.
int message_line_width();
void set_message_line_width(int width);
// Takes the controls that show the messages, oldest line first; they show
// the list at once.
void set_message_lines(const std::vector<GLUI_StaticText*>& lines);
// The line that shows the newest message, or null.
GLUI_StaticText* message_line();
// The point library's messages ("ERROR: ..." lines) go where show_message
// puts its texts.
MessageSink* window_message_sink();

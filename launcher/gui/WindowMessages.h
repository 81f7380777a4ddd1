// Messages the user must see. Started from a desktop, nobody reads the
// launcher's standard error: every message goes there and to the message
// line at the foot of the window.
#pragma once

#include <string>

class GLUI_StaticText;
class MessageSink;

// Prints the formatted text on standard error (with a line break when it has
// none) and shows it, without the line break, in the message line.
void show_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text the message line shows: the last message, empty before the first.
const std::string& shown_message();
// How many messages were shown so far: a new message raises it.
int shown_message_count();
// The control that shows the messages, this many pixels wide; it shows the
// last one at once.
constexpr int kMessageLineWidth = 520;
void set_message_line(GLUI_StaticText* line);
GLUI_StaticText* message_line();
// The point library's messages ("ERROR: ..." lines) go where show_message
// puts its texts.
MessageSink* window_message_sink();

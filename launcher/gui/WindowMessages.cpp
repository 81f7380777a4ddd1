#include "WindowMessages.h"

#include <cstdarg>
#include <cstdio>

#include "Draw.h"
#include "GLUI.h"
#include "Messages.h"

namespace {
std::string last_message;
int message_count = 0;
GLUI_StaticText* line_control = nullptr;

// The line keeps its width, so that a long message moves no other control:
// what does not fit ends in "..." (standard error has it whole).
void show_in_line() {
  if (line_control) line_control->set_text(glui_draw::fitting_words(last_message, kMessageLineWidth));
}

void show(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stderr, "%s\n", text.c_str());
  // One line in the window: the breaks inside a message become blanks.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  last_message = std::move(text);
  ++message_count;
  show_in_line();
}

class WindowSink final : public MessageSink {
 public:
  void message(MessageKind kind, const char* text) override {
    // Notes (what a reader counted) go to standard error only.
    if (kind == MessageKind::note) {
      std::fprintf(stderr, "%s\n", text);
      return;
    }
    show(std::string(kind == MessageKind::error ? "ERROR: " : "WARNING: ") + text);
  }
};
}  // namespace

void show_message(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  show(text);
}

const std::string& shown_message() { return last_message; }

int shown_message_count() { return message_count; }

void set_message_line(GLUI_StaticText* line) {
  line_control = line;
  if (line_control) line_control->set_w(kMessageLineWidth);
  show_in_line();
}

GLUI_StaticText* message_line() { return line_control; }

MessageSink* window_message_sink() {
  static WindowSink sink;
  return &sink;
}

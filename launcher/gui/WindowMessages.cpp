#include "WindowMessages.h"

#include <cstdarg>
#include <cstdio>

#include "Draw.h"
#include "GLUI.h"
#include "Messages.h"

namespace {
std::vector<std::string> listed;    // oldest first
std::vector<int> repeats;           // how often each came in a row
int message_count = 0;
std::vector<GLUI_StaticText*> line_controls;
int line_width = kMessageLineWidth;
const std::string no_message;

// Each line keeps its width, so that a long message moves no other control:
// what does not fit ends in "..." (standard error has it whole). The newest
// message is on the last line.
void show_in_lines() {
  const size_t n = line_controls.size();
  for (size_t i = 0; i < n; ++i) {
    const size_t back = n - 1 - i;   // 0: the newest
    std::string text;
    if (back < listed.size()) {
      const size_t k = listed.size() - 1 - back;
      text = listed[k];
      if (repeats[k] > 1) text += " (" + std::to_string(repeats[k]) + " times)";
    }
    line_controls[i]->set_text(glui_draw::fitting_words(text, line_width));
  }
}

void show(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  std::fprintf(stderr, "%s\n", text.c_str());
  // One line in the window: the breaks inside a message become blanks.
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  ++message_count;
  // Each message once: one listed already becomes the newest, counted.
  int count = 1;
  for (size_t k = 0; k < listed.size(); ++k) {
    if (listed[k] != text) continue;
    count += repeats[k];
    listed.erase(listed.begin() + long(k));
    repeats.erase(repeats.begin() + long(k));
    break;
  }
  listed.push_back(std::move(text));
  repeats.push_back(count);
  if (listed.size() > size_t(kMessageLines)) {
    listed.erase(listed.begin());
    repeats.erase(repeats.begin());
  }
  show_in_lines();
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

const std::string& shown_message() { return listed.empty() ? no_message : listed.back(); }

const std::vector<std::string>& shown_messages() { return listed; }

int shown_message_count() { return message_count; }

void set_message_lines(const std::vector<GLUI_StaticText*>& lines) {
  line_controls = lines;
  set_message_line_width(line_width);
}

int message_line_width() { return line_width; }

void set_message_line_width(int width) {
  line_width = width;
  for (GLUI_StaticText* line : line_controls) line->set_w(width);
  show_in_lines();
}

GLUI_StaticText* message_line() { return line_controls.empty() ? nullptr : line_controls.back(); }

MessageSink* window_message_sink() {
  static WindowSink sink;
  return &sink;
}

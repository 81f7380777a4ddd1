/*
 * Formats printf-style reports and hands the finished text to the sink the caller gives, or to
 * stderr when it gives none. The report functions differ only in the kind they pass to one shared
 * formatter. A naming sink can sit in between and put its file's name before the text.
 */
#include "Messages.h"

#include <cstdio>
#include <cstring>

namespace {

class StderrSink final : public MessageSink {
 public:
  void message(MessageKind kind, const char* text) override {
    if (kind == MessageKind::note)
      std::fprintf(stderr, "%s\n", text);
    else
      std::fprintf(stderr, "%s: %s\n", kind == MessageKind::error ? "ERROR" : "WARNING", text);
  }
};

void vreport(MessageSink* sink, MessageKind kind, const char* format, va_list args) {
  char text[1024];
  // A text longer than 1023 characters is cut there, still zero-terminated.
  std::vsnprintf(text, sizeof text, format, args);
  (sink ? sink : stderr_sink())->message(kind, text);
}

}  // namespace

MessageSink* stderr_sink() {
  static StderrSink sink;
  return &sink;
}

void report(MessageSink* sink, MessageKind kind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(sink, kind, format, args);
  va_end(args);
}

void report_error(MessageSink* sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(sink, MessageKind::error, format, args);
  va_end(args);
}

void report_warning(MessageSink* sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(sink, MessageKind::warning, format, args);
  va_end(args);
}

void report_note(MessageSink* sink, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vreport(sink, MessageKind::note, format, args);
  va_end(args);
}

void FileNamingSink::message(MessageKind kind, const char* text) {
  MessageSink* to = target_ ? target_ : stderr_sink();
  // A text that names its file already goes on as it is.
  if (name_.empty() || std::strstr(text, ("'" + name_ + "'").c_str())) {
    to->message(kind, text);
    return;
  }
  const std::string named = "'" + name_ + "': " + text;
  // The characters die with this call, so a target that keeps the text must copy it.
  to->message(kind, named.c_str());
}

std::string escaped_bytes(const void* bytes, size_t count) {
  static const char digits[] = "0123456789abcdef";
  const auto* b = static_cast<const unsigned char*>(bytes);
  std::string text = "'";
  for (size_t i = 0; i < count; i++) {
    const unsigned char c = b[i];
    // Quote and backslash are escaped too, so neither can be mistaken for the closing quote or an
    // escape: bytes 41 27 0A give 'A\x27\x0a'.
    if (c >= 0x20 && c < 0x7F && c != '\'' && c != '\\') {
      text += char(c);
    } else {
      text += "\\x";
      // Unsigned, so the shift yields 0 to 15 even for bytes from 0x80 up.
      text += digits[c >> 4];
      text += digits[c & 15];
    }
  }
  return text + "'";
}

// Messages of the point library. Every problem is one line, handed to a
// message sink; the default sink writes it to standard error. Readers and
// writers each hold their own sink pointer, so a program that drives many
// of them (on several threads) can collect each one's messages separately;
// the library itself keeps no mutable global state.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>

// A note tells what was read (counts and the like) and reports no fault.
enum class MessageKind { error, warning, note };

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // text is one line without a trailing newline.
  virtual void message(MessageKind kind, const char* text) = 0;
};

// The sink that writes "ERROR: text" or "WARNING: text" to standard error,
// and a note as its text alone.
// It is stateless and may be shared by any number of objects and threads.
MessageSink* stderr_sink();

// Formats a message (printf style) and hands it to the sink; a null sink is
// the standard-error sink.
void report(MessageSink* sink, MessageKind kind, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void report_error(MessageSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report_warning(MessageSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void report_note(MessageSink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Hands every message on with the file it is about named in front of it,
// "'a.las': text", so that no text has to name its file itself; without a
// name, or when the text names the file already, the text goes on as it is.
// A null target is the standard-error sink.
class FileNamingSink final : public MessageSink {
 public:
  void set(MessageSink* target, std::string name) {
    target_ = target;
    name_ = std::move(name);
  }
  MessageSink* target() const { return target_; }
  void message(MessageKind kind, const char* text) override;

 private:
  MessageSink* target_ = nullptr;
  std::string name_;
};

// Bytes read from a file for a message: in single quotes, printable ASCII as
// it is, every other byte (and the quote and backslash) as \xHH, so that a
// damaged file cannot put control characters into a message.
std::string escaped_bytes(const void* bytes, size_t count);

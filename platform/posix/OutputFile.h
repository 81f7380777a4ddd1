// An output file that appears under its name only once it is complete.
//
// The data goes to a file without a name in the target's folder (O_TMPFILE);
// commit() gives it a fresh name beside the target and renames that over the
// target. Where the file system has no unnamed files, the temporary is a new
// file "<target>.part-" plus six random characters, created for this output
// alone and removed on every failure. Nothing else is ever removed: a file
// named like a temporary is the user's. A run that fails or is killed leaves
// the old file as it was (a killed one leaves at most a named temporary,
// which stays for the user to look at). No lock is taken: nothing depends on
// the file system's lock service. Replacing keeps what the user set up:
// - an existing file keeps its permission bits (and, where allowed, its owner);
// - a symbolic link stays: the file it names is replaced;
// - a device, a FIFO or a socket is written directly, never replaced;
// - a file without write permission is refused, not replaced;
// - appending ("a" modes) adds to the file in place: what was there stays.
#pragma once

#include <cstdio>
#include <string>

namespace posixplat {

class OutputFile {
 public:
  OutputFile() = default;
  // Discards the output unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // How open() treats a FIFO or device that has no reader yet.
  enum class Wait { ForReader, Never };
  // Whether the writer goes back to fill something in (a header written
  // last): such an output cannot go to a FIFO, a socket or a device that
  // cannot seek, and is refused at once when it names one.
  enum class Seeks { No, Yes };
  // Opens the output for target with an fdopen mode ("w", "wb", "ab", ...).
  // False with error() set when it cannot be written. With Wait::Never a
  // FIFO that no program reads is refused at once instead of waiting for a
  // reader (for callers that must not block).
  bool open(const std::string& target, const char* mode = "wb", Wait wait = Wait::ForReader,
            Seeks seeks = Seeks::No);
  // The stream to write to; null when not open.
  FILE* stream() const { return stream_; }
  // True when the target is written directly (a device, FIFO or socket).
  bool direct() const { return direct_; }

  // Flushes and closes the stream; false with error() set when anything
  // written failed. The target is not touched yet.
  bool finish();
  // Finishes when needed and renames the temporary over the target. On
  // failure the temporary is removed and the target stays as it was.
  bool commit();
  // Closes and removes the temporary; the target stays as it was.
  void discard();

  // What went wrong, for example "cannot write 'x.las': No space left on
  // device" (no prefix, no line end).
  const std::string& error() const { return error_; }
  // The reason alone, for example "No space left on device".
  const std::string& reason() const { return reason_; }

 private:
  bool fail(const char* action, const std::string& reason);
  int openTemporary(const std::string& path);
  void release();

  FILE* stream_ = nullptr;
  std::string target_;     // the name given
  std::string final_;      // the file that is replaced (a link resolved)
  std::string temporary_;  // the named temporary this output created, if any
  int unnamed_ = -1;       // the unnamed temporary, kept open past the stream until it is linked
  std::string error_;
  std::string reason_;
  bool direct_ = false;
  bool finished_ = false;
  bool ok_ = false;  // finished without an error
};

}  // namespace posixplat

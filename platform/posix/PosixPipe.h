// Anonymous pipes to and from a child process: creation, a peek at the bytes
// waiting, reads that never block when the peek said there is data, and
// writes that cannot kill the program with SIGPIPE.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace posixplat {

struct PipeEnds {
  int readFd = -1;
  int writeFd = -1;
};

// Both ends are close-on-exec and never one of the standard descriptors 0..2,
// so that they cannot collide with the child's standard streams. Returns 0 or
// the errno value.
int makePipe(PipeEnds& ends);

// Bytes waiting in the pipe; 0 when the peek fails (a broken pipe is empty).
int64_t bytesAvailable(int fd);

// One read, repeated on EINTR: the bytes read, 0 at end of file, -1 on error.
ssize_t readSome(int fd, void* buf, size_t size);

// Writes every byte, repeating short writes and EINTR. A reader that has gone
// away gives EPIPE instead of the signal. Returns 0 or the errno value.
int writeAll(int fd, const void* data, size_t size);

// True when the descriptor becomes readable (data or end of file) within the
// time limit in milliseconds (negative: no limit).
bool waitReadable(int fd, int timeoutMs);

// Closes the descriptor when it is open and sets it to -1.
void closeFd(int& fd);

}  // namespace posixplat

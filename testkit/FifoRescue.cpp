/*
 * Frees a test blocked on a FIFO from a second thread, which waits for the deadline or the
 * destructor, whichever comes first. Past the deadline it opens the FIFO's other end and sets a
 * flag, which fifoRefusal turns into a test failure.
 */
#include "FifoRescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace testkit {

void makeFifo(const std::filesystem::path& fifo) {
  if (::mkfifo(fifo.c_str(), 0644) != 0) throw std::runtime_error(std::string("mkfifo: ") + std::strerror(errno));
}

std::string fifoRefusal(const std::filesystem::path& fifo, const std::function<std::string()>& read) {
  makeFifo(fifo);
  FifoRescue rescue(fifo, true);
  std::string said = read();
  if (rescue.rescued()) ADD_FAILURE() << "reading " << fifo << " waited for a writer until the deadline";
  return said;
}

std::string thrownBy(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}

// The thread uses the other members at once, so thread_ must stay declared last.
FifoRescue::FifoRescue(std::filesystem::path fifo, bool asWriter, int deadlineMs)
    : fifo_(std::move(fifo)), asWriter_(asWriter), thread_([this, deadlineMs] { run(deadlineMs); }) {}

FifoRescue::~FifoRescue() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or the notification could fall between run's test of stop_ and its wait
    // and be lost.
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void FifoRescue::run(int deadlineMs) {
  {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::milliseconds(deadlineMs), [this] { return stop_.load(); })) return;
  }
  // Open the other end without waiting, until the blocked side is there.
  int fd = -1;
  while (!stop_ && fd < 0) {
    // A non-blocking open for writing fails with ENXIO until a reader is there, hence the retries;
    // one for reading succeeds at once.
    fd = ::open(fifo_.c_str(), (asWriter_ ? O_WRONLY : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (fd < 0) return;
  // Set before the close, so a reader waiting for end of file finds it true.
  rescued_ = true;
  if (!asWriter_) {
    char buffer[4096];
    while (!stop_) {
      // Held open until the end: a writer never meets a closed FIFO.
      if (::read(fd, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ::close(fd);
}

}  // namespace testkit

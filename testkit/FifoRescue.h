// Keeps a test from hanging on a FIFO: when the code under test still blocks
// in opening the FIFO after the deadline (it should have refused it), the
// rescue opens the other end, drains or ends what it gets, and notes that it
// had to. The test then fails instead of waiting for ever.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace testkit {

class FifoRescue {
 public:
  // asWriter: the code under test reads the FIFO, the rescue writes nothing
  // and closes; otherwise the rescue reads and drops what is written.
  FifoRescue(std::filesystem::path fifo, bool asWriter, int deadlineMs = 20000);
  ~FifoRescue();
  FifoRescue(const FifoRescue&) = delete;
  FifoRescue& operator=(const FifoRescue&) = delete;

  bool rescued() const { return rescued_; }

 private:
  void run(int deadlineMs);

  std::filesystem::path fifo_;
  bool asWriter_;
  std::atomic<bool> rescued_{false}, stop_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
};

// Makes a FIFO; throws std::runtime_error when it cannot.
void makeFifo(const std::filesystem::path& fifo);

// Makes a FIFO at fifo, with no writer, and gives what read says of it (a
// message, an error text: read returns it; thrownBy for what is thrown). The
// read must refuse it at once: when it still waits for a writer after the
// deadline, a FifoRescue ends the wait and the test fails, naming the FIFO.
std::string fifoRefusal(const std::filesystem::path& fifo, const std::function<std::string()>& read);

// What work throws (its what()), empty when it throws nothing.
std::string thrownBy(const std::function<void()>& work);

}  // namespace testkit

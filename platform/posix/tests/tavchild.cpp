// A small child program for the process tests. Its arguments are steps done
// in order:
//   out TEXT     TEXT and a line feed on standard output (err: on standard error)
//   outn N       N bytes of a repeating pattern on standard output (errn: on standard error)
//   raw HEX      the bytes given in hexadecimal on standard output
//   utf8 N       N times "ä€😀" (2, 3 and 4 bytes in UTF-8) on standard output
//   cat          copy standard input to standard output until its end
//   sleep MS     sleep; spin MS: keep a processor busy for MS of wall-clock time
//   cpu MS       keep a processor busy until MS of processor time are used
//   wait         read one line from standard input (or up to its end)
//   pid          the own process id and a line feed on standard output
//   exit CODE    end with CODE at once (otherwise 0 after the last step)
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w <= 0) std::_Exit(99);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void line(int fd, const std::string& s) {
  const std::string t = s + "\n";
  writeAll(fd, t.data(), t.size());
}

void pattern(int fd, long n) {
  char buf[4096];
  for (size_t i = 0; i < sizeof buf; ++i) buf[i] = static_cast<char>('a' + i % 26);
  while (n > 0) {
    const long k = n < static_cast<long>(sizeof buf) ? n : static_cast<long>(sizeof buf);
    writeAll(fd, buf, static_cast<size_t>(k));
    n -= k;
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    const char* arg = i + 1 < argc ? argv[i + 1] : "";
    if (step == "out") {
      line(1, arg), ++i;
    } else if (step == "err") {
      line(2, arg), ++i;
    } else if (step == "outn") {
      pattern(1, std::atol(arg)), ++i;
    } else if (step == "errn") {
      pattern(2, std::atol(arg)), ++i;
    } else if (step == "raw") {
      std::string bytes;
      for (const char* p = arg; p[0] && p[1]; p += 2)
        bytes += static_cast<char>(std::strtol(std::string(p, 2).c_str(), nullptr, 16));
      writeAll(1, bytes.data(), bytes.size()), ++i;
    } else if (step == "utf8") {
      const std::string piece = "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
      std::string all;
      for (long k = std::atol(arg); k > 0; --k) all += piece;
      writeAll(1, all.data(), all.size()), ++i;
    } else if (step == "cat") {
      char buf[4096];
      ssize_t n;
      while ((n = read(0, buf, sizeof buf)) > 0) writeAll(1, buf, static_cast<size_t>(n));
    } else if (step == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(arg))), ++i;
    } else if (step == "spin") {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atol(arg));
      volatile unsigned long x = 0;
      while (std::chrono::steady_clock::now() < end) x = x + 1;
      ++i;
    } else if (step == "cpu") {
      auto used = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1000L + t.tv_nsec / 1000000;
      };
      const long end = used() + std::atol(arg);
      volatile unsigned long x = 0;
      while (used() < end) x = x + 1;
      ++i;
    } else if (step == "wait") {
      char c;
      while (read(0, &c, 1) == 1 && c != '\n') {
      }
    } else if (step == "pid") {
      line(1, std::to_string(getpid()));
    } else if (step == "exit") {
      return std::atoi(arg);
    } else {
      line(2, "tavchild: unknown step " + step);
      return 98;
    }
  }
  return 0;
}

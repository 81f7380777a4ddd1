// A stand-in for the suite's command-line tools. One program, installed under
// every tool name; it reads its inputs, writes its outputs and prints what a
// test asks for, so that runs, waits and output handling can be exercised
// without the real tools.
#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InputFileOpen.h"
#include "LasFileHeader.h"
#include "OutputFile.h"
#include "PointReader.h"
#include "PointReaderFactory.h"
#include "StandardStreams.h"

namespace fs = std::filesystem;

namespace {

std::string g_name;

long long monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A text as the log writes it: a backslash, a line feed and a carriage
// return as \\, \n and \r, so that one entry stays one line.
std::string log_text(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '\\') out += "\\\\";
    else if (*p == '\n') out += "\\n";
    else if (*p == '\r') out += "\\r";
    else out += *p;
  }
  return out;
}

void log_lines(const std::string& text) {
  const char* path = std::getenv("TAV_STANDIN_LOG");
  if (!path || !*path) return;
  // Added in place, one write per call, beside the other runs' lines.
  posixplat::OutputFile log;
  if (!log.open(path, "ab")) return;
  std::fwrite(text.data(), 1, text.size(), log.stream());
  log.commit();
}

// "start|end <name> <pid> <ms>" lines for tests that check the order of runs
// and what a run was given.
void log_event(const char* what) {
  log_lines(std::string(what) + " " + g_name + " " + std::to_string(::getpid()) + " " +
            std::to_string(monotonic_ms()) + "\n");
}

// "arg <name> <pid> <text>" lines, one per argument as it arrived.
void log_args(int argc, char* argv[]) {
  std::string text;
  for (int i = 1; i < argc; ++i) text += "arg " + g_name + " " + std::to_string(::getpid()) + " " + log_text(argv[i]) + "\n";
  log_lines(text);
}

// A "read <name> <pid> <file>" line for each input file the run opened, by
// the name it opened it with: what the tool really read, whichever way its
// name came (an argument, a list file, a pattern).
void log_read(const std::string& file) {
  log_lines("read " + g_name + " " + std::to_string(::getpid()) + " " + log_text(file.c_str()) + "\n");
}

// The reason the standard output first failed, 0 while it is fine.
int g_stdout_errno = 0;

void flush_stdout() {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  if (!g_stdout_errno) g_stdout_errno = errno ? errno : EIO;
}

int finish(int code) {
  // Output that could not be written (a full disk, /dev/full) fails the run.
  flush_stdout();
  if (const int err = g_stdout_errno) {
    std::cerr << "ERROR: cannot write standard output: " << std::strerror(err) << '\n';
    if (code == 0) code = 1;
  }
  std::cerr.flush();
  log_event("end");
  return code;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// Expands an input pattern the way the tools do themselves: '*' and '?' in
// the file name part (brackets are part of names), matched in the named
// folder, sorted.
std::vector<std::string> expand(const std::string& pattern) {
  if (!has_wildcard(pattern)) return {pattern};
  const fs::path p(pattern);
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  std::string mask;
  for (char c : p.filename().string()) {
    if (c == '[' || c == ']' || c == '\\') mask += '\\';
    mask += c;
  }
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string leaf = e.path().filename().string();
    if (fnmatch(mask.c_str(), leaf.c_str(), 0) == 0)
      found.push_back(p.has_parent_path() ? (p.parent_path() / leaf).string() : leaf);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Read as every program of the project reads a named file (InputFileOpen.h);
// a refusal names the file and the reason.
bool read_file(const std::string& name, std::string& bytes, std::string& why) {
  std::FILE* in = posixplat::fopen_input_file(name.c_str(), nullptr, &why);
  if (!in) return false;
  bytes.clear();
  char piece[65536];
  for (size_t n; (n = std::fread(piece, 1, sizeof piece, in)) > 0;) bytes.append(piece, n);
  const bool read = !std::ferror(in);
  if (!read) why = std::string("cannot read '") + name + "': " + std::strerror(errno ? errno : EIO);
  std::fclose(in);
  return read;
}

// Written as every program of the project writes a named file
// (OutputFile.h): whole or not at all, a device, FIFO or link written in
// place, never replaced. A failure names the file and the reason.
bool write_file(const std::string& name, const std::string& bytes, std::string& why) {
  posixplat::OutputFile out;
  if (out.open(name, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
    if (out.commit()) return true;
  }
  why = out.error();
  return false;
}

// The variable-length records of a point file between the markers the
// workbench's file view cuts at.
int list_vlrs(const std::string& file) {
  PointReaderFactory factory;
  if (!factory.add_name(file.c_str(), false)) {
    std::cerr << "ERROR: cannot open '" << file << "'\n";
    return 1;
  }
  std::unique_ptr<PointReader> reader(factory.open());
  if (!reader) {
    std::cerr << "ERROR: cannot open '" << file << "'\n";
    return 1;
  }
  const LasFileHeader& h = reader->header;
  std::cout << "reporting all LAS header entries:\n";
  std::cout << "  version major.minor:        " << int(h.version_major) << '.' << int(h.version_minor) << '\n';
  // The count the library reads: LAS 1.4 formats keep theirs in the 64-bit field.
  std::cout << "  number of point records:    " << h.point_count() << '\n';
  for (uint32_t i = 0; i < h.number_of_variable_length_records; ++i) {
    const LasVlr& v = h.vlrs[i];
    std::cout << "variable length header record " << i + 1 << " of " << h.number_of_variable_length_records << ":\n";
    std::cout << "  reserved             " << v.reserved << '\n';
    std::cout << "  user ID              '" << std::string(v.user_id, strnlen(v.user_id, 16)) << "'\n";
    std::cout << "  record ID            " << v.record_id << '\n';
    std::cout << "  length after header  " << v.record_length_after_header << '\n';
    std::cout << "  description          '" << std::string(v.description, strnlen(v.description, 32)) << "'\n";
  }
  std::cout << "reporting minimum and maximum for all LAS point record entries ...\n";
  reader->close();
  return 0;
}

bool is_option(const char* s) { return s[0] == '-' && s[1] != '\0'; }

}  // namespace

int main(int argc, char* argv[]) {
  posixplat::open_standard_descriptors();
  g_name = fs::path(argv[0]).filename().string();
  log_event("start");
  log_args(argc, argv);

  std::vector<std::string> inputs, lists;
  std::string out, odir;
  long sleep_ms = 0, lines = 0, bytes = 0;
  int exit_code = 0;
  bool verbose = false, progress = false, echo_stdin = false, no_check = false;
  std::vector<std::pair<bool, std::string>> prints;  // (to stderr, text) in argument order

  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& dst) {
      if (i + 1 < argc) dst = argv[++i];
    };
    auto number = [&](long& dst) {
      if (i + 1 < argc) dst = std::strtol(argv[++i], nullptr, 10);
    };
    if (a == "-i") {
      while (i + 1 < argc && !is_option(argv[i + 1])) inputs.emplace_back(argv[++i]);
    } else if (a == "-lof") {
      std::string list;
      value(list);
      lists.push_back(list);
    } else if (a == "-o") {
      value(out);
    } else if (a == "-odir") {
      value(odir);
    } else if (a == "-sleep") {
      number(sleep_ms);
    } else if (a == "-v" || a == "-vv") {
      verbose = true;
    } else if (a == "-lines") {
      number(lines);
    } else if (a == "-bytes") {
      number(bytes);
    } else if (a == "-progress") {
      progress = true;
    } else if (a == "-print" || a == "-stderr") {
      std::string t;
      value(t);
      prints.emplace_back(a == "-stderr", t);
    } else if (a == "-stdin") {
      echo_stdin = true;
    } else if (a == "-exit") {
      long n = 0;
      number(n);
      exit_code = int(n);
    } else if (a == "-nc") {
      no_check = true;
    }
  }

  // A list file names the inputs line by line, read as the point library
  // reads such lists: its names come out expanded already.
  std::vector<bool> expanded(inputs.size(), false);
  for (const auto& list : lists) {
    PointReaderFactory listed;
    if (!listed.add_list_file(list.c_str(), false)) return finish(1);
    for (uint32_t k = 0; k < listed.file_count(); ++k) {
      inputs.emplace_back(listed.name_at(k));
      expanded.push_back(true);
    }
  }

  std::vector<std::string> files;
  for (size_t n = 0; n < inputs.size(); ++n) {
    const std::string& pattern = inputs[n];
    const auto found = expanded[n] ? std::vector<std::string>{pattern} : expand(pattern);
    if (found.empty()) {
      std::cerr << "ERROR: cannot open '" << pattern << "': no file matches it\n";
      return finish(1);
    }
    for (const auto& f : found) {
      // Every input is known to open before anything is done.
      std::string reason;
      std::FILE* in = posixplat::fopen_input_file(f.c_str(), nullptr, nullptr, &reason);
      if (!in) {
        std::cerr << "ERROR: cannot open '" << f << "': " << reason << "\n";
        return finish(1);
      }
      std::fclose(in);
      files.push_back(f);
    }
  }

  if (no_check && g_name == "quistal64") {
    int rc = 0;
    for (const auto& f : files) rc = std::max(rc, list_vlrs(f));
    return finish(rc);
  }

  for (const auto& [to_err, text] : prints) (to_err ? std::cerr : std::cout) << text << '\n';
  for (long n = 0; n < lines; ++n) std::cout << "line " << n + 1 << "\r\n";
  if (bytes > 0) std::cout << std::string(size_t(bytes), 'x');
  if (progress) {
    for (int p = 0; p <= 100; p += 25) std::cout << p << "%\r" << std::flush;
    std::cout << '\n';
  }
  if (echo_stdin) {
    std::string line;
    while (std::getline(std::cin, line)) std::cout << line << '\n';
  }
  flush_stdout();
  if (sleep_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleep_ms));

  for (const auto& f : files) {
    std::string data, why;
    if (!read_file(f, data, why)) {
      std::cerr << "ERROR: " << why << "\n";
      return finish(1);
    }
    log_read(f);
    if (verbose) std::cout << g_name << ": processing '" << f << "' (" << data.size() << " bytes)\n";
    std::string target;
    if (!odir.empty()) target = (fs::path(odir) / fs::path(f).filename()).string();
    else if (!out.empty()) target = out;
    if (!target.empty() && !write_file(target, data, why)) {
      std::cerr << "ERROR: " << why << "\n";
      return finish(1);
    }
  }
  std::string why;
  if (files.empty() && !out.empty() && !write_file(out, std::string(), why)) {
    std::cerr << "ERROR: " << why << "\n";
    return finish(1);
  }
  return finish(exit_code);
}

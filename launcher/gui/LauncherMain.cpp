#include "LauncherMain.h"

#include <GL/glut.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "LauncherState.h"
#include "LauncherWindow.h"
#include "MapView.h"
#include "WindowMessages.h"

namespace {
std::string current_directory() {
  std::vector<char> buf(4096);
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}

// The folder of the running program, without a trailing '/'; empty when its
// name holds no '/' after the first character.
std::string program_folder() {
  std::vector<char> buf(4096);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<size_t>(n));
  for (size_t i = path.size(); i-- > 1;)
    if (path[i] == '/') return path.substr(0, i);
  return {};
}

void print_version() { std::fprintf(stderr, launcher_tables::version_format, launcher_tables::kBuildNumber); }

bool is_one_of(const char* arg, std::initializer_list<const char*> options) {
  for (const char* o : options)
    if (std::strcmp(arg, o) == 0) return true;
  return false;
}
}  // namespace

void usage(int exit_code, bool wait) {
  for (const char* line : launcher_tables::usage_lines) std::fputs(line, stderr);
  byebye(exit_code, wait);
}

void byebye(int exit_code, bool wait) {
  if (wait) {
    std::fputs(launcher_tables::wait_prompt, stderr);
    std::getc(stdin);
  }
  std::exit(exit_code & 0xFF);
}

void read_command_line(int argc, char* argv[]) {
  using namespace launcher_tables;
  start_directory = current_directory();
  reader_factory.set_populate_header(true);
  // Its messages show in the window too, also those of the files named here.
  reader_factory.set_message_sink(window_message_sink());
  if (argc > 2 && !reader_factory.parse(argc, argv, false)) byebye(1, false);
  if (reader_factory.standard_input_pending()) {
    std::fputs(stdin_refused_text, stderr);
    byebye(1, false);
  }
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '\0') continue;
    if (is_one_of(arg, {help_options[0], help_options[1]})) {
      print_version();
      usage(0, false);
    } else if (is_one_of(arg, {flag_options[0], flag_options[1]})) {
      extra_option_flag = 1;
    } else if (std::strcmp(arg, version_option) == 0) {
      print_version();
      byebye(0, false);
    } else if (arg[0] != '-') {
      // By its whole path, as the files added in the window: the same file
      // named again another way is found present.
      const std::string name = arg[0] == '/' ? arg : start_directory + "/" + arg;
      reader_factory.add_names(std::filesystem::path(name).lexically_normal().c_str(), false);
    } else {
      std::fprintf(stderr, unknown_option_format, arg);
      byebye(1, false);
    }
  }
  start_directory = current_directory();
  program_directory = program_folder();
}

void start_launcher(int argc, char* argv[]) {
  read_command_line(argc, argv);
  glutInit(&argc, argv);
  build_window();
  load_markers(tool117_text_a.c_str(), true);
  if (reader_factory.has_more()) load_summaries();
}

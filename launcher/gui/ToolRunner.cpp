// Running a tool: the confirmation dialog with the command, and the run
// itself from the start folder while the launcher waits.
#include <GL/glut.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <thread>
#include <utility>

#include "FileSummary.h"
#include "GLUI.h"
#include "LauncherCallbacks.h"
#include "LauncherState.h"
#include "PosixProcess.h"
#include "ToolCommand.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

namespace C = launcher_tables::command;

GLUI* confirm_dialog = nullptr;

namespace {
ToolCommand tool_command;
std::string dialog_text;   // the dialog's field edits this
GLUI_EditText* dialog_field = nullptr;

void close_dialog() {
  if (confirm_dialog) confirm_dialog->close();
  confirm_dialog = nullptr;
  dialog_field = nullptr;
}

// The list file while a dialog or a run needs it, for the signal handler,
// which can only unlink a name it finds ready.
char pending_list_file[4096];
volatile sig_atomic_t list_file_pending = 0;
// The process group of the tool while it runs: it ends with the launcher.
volatile sig_atomic_t running_tool_group = 0;
// A quit key was pressed once while the dialog waits.
bool quit_asked = false;

void remove_list_file() {
  list_file_pending = 0;
  discard_list_file();
}

// Ended by a signal while the list file is there: it goes, then the signal
// ends the launcher as it would have.
void end_by_signal(int signal_number) {
  if (running_tool_group > 0) ::kill(-pid_t(running_tool_group), SIGTERM);
  if (list_file_pending) unlink(pending_list_file);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void set_signal_handlers() {
  static const bool handlers_set = [] {
    for (const int s : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction was {};
      // A signal ignored by the launcher's starter stays ignored.
      if (sigaction(s, nullptr, &was) != 0 || was.sa_handler == SIG_IGN) continue;
      struct sigaction now {};
      now.sa_handler = end_by_signal;
      sigemptyset(&now.sa_mask);
      sigaction(s, &now, nullptr);
    }
    return true;
  }();
  (void)handlers_set;
}

void keep_list_file_until_closed() {
  if (!tool_command.list_mode) return;
  const std::string path = list_file_path();
  if (path.size() >= sizeof pending_list_file) return;
  std::memcpy(pending_list_file, path.c_str(), path.size() + 1);
  list_file_pending = 1;
  set_signal_handlers();
}

// The files the command reads that are gone since they were loaded: a tool
// that skips them would end with status 0 as if it read them.
std::vector<std::string> missing_inputs() {
  std::vector<std::string> gone;
  for (int i = 0; i < summary_count; ++i) {
    const bool read = tool_command.list_mode ? summaries[size_t(i)].listed != 0 : i == picked_file;
    if (!read) continue;
    const char* name = reader_factory.name_at(uint32_t(i));
    const std::string path = name[0] == '/' ? std::string(name) : start_directory + "/" + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) gone.push_back(name);
  }
  return gone;
}

void open_dialog() {
  // The launcher may end while the dialog is open (its quit button, its
  // keys, its window closed, a signal): the list file goes as on cancel.
  static const bool cleanup_registered = std::atexit([] {
    if (confirm_dialog) remove_list_file();
  }) == 0;
  (void)cleanup_registered;
  keep_list_file_until_closed();
  quit_asked = false;
  confirm_dialog = GLUI_Master.create_glui(C::dialog_title, 0, 0, 50);
  dialog_text = tool_command.text;
  dialog_field = new GLUI_EditText(confirm_dialog, "", dialog_text);
  dialog_field->set_w(1006);
  dialog_field->set_h(40);
  if (tool_command.list_mode) {
    auto* panel = new GLUI_Panel(confirm_dialog, "");
    panel->set_w(885);
    auto* files = new GLUI_List(panel, true);
    files->set_w(850);
    files->set_h(100);
    for (int i = 0; i < summary_count; ++i)
      if (summaries[size_t(i)].listed) files->add_item(i, reader_factory.name_at(uint32_t(i)));
  }
  auto* row = new GLUI_Panel(confirm_dialog, "", GLUI_PANEL_NONE);
  (new GLUI_Button(row, C::dialog_run, 1, run_tool))->set_w(150);
  new GLUI_Column(row, false);
  (new GLUI_Button(row, C::dialog_cancel, 2, run_tool))->set_w(150);
  confirm_dialog->set_main_gfx_window(main_window);
  // Closed by the window manager: as cancel.
  confirm_dialog->on_window_close = [] {
    remove_list_file();
    confirm_dialog = nullptr;
    dialog_field = nullptr;
  };
}
}  // namespace

ToolErrorLines::ToolErrorLines(std::function<void(std::string_view)> on_line) : on_line_(std::move(on_line)) {}

void ToolErrorLines::take(const char* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char ch = bytes[i];
    if (ch == '\n' || ch == '\r') {
      end_line();
      continue;
    }
    if (line_.size() < kKept) line_ += ch;
  }
}

void ToolErrorLines::finish() { end_line(); }

void ToolErrorLines::end_line() {
  if (!line_.empty()) on_line_(line_);
  line_.clear();
}

namespace {
void copy_to_stderr(const char* bytes, size_t n) {
  for (size_t done = 0; done < n;) {
    const ssize_t w = ::write(STDERR_FILENO, bytes + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    done += size_t(w);
  }
}

// Copies what the pipe brings to standard error until its end, from a
// process of its own (the system's cat, by its fixed path, never one found
// through PATH, in a session of its own): the pipe keeps its reader when the
// launcher ends, so the writers are not ended by SIGPIPE. Where that process
// cannot start, a thread of the launcher copies.
void relay_to_stderr(int fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&signals, signal);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char cat[] = "/bin/cat";
  char* argv[] = {cat, nullptr};
  pid_t relay = -1;
  const int rc = posix_spawn(&relay, cat, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc == 0) {
    ::close(fd);
    // Reaped when it ends, while the launcher runs.
    std::thread([relay] {
      while (::waitpid(relay, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return;
  }
  std::thread([fd] {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      copy_to_stderr(buf, size_t(n));
    }
    ::close(fd);
  }).detach();
}
}  // namespace

bool read_until_tool_ends(posixplat::ChildProcess& child, int fd, const std::function<void(const char*, size_t)>& take) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // The tool's end is seen through a descriptor of its own where the system
  // gives one; else the pipe is watched in short turns and the tool asked
  // between them.
  const int ended = int(::syscall(SYS_pidfd_open, child.pid(), 0));
  char buf[65536];
  // Reads what the pipe holds now, at most `limit` bytes; false at its end.
  auto drain = [&](size_t limit) {
    while (limit > 0) {
      const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
      if (n == 0) return false;
      take(buf, size_t(n));
      limit -= size_t(n);
    }
    return true;
  };
  bool open = true;
  while (open) {
    pollfd watched[2] = {{fd, POLLIN, 0}, {ended, POLLIN, 0}};
    const int ready = ::poll(watched, ended >= 0 ? 2 : 1, ended >= 0 ? -1 : 50);
    if (ready < 0 && errno != EINTR) break;
    if (watched[0].revents) open = drain(SIZE_MAX);
    if (!open) break;
    if (ended >= 0 ? watched[1].revents != 0 : !child.running()) {
      // The tool has ended: what it wrote is in the pipe now. What a child
      // it left behind writes later is not waited for.
      int held = 0;
      if (::ioctl(fd, FIONREAD, &held) == 0 && held > 0) open = drain(size_t(held));
      // One more look tells the pipe's end (no child holds it) from a pipe
      // a child still holds, which alone needs a copier.
      if (open) open = drain(1);
      break;
    }
  }
  if (ended >= 0) ::close(ended);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
  return !open;
}

std::string find_tool(const std::string& name) {
  if (name.find('/') != std::string::npos || program_directory.empty()) return name;
  const std::string own = program_directory + "/" + name;
  return access(own.c_str(), X_OK) == 0 ? own : name;
}

int run_command(const std::vector<std::string>& argv, const std::string& shell_text) {
  posixplat::SpawnRequest request;
  if (shell_text.empty()) {
    request.program = find_tool(argv[0]);
    request.argv = argv;
  } else {
    request.program = "/bin/sh";
    request.argv = {"sh", "-c", shell_text};
  }
  request.workDir = start_directory;
  // Tools named without a folder are found in the launcher's folder first.
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0) request.env.emplace_back(*e);
  const char* path = std::getenv("PATH");
  request.env.push_back("PATH=" + program_directory + (path ? std::string(":") + path : std::string()));
  // The window says how the run ended, naming the tool (for an edited
  // command its first word).
  std::string shown = argv.empty() ? std::string() : argv[0];
  if (!shell_text.empty()) {
    const size_t first = std::min(shell_text.find_first_not_of(" \t\n"), shell_text.size());
    shown = shell_text.substr(first, shell_text.find_first_of(" \t\n", first) - first);
  }
  shown = base_name(shown);
  // Its standard output goes where the launcher's goes; its standard error
  // is read here: copied to the launcher's, and its error and warning lines
  // shown in the window, each once.
  request.pipes = true;
  request.outTo = STDOUT_FILENO;
  request.errTo = posixplat::SpawnRequest::toErrPipe;
  posixplat::ChildPipes pipes;
  posixplat::ChildProcess child;
  if (const int error = child.start(request, pipes)) {
    show_message(C::tool_not_started, shown.c_str(), std::strerror(error));
    return -1;
  }
  set_signal_handlers();
  running_tool_group = child.pid();
  if (pipes.in >= 0) close(pipes.in);
  if (pipes.out >= 0) close(pipes.out);
  std::vector<std::string> said;
  ToolErrorLines lines([&](std::string_view line) {
    const size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    const bool problem = line.compare(start, 5, "ERROR") == 0 || line.compare(start, 7, "WARNING") == 0;
    if (problem && std::find(said.begin(), said.end(), line) == said.end()) {
      said.emplace_back(line);
      show_message("%s: %.*s", shown.c_str(), int(line.size() - start), line.data() + start);
    }
  });
  if (pipes.err >= 0) {
    const bool at_end = read_until_tool_ends(child, pipes.err, [&](const char* bytes, size_t n) {
      // Copied as the tool wrote it, its carriage returns too.
      copy_to_stderr(bytes, n);
      lines.take(bytes, n);
    });
    lines.finish();
    if (at_end) {
      close(pipes.err);
    } else {
      // A child the tool left behind still holds the pipe: what it writes
      // goes on to the launcher's standard error, beside the window, until
      // it closes the pipe; it is not cut off by a closed pipe, also not
      // when the launcher ends before it.
      relay_to_stderr(pipes.err);
    }
  }
  child.wait();
  running_tool_group = 0;
  const int status = child.exitCode();
  if (status != 0)
    show_message(C::tool_failed, shown.c_str(), status);
  else
    show_message(C::tool_finished, shown.c_str());
  return status;
}

bool may_quit_by_key() {
  if (!confirm_dialog || quit_asked) return true;
  quit_asked = true;
  show_message("%s", C::quit_with_dialog);
  return false;
}

bool may_pick_file() {
  if (!confirm_dialog) return true;
  show_message("%s", C::pick_with_dialog);
  return false;
}

void run_tool(int id) {
  if (id == 2) {
    remove_list_file();
    close_dialog();
    return;
  }
  if (id == 1) {
    if (!confirm_dialog) return;
    const std::string text = dialog_field ? dialog_field->get_text() : tool_command.text;
    std::string shell_text;
    if (text != tool_command.text) {
      // An emptied command runs nothing, not the one it replaced.
      if (text.find_first_not_of(" \t\n") == std::string::npos) {
        show_message("%s", C::empty_command);
        return;
      }
      std::fprintf(stderr, C::edited_command, text.c_str());
      shell_text = text;
    } else if (const std::vector<std::string> gone = missing_inputs(); !gone.empty()) {
      for (const std::string& name : gone) show_message(C::input_gone, name.c_str());
      remove_list_file();
      close_dialog();
      return;
    }
    glutSetCursor(GLUT_CURSOR_WAIT);
    run_command(tool_command.argv, shell_text);
    glutSetCursor(GLUT_CURSOR_INHERIT);
    remove_list_file();
    close_dialog();
    return;
  }
  if (id < launcher_tables::kFirstTool || id >= launcher_tables::kFirstTool + launcher_tables::kToolCount) return;
  if (confirm_dialog) {
    show_message("%s", C::dialog_open);
    return;
  }
  if (!build_tool_command(id, tool_command)) return;
  std::fprintf(stderr, "%s\n", tool_command.text.c_str());
  open_dialog();
}

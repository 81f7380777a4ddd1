// A seeded random walk through the launcher's window, as a restless user
// takes it: files picked, added by the browser and by a pattern, values good
// and bad typed into the number fields, rectangles picked on the map,
// overlays named, tools run or cancelled, the window resized. After each
// step it checks that
//  - every number field shows the value the tools would get, whole;
//  - a value typed into a field is taken whole, or refused with a word in
//    the window and the old value kept;
//  - every tool's command carries only values its panels show, and a tool
//    that runs gets the command its dialog showed and reads exactly the
//    files the window meant (the picked one, or those listed for all files,
//    whatever their names), read as the suite's tools read list files;
//  - the map's extent is that of the files whose headers, read apart from
//    the launcher, give bounds a map can draw;
//  - every error the launcher says on standard error is shown in the window
//    too, and the end of a run with its status;
//  - the step ended within a deadline (a watchdog ends the walk otherwise).
// What a step could not do (a field that took no click, a run that opened
// no dialog, and why) is counted and said at the end.
// A failure prints the seed and the steps taken. LAUNCHER_WALK_SEED and
// LAUNCHER_WALK_STEPS choose another walk; LAUNCHER_WALK_KEEP_GOING=1 goes on
// after a failure and says each kind of failure once.
#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <GL/freeglut.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FileBrowser.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "LasBuilder.h"
#include "LauncherCallbacks.h"
#include "LauncherMain.h"
#include "LauncherState.h"
#include "MapView.h"
#include "NumberText.h"
#include "OverlayReader.h"
#include "Png.h"
#include "ScreenDriver.h"
#include "TestKit.h"
#include "ToolCommand.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

namespace {

namespace fs = std::filesystem;
using namespace screen;
using launcher_tables::kFirstTool;
using launcher_tables::kToolCount;

// ----- The X server: the walk's own.

int x_error(Display* d, XErrorEvent* e) {
  const bool looking = e->request_code == X_GetWindowAttributes || e->request_code == X_GetGeometry ||
                       e->request_code == X_QueryTree || e->request_code == X_GetProperty ||
                       e->request_code == X_TranslateCoords;
  if (e->error_code == BadWindow && looking) return 0;
  char text[256] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "FAILED: X error: %s (request %d.%d)\n", text, int(e->request_code), int(e->minor_code));
  std::_Exit(1);
}

class OwnXServer : public testing::Environment {
 public:
  void SetUp() override { start_x_server(); }
  static void start_x_server() {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Ends with the walk, however it ends, and holds none of its output.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    for (char c; ::read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
  }
};
testing::Environment* const own_x_server = testing::AddGlobalTestEnvironment(new OwnXServer);

// ----- The walk's record: its seed and steps, said on any failure.

struct Record {
  std::mutex mutex;
  uint64_t seed = 0;
  std::vector<std::string> steps;
  // Starts the record of the next step.
  void next_step() {
    std::lock_guard<std::mutex> lock(mutex);
    steps.emplace_back();
  }
  void note(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex);
    if (steps.empty()) steps.emplace_back();
    steps.back() += (steps.back().empty() ? "" : "; ") + what;
  }
  std::string text() {
    std::lock_guard<std::mutex> lock(mutex);
    std::string out = "walk seed " + std::to_string(seed) + ", " + std::to_string(steps.size()) + " steps:\n";
    const size_t from = steps.size() > 60 ? steps.size() - 60 : 0;
    if (from) out += "  ... (" + std::to_string(from) + " earlier steps)\n";
    for (size_t i = from; i < steps.size(); ++i) out += "  " + std::to_string(i + 1) + ": " + steps[i] + "\n";
    return out;
  }
};
Record record;

// Ends the walk when a step takes longer than the deadline: the window no
// longer answers.
class Watchdog {
 public:
  explicit Watchdog(int seconds) : seconds_(seconds), said_to_(::dup(2)), thread_([this] { watch(); }) {}
  ~Watchdog() {
    done_ = true;
    thread_.join();
  }
  void step_started() { started_ = now(); }

 private:
  static long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void watch() {
    while (!done_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const long long s = started_;
      if (s && now() - s > seconds_) {
        // To the standard error the walk started with: a step may have
        // taken it for its capture.
        const std::string text = record.text();
        ::dprintf(said_to_, "FAILED: the window did not answer within %d s at the last step\n%s", seconds_,
                  text.c_str());
        std::_Exit(1);
      }
    }
  }
  int seconds_;
  int said_to_;
  std::atomic<bool> done_{false};
  std::atomic<long long> started_{0};
  std::thread thread_;
};

// ----- The window's controls.

template <class F>
void each_control(GLUI_Node* node, bool visible, const F& f) {
  for (GLUI_Control* c : node->children()) {
    f(c, visible);
    each_control(c, visible && c->children_visible(), f);
  }
}

std::vector<GLUI*> panels() {
  std::vector<GLUI*> out{controls.bottom_panel, controls.left_panel, controls.right_panel};
  if (confirm_dialog) out.push_back(confirm_dialog);
  if (help_window) out.push_back(help_window);
  return out;
}

bool is_number_field(const GLUI_EditText* f) { return f->get_data_type() != GLUI_EDITTEXT_TEXT && f->get_ptr_val(); }

// The value a number field's variable holds (what a command gets).
double live_value(const GLUI_EditText* f) {
  switch (f->get_data_type()) {
    case GLUI_EDITTEXT_INT:
      return *static_cast<const int*>(f->get_ptr_val());
    case GLUI_EDITTEXT_FLOAT:
      return *static_cast<const float*>(f->get_ptr_val());
    default:
      return *static_cast<const double*>(f->get_ptr_val());
  }
}

// A number written whole: digits with at most one decimal point or comma
// and an exponent; nothing else around it.
bool whole_number(std::string text, double* value) {
  const auto b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  text = text.substr(b, text.find_last_not_of(' ') - b + 1);
  if (std::count(text.begin(), text.end(), ',') + std::count(text.begin(), text.end(), '.') > 1) return false;
  std::replace(text.begin(), text.end(), ',', '.');
  char* end = nullptr;
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(*value) && errno == 0 &&
         text.find_first_of("xXpPnNiI") == std::string::npos;
}

// Whether `digits` (a number, perhaps with an exponent) is `value` rounded
// to its last digit.
bool rounds_to(const std::string& digits, double value) {
  double shown;
  if (!whole_number(digits, &shown)) return false;
  const size_t e = digits.find_first_of("eE");
  const std::string mantissa = digits.substr(0, e);
  const size_t point = mantissa.find_first_of(".,");
  const int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
  const int exponent = e == std::string::npos ? 0 : std::atoi(digits.c_str() + e + 1);
  const double unit = std::pow(10.0, exponent - decimals);
  return std::fabs(shown - value) <= 0.5 * unit * (1 + 1e-9);
}

// Whether the field's text stands for the value as its variable's type has it.
bool shows(const GLUI_EditText* f, const std::string& text, double value) {
  double shown;
  if (!whole_number(text, &shown)) return false;
  switch (f->get_data_type()) {
    case GLUI_EDITTEXT_INT:
      return shown == value;
    case GLUI_EDITTEXT_FLOAT:
      return static_cast<float>(shown) == static_cast<float>(value);
    default:
      return shown == value;
  }
}

std::string field_label(const GLUI_Control* c) {
  std::string name = c->get_name();
  for (const GLUI_Control* p = c->get_parent(); p && name.size() < 60; p = p->get_parent())
    if (dynamic_cast<const GLUI_Rollout*>(p)) return std::string(p->get_name()) + " / " + (name.empty() ? "?" : name);
  return name.empty() ? "?" : name;
}

// Every text the window shows: static texts, field texts, list lines,
// chosen list-box entries and button names.
std::set<std::string> window_texts() {
  std::set<std::string> out;
  for (GLUI* g : panels())
    each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool visible) {
      if (!visible) return;
      if (auto* f = dynamic_cast<GLUI_EditText*>(c)) {
        out.insert(f->displayed_text());
      } else if (auto* l = dynamic_cast<GLUI_List*>(c)) {
        for (const auto& item : l->items()) out.insert(item.text);
      } else if (auto* b = dynamic_cast<GLUI_Listbox*>(c)) {
        if (const auto* item = b->current_item()) out.insert(item->text);
      } else if (dynamic_cast<GLUI_StaticText*>(c)) {
        out.insert(c->get_text());
      }
    });
  return out;
}

// The messages a step said on standard error: its ERROR and WARNING lines,
// each once, in the order said.
std::vector<std::string> said_messages(const std::string& said) {
  std::vector<std::string> out;
  for (size_t b = 0, e; b < said.size(); b = e + 1) {
    e = std::min(said.find('\n', b), said.size());
    std::string line = said.substr(b, e - b);
    if (!line.starts_with("ERROR") && !line.starts_with("WARNING")) continue;
    for (char& c : line)
      if (c == '\t' || c == '\r') c = ' ';
    out.erase(std::remove(out.begin(), out.end(), line), out.end());
    out.push_back(line);
  }
  return out;
}

// Whether the window lists the message: one of its message lines holds it
// (a tool's own lines come after the tool's name; a message of several
// lines is one line in the window).
bool listed_in_window(const std::string& message) {
  for (const std::string& m : shown_messages())
    if (m.starts_with(message) || m.find(": " + message) != std::string::npos) return true;
  return false;
}

// The whole screen as a PNG beside the test program.
fs::path shot_folder;
void capture_screen(const char* name) {
  XWindowAttributes root;
  XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &root);
  glutSetWindow(main_window);
  const int w = std::min(root.width, glutGet(GLUT_WINDOW_WIDTH)), h = std::min(root.height, glutGet(GLUT_WINDOW_HEIGHT));
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
      o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p);
    }
  XDestroyImage(image);
  write_png(shot_folder / name, w, h, rgb);
}

// ----- The walker.

class Walker {
 public:
  Walker(uint64_t seed, bool keep_going) : rng_(seed), keep_going_(keep_going) { record.seed = seed; }

  int failures() const { return failures_; }
  // What steps could not do, by kind, and how often.
  const std::map<std::string, int>& undone() const { return undone_; }

  // One random step and the checks after it; false when the walk stops.
  bool step() {
    record.next_step();
    testing::internal::CaptureStderr();
    failed_now_ = false;
    const int what = int(pick(100));
    if (what < 24) type_into_field();
    else if (what < 36) click_choice();
    else if (what < 44) toggle_rollout();
    else if (what < 51) pick_file_in_list();
    else if (what < 58) browse();
    else if (what < 61) add_by_pattern();
    else if (what < 70) pick_rectangle();
    else if (what < 75) name_overlay();
    else if (what < 86) run_tool();
    else if (what < 88) keys_over_the_map();
    else if (what < 92) resize();
    else if (what < 95) click_map();
    else scroll_panel();
    pump(10);
    const std::string said = testing::internal::GetCapturedStderr();
    std::fputs(said.c_str(), stderr);
    check_messages_listed(said);
    check_fields();
    check_map_extent();
    check_commands();
    check_rectangle();
    return keep_going_ || !failed_now_;
  }

 private:
  size_t pick(size_t n) { return n ? size_t(rng_() % n) : 0; }
  template <class T>
  const T& one_of(const std::vector<T>& v) { return v[pick(v.size())]; }

  void note(const std::string& what) { record.note(what); }
  // A step that could not do what it set out to: noted and counted.
  void could_not(const std::string& what) {
    note(what);
    ++undone_[what];
  }

  void fail(const std::string& kind, const std::string& detail) {
    failed_now_ = true;
    if (failures_++ == 0) capture_screen("launcher-walk-first-failure.png");
    if (keep_going_) {
      if (!kinds_.insert(kind).second) return;
      std::fprintf(stderr, "WALK FAILURE (%s): %s\n%s", kind.c_str(), detail.c_str(), record.text().c_str());
      ADD_FAILURE() << kind << ": " << detail << "\nseed " << record.seed << " step " << record.steps.size();
      return;
    }
    ADD_FAILURE() << kind << ": " << detail << "\n" << record.text();
  }

  // Opens the rollouts around a control and scrolls its panel to it.
  static void bring_into_view(GLUI* g, GLUI_Control* c) {
    for (GLUI_Control* p = c->get_parent(); p; p = p->get_parent())
      if (auto* r = dynamic_cast<GLUI_Rollout*>(p)) r->open();
    g->layout();
    g->set_scroll(std::max(0, c->y_abs - g->window_h() / 2));
    pump(5);
  }

  void select_all_and_type(const std::string& text) {
    key(XK_a, true);
    key(XK_End);
    for (int i = 0; i < 48; ++i) key(XK_BackSpace);
    for (char c : text) {
      const KeySym sym = c == '.' ? XK_period : c == ',' ? XK_comma : c == '-' ? XK_minus : c == ' ' ? XK_space
                         : c == '*' ? XK_KP_Multiply : c == '/' ? XK_slash : c == '+' ? XK_KP_Add
                         : c == '[' ? XK_bracketleft : c == ']' ? XK_bracketright
                                                     : XStringToKeysym(std::string(1, c).c_str());
      key(sym);
    }
    key(XK_Return);
    pump(5);
  }

  // Number fields (and the "between" pair, numbers typed into text fields)
  // that a user can type into now.
  std::vector<GLUI_EditText*> typable_fields() {
    std::vector<GLUI_EditText*> out;
    for (GLUI* g : {controls.bottom_panel, controls.left_panel, controls.right_panel})
      each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool) {
        auto* f = dynamic_cast<GLUI_EditText*>(c);
        if (f && f->is_live() && (is_number_field(f) || f == controls.t112_4 || f == controls.t112_5)) out.push_back(f);
      });
    return out;
  }

  void type_into_field() {
    // Fields that the panels enable only in some states: open their way.
    if (pick(4) == 0) {
      rectangle_on(true);
    }
    const std::vector<GLUI_EditText*> fields = typable_fields();
    if (fields.empty()) return could_not("no field to type into");
    GLUI_EditText* f = one_of(fields);
    static const std::vector<std::string> good = {"12.5", "-3.25", "0.000123", "312345678.9", "480233.57", "7",
                                                  "0", "1e3", "250", "-0.5", "5420885.73", "42"};
    static const std::vector<std::string> bad = {"12,5", "abc", "12,5,3", "1.2.3", "-", "", "1e999", "--5",
                                                 "12a", "0x10", "12 5"};
    std::string text;
    if (pick(2)) {
      text = one_of(good);
    } else {
      text = one_of(bad);
    }
    GLUI* g = f->get_glui();
    note("type '" + text + "' into " + field_label(f));
    bring_into_view(g, f);
    const bool number = is_number_field(f);
    const double before = number ? live_value(f) : 0;
    const std::string text_before = f->get_text();
    const std::set<std::string> texts_before = window_texts();
    click(g, f, -12, 8);
    // A click that missed the box (a field under the panel's edge) types
    // nowhere: nothing to judge.
    if (!f->is_editing()) return could_not("the field took no click");
    select_all_and_type(text);
    if (!number) return;   // the pair: checked by the commands
    double typed;
    const double now = live_value(f);
    const bool whole = whole_number(text, &typed) && std::fabs(typed) < 1e300;
    const std::set<std::string> texts_after = window_texts();
    // A new text in the window, or one that names the input (the same
    // message as after the last time).
    // The field's colour says it too: red for refused input, amber for a
    // value clamped to a limit.
    bool said = f->input_state() != GLUI_EditText::INPUT_TAKEN;
    for (const std::string& t : texts_after)
      said |= t != f->displayed_text() &&
              (!texts_before.count(t) || (text.size() > 1 && t.find(text) != std::string::npos));
    if (whole) {
      const bool taken = f->get_data_type() == GLUI_EDITTEXT_FLOAT ? float(now) == float(typed)
                         : f->get_data_type() == GLUI_EDITTEXT_INT ? now == typed
                                                                   : now == typed;
      if (!taken && !said)
        fail("typed number changed without a word", "typed '" + text + "' into " + field_label(f) + ": it shows '" +
                                                        f->displayed_text() + "' and sends " + numtext::whole_number_text(now));
    } else {
      if (now != before)
        fail("input that is no number taken",
             "typed '" + text + "' into " + field_label(f) + ": it shows '" + f->displayed_text() + "' and sends " +
                 numtext::whole_number_text(now) + " (was " + numtext::whole_number_text(before) + ")");
      else if (!said && text != text_before)
        fail("input refused without a word", "typed '" + text + "' into " + field_label(f) + ": it shows '" +
                                                 f->displayed_text() + "', no word in the window");
    }
  }

  // A check box, radio button or list-box entry in a visible, live part.
  void click_choice() {
    std::vector<std::pair<GLUI*, GLUI_Control*>> choices;
    for (GLUI* g : {controls.left_panel, controls.right_panel})
      each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool visible) {
        if (!visible || !c->is_live()) return;
        if (dynamic_cast<GLUI_Checkbox*>(c) || dynamic_cast<GLUI_Listbox*>(c) ||
            (c->get_parent() && dynamic_cast<GLUI_RadioGroup*>(c->get_parent())) || c == controls.option_add_1 ||
            c == controls.option_add_2 || c == controls.t104_4)
          choices.push_back({g, c});
      });
    if (choices.empty()) {
      // Open a tool's rollout so that there is something to choose.
      GLUI_Rollout* r = controls.tool_rollout[pick(kToolCount)];
      r->open();
      controls.right_panel->layout();
      return note(std::string("open ") + r->get_name());
    }
    auto [g, c] = one_of(choices);
    bring_into_view(g, c);
    if (auto* box = dynamic_cast<GLUI_Listbox*>(c)) {
      if (box->items().empty()) return could_not("a list box was empty");
      click(g, box, -8, 10);
      if (!box->is_open()) return could_not("a list box did not open");
      const int rows = std::min<int>(int(box->items().size()), std::max(1, (g->window_h() - 2) / 15));
      const int row = int(pick(size_t(rows)));
      int sx, sy;
      control_pos(g, box, -30, 0, &sx, &sy);
      sy += box->popup_top() - box->y_abs + 1 + row * 15 + 7;
      note("choose row " + std::to_string(row) + " of " + field_label(c));
      click_at(sx, sy);
      if (box->is_open()) key(XK_Escape);
      return;
    }
    note("click " + field_label(c));
    click(g, c, 6, 8);
  }

  void toggle_rollout() {
    std::vector<std::pair<GLUI*, GLUI_Rollout*>> rollouts;
    for (GLUI* g : {controls.left_panel, controls.right_panel})
      each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool visible) {
        if (auto* r = dynamic_cast<GLUI_Rollout*>(c); r && visible) rollouts.push_back({g, r});
      });
    auto [g, r] = one_of(rollouts);
    bring_into_view(g, r);
    g->set_scroll(std::max(0, r->y_abs - 40));
    pump(3);
    note(std::string(r->is_open() ? "close " : "open ") + r->get_name());
    click(g, r, 30, 6);
  }

  void pick_file_in_list() {
    GLUI_List* list = controls.file_list;
    if (list->items().empty()) return could_not("file list empty");
    const int lines = std::min<int>(int(list->items().size()) - list->get_start_line(), list->visible_lines());
    if (lines <= 0) return could_not("file list scrolled past its end");
    const int line = int(pick(size_t(lines)));
    note("pick line " + std::to_string(line) + " of the file list");
    bring_into_view(controls.left_panel, list);
    click(controls.left_panel, list, 20, 1 + line * 15 + 7);
  }

  void browse() {
    FileBrowser* b = controls.browser;
    // Kept inside its own folders: back by the folder field once it went above.
    if (fs::current_path() != fs::canonical(typed_folder))
      fail("browsing changed the launcher's own folder", "it is " + fs::current_path().string());
    const std::string here = b->current_dir, home = fs::canonical(typed_folder).string();
    if (here.compare(0, home.size(), home) != 0) {
      note("back to the start folder by the folder field (from " + here + ")");
      bring_into_view(controls.left_panel, controls.directory);
      click(controls.left_panel, controls.directory, -12, 8);
      return select_all_and_type(typed_folder);
    }
    bring_into_view(controls.left_panel, b->list);
    const int lines = std::min<int>(int(b->list->items().size()) - b->list->get_start_line(), b->list->visible_lines());
    if (lines <= 0) return could_not("browser list empty");
    const int line = int(pick(size_t(lines)));
    const bool twice = pick(3) == 0;
    const std::string name = b->list->items()[size_t(b->list->get_start_line() + line)].text;
    note(std::string(twice ? "double-click '" : "click '") + name + "' in the browser (in " +
         fs::path(b->current_dir).filename().string() + ")");
    const int files_before = summary_count;
    int sx, sy;
    control_pos(controls.left_panel, b->list, 20, 1 + line * 15 + 7, &sx, &sy);
    move_to(sx, sy);
    button(1, true);
    button(1, false);
    if (twice) {
      button(1, true);
      button(1, false);
    }
    pump(10);
    if (twice && name.size() > 1 && name[0] == '/' && summary_count != files_before)
      fail("a double click on a folder loads a file",
           "double-clicked '" + name + "': " + std::to_string(summary_count - files_before) + " file(s) added");
  }

  void add_by_pattern() {
    static const std::vector<std::string> patterns = {"*.las", "s*.las", "nosuch*.las", "sub/*.las", "[.las",
                                                      "short.las", "-dash.las", "blank.las ", "damaged.las"};
    const std::string p = one_of(patterns);
    note("add the pattern '" + p + "'");
    bring_into_view(controls.left_panel, controls.pattern);
    click(controls.left_panel, controls.pattern, -12, 8);
    select_all_and_type(p);
  }

  void rectangle_on(bool on) {
    if (rectangle_mode == on) return;
    bring_into_view(controls.bottom_panel, controls.rect_switch);
    note(std::string("rectangle ") + (on ? "on" : "off"));
    click(controls.bottom_panel, controls.rect_switch);
  }

  // Window position of the map's middle, and its size.
  void map_area(int* x, int* y, int* w, int* h) {
    glutSetWindow(main_window);
    const int W = glutGet(GLUT_WINDOW_WIDTH), H = glutGet(GLUT_WINDOW_HEIGHT);
    const int l = geometry(controls.left_panel->get_glut_window_id(), GLUT_WINDOW_WIDTH);
    const int r = geometry(controls.right_panel->get_glut_window_id(), GLUT_WINDOW_WIDTH);
    const int b = geometry(controls.bottom_panel->get_glut_window_id(), GLUT_WINDOW_HEIGHT);
    *w = std::max(10, W - l - r);
    *h = std::max(10, H - b);
    *x = glutGet(GLUT_WINDOW_X) + l + *w / 2;
    *y = glutGet(GLUT_WINDOW_Y) + *h / 2;
  }

  void pick_rectangle() {
    if (pick(5) == 0) return rectangle_on(!rectangle_mode);
    if (pick(6) == 0 && controls.tile_switch->is_live()) {
      note("square tile switch");
      return click(controls.bottom_panel, controls.tile_switch);
    }
    rectangle_on(true);
    if (!controls.rect_pick->is_live()) return could_not("pick is off");
    note("pick a rectangle on the map");
    click(controls.bottom_panel, controls.rect_pick);
    int x, y, w, h;
    map_area(&x, &y, &w, &h);
    const int x0 = x - int(pick(size_t(w / 2))), y0 = y - int(pick(size_t(h / 2)));
    const int x1 = x + int(pick(size_t(w / 2))), y1 = y + int(pick(size_t(h / 2)));
    move_to(x0, y0);
    button(1, true);
    move_to((x0 + x1) / 2, (y0 + y1) / 2);
    move_to(x1, y1);
    button(1, false);
    pump(10);
    if (picked_file >= 0 && picked_file < summary_count && mouse_mode == 0) {
      const SummaryHeader& head = summaries[size_t(picked_file)].header;
      const double values[4] = {rect_min_x, rect_min_y, rect_max_x, rect_max_y};
      const double scales[4] = {head.x_scale_factor, head.y_scale_factor, head.x_scale_factor, head.y_scale_factor};
      const double offsets[4] = {head.x_offset, head.y_offset, head.x_offset, head.y_offset};
      // Only what was picked: a tile's far corner is its picked corner plus
      // the typed size.
      for (int i = 0; i < (tile_mode ? 2 : 4); ++i) {
        const double units = (values[i] - offsets[i]) / scales[i];
        if (scales[i] > 0 && std::fabs(units - std::round(units)) > 1e-3) {
          fail("picked value not rounded to the file's precision",
               "picked " + numtext::whole_number_text(values[i]) + " with the file's scale " + numtext::whole_number_text(scales[i]));
          break;
        }
      }
    }
  }

  GLUI_EditText* field_of(const void* variable) {
    GLUI_EditText* found = nullptr;
    for (GLUI* g : {controls.bottom_panel, controls.left_panel, controls.right_panel})
      each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool) {
        if (auto* f = dynamic_cast<GLUI_EditText*>(c); f && f->get_ptr_val() == variable) found = f;
      });
    return found;
  }

  void name_overlay() {
    static const std::vector<std::string> names = {"area.txt", "missing.shp", "notes.doc", "area.txt",
                                                   "empty.txt", "clip.shp", "pipe.txt", "pipe.shp"};
    std::string name = one_of(names);
    if (name.starts_with("pipe") && std::getenv("LAUNCHER_WALK_NO_FIFO")) name = "area.txt";
    GLUI_EditText* f = field_of(&overlay_file_text);
    if (!f) return note("no overlay field");
    // By its whole path, or by its name in the folder the browser shows.
    const bool whole = pick(2) == 0;
    note("name the overlay '" + name + "'" + (whole ? "" : " in " + controls.browser->current_dir));
    bring_into_view(controls.right_panel, f);
    click(controls.right_panel, f, -12, 8);
    if (!f->is_editing()) return could_not("the field took no click");
    select_all_and_type(whole ? typed_folder + "/" + name : name);
    const std::string meant = whole ? typed_folder + "/" + name : controls.browser->current_dir + "/" + name;
    if (overlay_file.path != meant)
      fail("an overlay read from another file than named", "named '" + overlay_file_text + "', read '" +
                                                             overlay_file.path + "', meant '" + meant + "'");
  }

  // The words a tool's panels show: every field's text, list lines and their
  // words, chosen list-box entries; of the left panel, the run settings and
  // the tool's own rollout. (The bottom panel's corners are checked where
  // the rectangle's option takes them.)
  std::set<std::string> shown_words(int id) {
    std::set<std::string> out;
    auto add = [&](GLUI_Control* c, bool) {
      if (auto* f = dynamic_cast<GLUI_EditText*>(c)) {
        out.insert(f->get_text());
      } else if (auto* l = dynamic_cast<GLUI_List*>(c)) {
        for (const auto& item : l->items()) {
          out.insert(item.text);
          for (size_t b = 0, e; b < item.text.size(); b = e + 1) {
            e = std::min(item.text.find(' ', b), item.text.size());
            out.insert(item.text.substr(b, e - b));
          }
        }
      } else if (auto* b = dynamic_cast<GLUI_Listbox*>(c)) {
        if (const auto* item = b->current_item()) out.insert(item->text);
      }
    };
    each_control(controls.left_panel->get_main_panel(), true, add);
    for (GLUI_Control* c : controls.right_panel->get_main_panel()->children()) {
      auto* r = dynamic_cast<GLUI_Rollout*>(c);
      if (r && r != controls.tool_rollout[id - kFirstTool]) continue;
      add(c, true);
      each_control(c, true, add);
    }
    return out;
  }

  // The texts of the other tools' fields that the tool's own panels do not show.
  std::set<std::string> foreign_texts(int id, const std::set<std::string>& own) {
    std::set<std::string> out;
    for (int other = 0; other < kToolCount; ++other) {
      if (other == id - kFirstTool) continue;
      each_control(controls.tool_rollout[other], true, [&](GLUI_Control* c, bool) {
        auto* f = dynamic_cast<GLUI_EditText*>(c);
        if (f && !is_number_field(f) && std::strlen(f->get_text()) > 1 && !own.count(f->get_text()))
          out.insert(f->get_text());
      });
    }
    return out;
  }

  // What the command of tool `id` carries against what its panels show.
  void check_command(int id, const ToolCommand& c) {
    const std::set<std::string> own = shown_words(id);
    std::vector<double> numbers;
    for (const std::string& w : own) {
      double v;
      if (whole_number(w, &v)) numbers.push_back(v);
    }
    const std::set<std::string> foreign = foreign_texts(id, own);
    const std::string name = launcher_tables::tool_name(id);
    namespace C = launcher_tables::command;
    for (size_t i = 1; i < c.argv.size(); ++i) {
      const std::string& a = c.argv[i];
      // The rectangle's values are the corner fields' texts, in order.
      if (a == C::rectangle || a == C::tile) {
        std::vector<GLUI_EditText*> fields = {controls.rect_min_x, controls.rect_min_y};
        fields.push_back(a == C::tile ? controls.tile_size : controls.rect_max_x);
        if (a == C::rectangle) fields.push_back(controls.rect_max_y);
        for (size_t k = 0; k < fields.size(); ++k)
          if (i + 1 + k >= c.argv.size() || c.argv[i + 1 + k] != fields[k]->get_text())
            fail("a corner sent other than shown", name + ": " + field_label(fields[k]) + " shows '" +
                                                       fields[k]->get_text() + "': " + c.text);
        i += fields.size();
        continue;
      }
      // A file the tool reads or writes: by its whole path.
      // (An option list's item may carry the same text: only where the tool
      // takes its file.)
      const bool file_option = a == C::input_option || a == C::list_option || a == C::output_directory ||
                               (id == 110 && a == launcher_tables::tool_options::t110_polygons) ||
                               (id == 117 && a == C::path);
      if (file_option && i + 1 < c.argv.size() && !c.argv[i + 1].empty() && c.argv[i + 1][0] != '/') {
        fail("a file named to a tool by a relative name", name + " gets '" + a + " " + c.argv[i + 1] + "': " + c.text);
        ++i;
        continue;
      }
      double v;
      if (whole_number(a, &v) && !own.count(a) &&
          std::none_of(numbers.begin(), numbers.end(), [&](double n) { return n == v || float(n) == float(v); }))
        fail("a value sent that no field shows", name + " gets '" + a + "' after '" + c.argv[i - 1] +
                                                     "', which its panels do not show: " + c.text);
      else if (foreign.count(a) && !own.count(a))
        fail("another tool's option sent", name + " gets '" + c.argv[i - 1] + " " + a +
                                               "', a field of another tool's panel: " + c.text);
    }
  }

  void check_commands() {
    if (confirm_dialog) return;
    testing::internal::CaptureStderr();   // what building says is no user's business here
    std::vector<std::pair<int, ToolCommand>> built;
    for (int id = kFirstTool; id < kFirstTool + kToolCount; ++id) {
      ToolCommand c;
      if (build_tool_command(id, c)) built.push_back({id, c});
      if (c.list_mode) ::unlink(list_file_path().c_str());
    }
    testing::internal::GetCapturedStderr();
    for (const auto& [id, c] : built) check_command(id, c);
  }

  // Every number field shows, whole, the value its variable holds.
  void check_fields() {
    for (GLUI* g : panels())
      each_control(g->get_main_panel(), true, [&](GLUI_Control* c, bool visible) {
        auto* f = dynamic_cast<GLUI_EditText*>(c);
        if (!f || !visible || !is_number_field(f) || f->is_editing()) return;
        const double v = live_value(f);
        const std::string shown = f->displayed_text();
        if (shows(f, shown, v)) return;
        // Shortened with a mark where the whole does not fit: the shown
        // digits are the value rounded to the last of them.
        std::string digits = shown;
        while (!digits.empty() && !std::isdigit(static_cast<unsigned char>(digits.back()))) digits.pop_back();
        if (!digits.empty() && digits.size() < shown.size() && shows(f, f->get_text(), v) &&
            rounds_to(digits, v))
          return;
        fail(shown.empty() ? "a field blank while its value is sent" : "a field shows another value than it sends",
             field_label(f) + " shows '" + shown + "' but holds " + numtext::whole_number_text(v));
      });
  }

  // The message list holds the step's messages: as many of the last ones as
  // it has lines, each whole.
  void check_messages_listed(const std::string& said) {
    const std::vector<std::string> messages = said_messages(said);
    const size_t from = messages.size() > size_t(kMessageLines) ? messages.size() - size_t(kMessageLines) : 0;
    for (size_t i = from; i < messages.size(); ++i)
      if (!listed_in_window(messages[i]))
        fail("a message said only on standard error", "'" + messages[i] + "' is not in the window's list");
  }

  // The rectangle's pairs are ordered, whatever was typed or picked, once a
  // command was built from them (typing a corner leaves the other as it is:
  // the one typed next may order them).
  void check_rectangle() {
    if (!rectangle_mode || confirm_dialog || summary_count == 0) return;
    if (!(rect_min_x <= rect_max_x) || !(rect_min_y <= rect_max_y))
      fail("a rectangle's pair inverted", "x " + numtext::whole_number_text(rect_min_x) + " to " +
                                              numtext::whole_number_text(rect_max_x) + ", y " +
                                              numtext::whole_number_text(rect_min_y) + " to " +
                                              numtext::whole_number_text(rect_max_y));
  }

  // The map's extent is that of the files it can draw: their headers read
  // here, apart from the launcher (min and max x and y of a LAS header at
  // bytes 179 to 211), bounds that are numbers within a survey's reach; a
  // damaged header leaves it as it was.
  void check_map_extent() {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int i = 0; i < summary_count; ++i) {
      std::ifstream in(reader_factory.name_at(uint32_t(i)), std::ios::binary);
      char header[227];
      if (!in.read(header, sizeof header)) continue;
      double b[6];   // max x, min x, max y, min y, max z, min z
      std::memcpy(b, header + 179, sizeof b);
      if (!std::all_of(b, b + 4, [](double v) { return std::fabs(v) <= 1e12; })) continue;
      x0 = any ? std::min(x0, b[1]) : b[1], x1 = any ? std::max(x1, b[0]) : b[0];
      y0 = any ? std::min(y0, b[3]) : b[3], y1 = any ? std::max(y1, b[2]) : b[2];
      any = true;
    }
    if (any && (bounds_min_x != x0 || bounds_max_x != x1 || bounds_min_y != y0 || bounds_max_y != y1))
      fail("the map's extent is not that of the drawable files",
           "x " + numtext::whole_number_text(bounds_min_x) + " to " + numtext::whole_number_text(bounds_max_x) +
               ", y " + numtext::whole_number_text(bounds_min_y) + " to " + numtext::whole_number_text(bounds_max_y) +
               "; the files' headers give x " + numtext::whole_number_text(x0) + " to " +
               numtext::whole_number_text(x1) + ", y " + numtext::whole_number_text(y0) + " to " +
               numtext::whole_number_text(y1));
  }

  // Esc or q over the map while a command waits: the first press asks and
  // ends nothing. (Without a dialog the key would end the walk: another key.)
  void keys_over_the_map() {
    int x, y, w, h;
    map_area(&x, &y, &w, &h);
    if (!confirm_dialog && pick(2) == 0) {
      const int id = kFirstTool + int(pick(kToolCount));
      note(std::string("press run of ") + launcher_tables::tool_name(id));
      bring_into_view(controls.right_panel, controls.tool_run[id - kFirstTool]);
      click(controls.right_panel, controls.tool_run[id - kFirstTool]);
      pump(5);
    }
    // Near the map's foot: the dialog covers its top.
    move_to(x, y + h / 2 - 8);
    if (!confirm_dialog) {
      note("press x over the map");
      key(XK_x);
      return;
    }
    const KeySym k = pick(2) ? XK_q : XK_Escape;
    note(std::string("press ") + (k == XK_q ? "q" : "Esc") + " over the map with a command waiting");
    const int before = shown_message_count();
    key(k);
    pump(5);
    if (shown_message_count() == before || shown_message() != launcher_tables::command::quit_with_dialog)
      fail("a quit key with a command waiting said nothing", "the newest message: '" + shown_message() + "'");
    GLUI_Button* cancel = nullptr;
    each_control(confirm_dialog->get_main_panel(), true, [&](GLUI_Control* c, bool) {
      if (auto* b = dynamic_cast<GLUI_Button*>(c); b && b->get_id() == 2) cancel = b;
    });
    if (cancel) click(confirm_dialog, cancel);
    pump(5);
  }

  void run_tool() {
    const int id = kFirstTool + int(pick(kToolCount));
    const std::string name = launcher_tables::tool_name(id);
    GLUI_Button* run = controls.tool_run[id - kFirstTool];
    if (pick(4) == 0) {   // sometimes with every file
      input_mode = int(pick(2));
      controls.right_panel->sync_live();
      control_changed(94);
    }
    if (rectangle_mode && pick(2) == 0) rectangle_around_picked_file();
    ToolCommand expected;
    testing::internal::GetCapturedStderr();   // the step's capture: restarted below
    testing::internal::CaptureStderr();
    const bool builds = build_tool_command(id, expected);
    const std::string why_not = trimmed(testing::internal::GetCapturedStderr());
    testing::internal::CaptureStderr();
    const std::string built_list = list_file_path();
    testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    note("run " + name + (input_mode == 1 ? " on all files" : " on the picked file"));
    const std::set<std::string> before = window_texts();
    bring_into_view(controls.right_panel, run);
    click(controls.right_panel, run);
    pump(10);
    if (!confirm_dialog) {
      if (builds) fail("a run button opened no dialog", name + ": " + expected.text);
      // Why, without the names and values in the message.
      std::string kind;
      bool quoted = false;
      for (char ch : why_not) {
        if (ch == '\'') {
          quoted = !quoted;
          if (quoted) kind += "'...'";
        } else if (!quoted && !std::isdigit(static_cast<unsigned char>(ch))) {
          kind += ch;
        }
      }
      kind = kind.substr(0, std::min(kind.find('\n'), kind.find(" (")));
      return could_not("a run opened no dialog (" + (why_not.empty() ? std::string("nothing said") : kind) + ")");
    }
    // Every command built gets a list file of its own: the dialog's is the
    // one the command from the panels is to name.
    if (expected.list_mode && !built_list.empty()) {
      for (std::string& a : expected.argv)
        if (a == built_list) a = list_file_path();
      if (const size_t at = expected.text.find(built_list); at != std::string::npos)
        expected.text.replace(at, built_list.size(), list_file_path());
    }
    GLUI_EditText* field = nullptr;
    each_control(confirm_dialog->get_main_panel(), true, [&](GLUI_Control* c, bool) {
      if (auto* f = dynamic_cast<GLUI_EditText*>(c)) field = f;
    });
    if (field && field->get_text() != expected.text)
      fail("the dialog shows another command", name + ": dialog '" + field->get_text() + "', panels '" +
                                                   expected.text + "'");
    GLUI_Button* go = nullptr;
    GLUI_Button* cancel = nullptr;
    each_control(confirm_dialog->get_main_panel(), true, [&](GLUI_Control* c, bool) {
      if (auto* b = dynamic_cast<GLUI_Button*>(c)) (b->get_id() == 1 ? go : cancel) = b;
    });
    if (!go || !cancel) return fail("the dialog lacks its buttons", name);
    if (pick(5) == 0) {
      // A second run while the first waits: refused, the first one stays.
      const int other = kFirstTool + int(pick(kToolCount));
      GLUI* first = confirm_dialog;
      // (By its button's callback: the dialog may cover the button.)
      note(std::string("press run of ") + launcher_tables::tool_name(other) + " while it waits");
      ::run_tool(other);
      pump(5);
      if (confirm_dialog != first || !listed_in_window(trimmed(launcher_tables::command::dialog_open)))
        fail("a second run while one waits", "the dialog changed or no word in the window");
      if (!confirm_dialog) return;
    }
    if (pick(4) == 0) {
      note("cancel");
      click(confirm_dialog, cancel);
      pump(10);
      return;
    }
    // Sometimes the command is edited: emptied (nothing runs) or extended.
    std::vector<std::string> sent(expected.argv.begin() + 1, expected.argv.end());
    const int edit = field ? int(pick(6)) : 5;
    if (edit == 0) {
      note("empty the command and run it");
      field->set_text("");
      const std::string log = tools_folder + "/record.log";
      ::unlink(log.c_str());
      click(confirm_dialog, go);
      pump(10);
      if (fs::exists(log)) fail("an emptied command ran", name + " ran: " + testkit::readFile(log));
      if (!confirm_dialog || !listed_in_window(launcher_tables::command::empty_command))
        fail("an emptied command not refused in the window", name);
      if (confirm_dialog) click(confirm_dialog, cancel);
      pump(10);
      return;
    }
    if (edit == 1) {
      note("add -edited to the command");
      field->set_text(expected.text + " -edited");
      sent.push_back("-edited");
    }
    const int status = pick(3) == 0 ? 1 + int(pick(3)) : 0;
    ::setenv("RECORDING_TOOL_EXIT", std::to_string(status).c_str(), 1);
    const std::string log = tools_folder + "/record.log";
    ::unlink(log.c_str());
    ::unlink(read_log().c_str());
    // The files the tool is to read, by their whole paths.
    std::vector<std::string> meant;
    for (int i = 0; i < summary_count; ++i)
      if (expected.list_mode ? summaries[size_t(i)].listed != 0 : i == picked_file)
        meant.push_back(whole_path(reader_factory.name_at(uint32_t(i))));
    std::sort(meant.begin(), meant.end());
    note("run it (the tool ends with " + std::to_string(status) + ")");
    click(confirm_dialog, go);
    pump(10);
    const std::string recorded = testkit::readFile(log);
    std::vector<std::string> args;
    for (size_t b = recorded.find('\0'), e; b != std::string::npos && b + 1 < recorded.size(); b = e) {
      e = recorded.find('\0', b + 1);
      if (e == std::string::npos) break;
      args.push_back(recorded.substr(b + 1, e - b - 1));
    }
    if (tool_runs(id) && args != sent)
      fail("a tool got another command than its dialog showed",
           name + ": shown '" + expected.text + "', the tool got " + std::to_string(args.size()) + " arguments");
    if (!tool_runs(id)) return;
    check_what_the_tool_read(name, args, expected.list_mode);
    std::vector<std::string> read = files_read();
    for (std::string& f : read) f = whole_path(f);
    std::sort(read.begin(), read.end());
    if (read != meant) {
      auto join = [](const std::vector<std::string>& v) {
        std::string out;
        for (const std::string& f : v) out += (out.empty() ? "'" : ", '") + f + "'";
        return out.empty() ? std::string("none") : out;
      };
      fail("a tool read other files than the window meant",
           name + (expected.list_mode ? " on all files" : " on the picked file") + " read " + join(read) +
               "; the window meant " + join(meant) + ": " + expected.text);
    }
    const std::set<std::string> after = window_texts();
    bool ended = false;
    // A new text with the status, or one that names the tool with it (the
    // same message as after the last run of this tool).
    for (const std::string& t : after)
      ended |= (!before.count(t) || t.find(name) != std::string::npos) &&
               t.find(std::to_string(status)) != std::string::npos;
    if (!ended)
      fail("a run's end not shown", name + " ended with " + std::to_string(status) + ", the window says nothing new");
  }

  static bool tool_runs(int id) { return id != kMissingTool; }

  static std::string read_log() { return tools_folder + "/read.log"; }
  static std::string whole_path(const std::string& name) {
    return fs::path(name[0] == '/' ? name : start_directory + "/" + name).lexically_normal().string();
  }
  // The names the stand-in opened in its last run, one a line, with \\, \n
  // and \r for a backslash, a line feed and a carriage return.
  static std::vector<std::string> files_read() {
    std::vector<std::string> out;
    std::string name;
    const std::string all = fs::exists(read_log()) ? testkit::readFile(read_log()) : std::string();
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == '\n') {
        out.push_back(name), name.clear();
      } else if (all[i] == '\\' && i + 1 < all.size()) {
        const char e = all[++i];
        name += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
      } else {
        name += all[i];
      }
    }
    return out;
  }

  // Types the picked file's extent (or, for a tile, its lower left corner)
  // into the rectangle's fields, so that runs in rectangle mode reach their
  // dialog more often than a random rectangle lets them.
  void rectangle_around_picked_file() {
    if (picked_file < 0 || picked_file >= summary_count) return;
    const SummaryHeader& h = summaries[size_t(picked_file)].header;
    if (!drawable_bounds(h)) return;
    note("type the picked file's extent into the rectangle");
    const double scale[2] = {h.x_scale_factor, h.y_scale_factor}, offset[2] = {h.x_offset, h.y_offset};
    const std::pair<GLUI_EditText*, double> corners[] = {{controls.rect_min_x, h.min_x},
                                                         {controls.rect_min_y, h.min_y},
                                                         {controls.rect_max_x, h.max_x},
                                                         {controls.rect_max_y, h.max_y}};
    for (int i = 0; i < 4; ++i) {
      const auto& [field, value] = corners[i];
      if (!field->is_live()) continue;
      bring_into_view(controls.bottom_panel, field);
      click(controls.bottom_panel, field, -12, 8);
      if (!field->is_editing()) return could_not("the field took no click");
      select_all_and_type(numtext::whole_number_text(to_file_precision(value, scale[i % 2], offset[i % 2])));
    }
  }

  // The files the stand-in was given are the ones the window shows: the
  // picked file, the overlay drawn, each by its whole path.
  void check_what_the_tool_read(const std::string& name, const std::vector<std::string>& args, bool list_mode) {
    auto after = [&](const std::string& option) {
      const auto it = std::find(args.begin(), args.end(), option);
      return it != args.end() && it + 1 != args.end() ? *(it + 1) : std::string("(none)");
    };
    const std::string input = after(launcher_tables::command::input_option);
    // (With all files, names a list file cannot hold follow the input option.)
    if (!list_mode && input != "(none)" && picked_file >= 0 && picked_file < summary_count) {
      const std::string picked = reader_factory.name_at(uint32_t(picked_file));
      if (input != picked)
        fail("a tool read another file than the picked one", name + " read '" + input + "', picked '" + picked + "'");
    }
    const std::string polygons = after(launcher_tables::tool_options::t110_polygons);
    if (polygons != "(none)" && overlay_file.text == overlay_file_text && polygons != overlay_file.path)
      fail("a tool read another overlay than the one drawn", name + " read '" + polygons + "', drawn '" +
                                                                  overlay_file.path + "'");
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  void resize() {
    const int w = 700 + int(pick(800)), h = 560 + int(pick(420));
    note("resize the window to " + std::to_string(w) + "x" + std::to_string(h));
    glutSetWindow(main_window);
    glutReshapeWindow(w, h);
    pump(40);
  }

  void click_map() {
    int x, y, w, h;
    map_area(&x, &y, &w, &h);
    const int dx = int(pick(size_t(w))) - w / 2, dy = int(pick(size_t(h))) - h / 2;
    note("click the map at " + std::to_string(dx) + "," + std::to_string(dy) + " from its middle");
    click_at(x + dx, y + dy);
  }

  void scroll_panel() {
    GLUI* g = pick(2) ? controls.right_panel : controls.left_panel;
    const int to = int(pick(size_t(std::max(1, g->content_h() - g->window_h() + 1))));
    note(std::string("scroll the ") + (g == controls.right_panel ? "tool" : "left") + " panel to " +
         std::to_string(to));
    g->set_scroll(to);
    pump(5);
  }

  std::mt19937_64 rng_;
  bool keep_going_;
  bool failed_now_ = false;
  int failures_ = 0;
  std::set<std::string> kinds_;
  std::map<std::string, int> undone_;

 public:
  static constexpr int kMissingTool = 115;   // not in the tools' folder
  // The start folder by a name the walk can type (no capitals).
  static std::string typed_folder, tools_folder;
};
std::string Walker::typed_folder, Walker::tools_folder;

void write_square_las(const fs::path& file, int x0, double scale = 0.01) {
  lastest::LasBuilder b(2, 1);
  b.scale[0] = b.scale[1] = scale;
  b.offset[0] = 480000, b.offset[1] = 5420000;
  for (int i = 0; i < 4; ++i) {
    lastest::BuilderPoint p;
    p.x = int32_t((x0 + 100 * (i % 2)) / scale);
    p.y = int32_t(100 * (i / 2) / scale);
    b.add_point(p);
  }
  testkit::writeFile(file, b.build());
}

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

TEST(LauncherWalk, RandomStepsKeepPanelsCommandsAndMessagesTrue) {
  shot_folder = fs::canonical("/proc/self/exe").parent_path();
  // The start folder: point files side by side, one cut short, a folder
  // with more, overlays good and bad, and a FIFO.
  static testkit::TempDir dir;
  write_square_las(dir / "west.las", 0);
  write_square_las(dir / "east.las", 200, 0.001);
  write_square_las(dir / "south.las", 400);
  std::string cut = testkit::readFile(dir / "south.las");
  testkit::writeFile(dir / "short.las", cut.substr(0, cut.size() - 20));
  fs::create_directories(dir / "sub" / "deeper");
  write_square_las(dir / "sub" / "north.las", 600);
  write_square_las(dir / "sub" / "deeper" / "far.las", 800);
  write_square_las(dir / "-dash.las", 1000);
  write_square_las(dir / "blank.las ", 1200);
  // Twins whose names differ only by a trailing blank, and a name that ends
  // in a carriage return: names a list file line cannot hold.
  write_square_las(dir / "trail.las ", 1400);
  write_square_las(dir / "trail.las", 1600);
  write_square_las(dir / "cr.las\r", 1800);
  {
    lastest::LasBuilder damaged(2, 1);
    damaged.add_point(lastest::BuilderPoint{});
    damaged.bounds = std::vector<double>{std::nan(""), std::nan(""), 0, 1e300, 1e300, 0};
    testkit::writeFile(dir / "damaged.las", damaged.build());
  }
  testkit::writeFile(dir / "area.txt", "480000 5420000\n480300 5420000\n480300 5420100\n");
  testkit::writeFile(dir / "sub" / "area.txt", "480600 5420000\n480700 5420100\n");
  testkit::writeFile(dir / "empty.txt", "");
  testkit::writeFile(dir / "notes.doc", "not an overlay");
  ::mkfifo((dir / "pipe.txt").c_str(), 0600);
  // A shapefile from a pipe whose writer sends the start of a header and
  // stays open until the reader goes.
  ::mkfifo((dir / "pipe.shp").c_str(), 0600);
  std::thread([fifo = (dir / "pipe.shp").string()] {
    ::signal(SIGPIPE, SIG_IGN);
    for (;;) {
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      std::string start(50, '\0');
      start[2] = '\x27', start[3] = '\x0a';    // the file code, 9994
      start[28] = '\xe8', start[29] = '\x03';  // version 1000
      start[32] = '\x03';                      // polylines
      if (::write(fd, start.data(), start.size()) < 0) {}
      pollfd p{fd, 0, 0};
      while (::poll(&p, 1, 1000) == 0) {}
      ::close(fd);
    }
  }).detach();
  Walker::typed_folder = "/tmp/launcher-walk-" + std::to_string(::getpid());
  fs::remove(Walker::typed_folder);
  fs::create_directory_symlink(dir.path(), Walker::typed_folder);

  // The tools: the recording stand-in under every name but one.
  static testkit::TempDir tools;
  for (int id = kFirstTool; id < kFirstTool + kToolCount; ++id)
    if (id != Walker::kMissingTool) fs::copy_file(RECORDING_TOOL, tools / launcher_tables::tool_name(id));
  Walker::tools_folder = tools.path().string();
  ::setenv("RECORDING_TOOL_LOG", (tools / "record.log").c_str(), 1);
  ::setenv("RECORDING_TOOL_READ_LOG", (tools / "read.log").c_str(), 1);

  fs::current_path(dir.path());
  static char arg0[] = "launcher", arg1[] = "west.las", arg2[] = "east.las", arg3[] = "nosuch.las",
              arg4[] = "trail.las ", arg5[] = "trail.las", arg6[] = "cr.las\r";
  static char* argv[] = {arg0, arg1, arg2, arg3, arg4, arg5, arg6, nullptr};
  start_launcher(7, argv);
  program_directory = tools.path().string();
  ASSERT_TRUE(open_display());
  XSetErrorHandler(x_error);
  pump(40);

  const uint64_t seed = env_number("LAUNCHER_WALK_SEED", 65);
  const uint64_t steps = env_number("LAUNCHER_WALK_STEPS", 150);
  const bool keep_going = env_number("LAUNCHER_WALK_KEEP_GOING", 0) != 0;
  Walker walker(seed, keep_going);
  Watchdog watchdog(int(env_number("LAUNCHER_WALK_DEADLINE", 60)));
  for (uint64_t i = 0; i < steps; ++i) {
    watchdog.step_started();
    if (!walker.step()) break;
    if ((i + 1) % 100 == 0) std::fprintf(stderr, "walk seed %llu: %llu steps\n", static_cast<unsigned long long>(seed),
                                         static_cast<unsigned long long>(i + 1));
  }
  capture_screen("launcher-walk-end.png");
  fs::remove(Walker::typed_folder);
  std::printf("walk seed %llu: %zu steps, %d failure(s)\n", static_cast<unsigned long long>(seed),
              record.steps.size(), walker.failures());
  for (const auto& [what, count] : walker.undone()) std::printf("  could not: %s: %d time(s)\n", what.c_str(), count);
}

}  // namespace

// The launcher on a screen (Xvfb): the program as a child for its window and
// its ways to end, and its start-up code in this process where a test must
// reach one control. Input goes through the X server; screenshots (PNG) are
// written beside this program.
#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <GL/freeglut.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <GL/glu.h>

#include <algorithm>
#include <map>
#include <array>
#include <cstring>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "CoordinateProjector.h"
#include "Draw.h"
#include "FifoRescue.h"
#include "FileBrowser.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "LasBuilder.h"
#include "LauncherCallbacks.h"
#include "LauncherMain.h"
#include "LauncherState.h"
#include "MapView.h"
#include "Png.h"
#include "NumberText.h"
#include "PosixProcess.h"
#include "ScreenDriver.h"
#include "ShownCommand.h"
#include "TestKit.h"
#include "ToolCommand.h"
#include "ToolRunner.h"
#include "OverlayReader.h"
#include "WindowMessages.h"

namespace {

// ----- The X server: this test's own, of the size its journeys capture,
// whatever display it was started on. An X error ends the run at once with
// its message instead of leaving the program waiting.

int x_error(Display* d, XErrorEvent* e) {
  // The program's windows come and go while the test looks for them: a
  // window gone between finding and asking is no fault of the test.
  const bool looking = e->request_code == X_GetWindowAttributes || e->request_code == X_GetGeometry ||
                       e->request_code == X_QueryTree || e->request_code == X_GetProperty ||
                       e->request_code == X_TranslateCoords;
  if (e->error_code == BadWindow && looking) return 0;
  char text[256] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::fprintf(stderr, "FAILED: X error in %s: %s (request %d.%d)\n", test ? test->name() : "the set-up", text,
               int(e->request_code), int(e->minor_code));
  std::fflush(stderr);
  std::_Exit(1);
}

class OwnXServer : public testing::Environment {
 public:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Ends with this test, however it ends.
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1000x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    ASSERT_GT(pid, 0);
    std::string number;
    for (char c; ::read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    XSetErrorHandler(x_error);
  }
};
testing::Environment* const own_x_server = testing::AddGlobalTestEnvironment(new OwnXServer);

// A LAS file of four points on the corners of a 100-unit square from x0.
void write_square_las(const std::filesystem::path& file, int x0, double x_offset = 0, double y_offset = 0) {
  lastest::LasBuilder b(2, 1);
  b.offset[0] = x_offset, b.offset[1] = y_offset;
  for (int i = 0; i < 4; ++i) {
    lastest::BuilderPoint p;
    p.x = (x0 + 100 * (i % 2)) * 100;
    p.y = 100 * 100 * (i / 2);
    b.add_point(p);
  }
  testkit::writeFile(file, b.build());
}

using namespace screen;
namespace fs = std::filesystem;
using launcher_tables::kFirstTool;
using launcher_tables::kToolCount;

fs::path shot(const char* name) { return fs::canonical("/proc/self/exe").parent_path() / name; }

// The window as the screen shows it.
void capture_screen(const char* name, int w, int h) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, w, h, AllPlanes, ZPixmap);
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
      o[0] = (p >> 16) & 0xff, o[1] = (p >> 8) & 0xff, o[2] = p & 0xff;
    }
  XDestroyImage(image);
  EXPECT_TRUE(write_png(shot(name), w, h, rgb));
}
void capture_map(const char* name) {
  pump(10);
  capture_screen(name, 1024, 768);
}

// ----- The program as a child.

struct Child {
  posixplat::ChildProcess process;
  Window window = 0;

  // With `errors`, the program's standard error goes into that file; a
  // `redirect` (for sh, such as "2>&-") is applied after it.
  explicit Child(const fs::path& dir, std::vector<std::string> args = {}, std::vector<std::string> env = {},
                 const fs::path& errors = {}, const std::string& redirect = {}) {
    posixplat::SpawnRequest request;
    request.env = std::move(env);
    request.program = LAUNCHER_PROGRAM;
    request.argv = {LAUNCHER_PROGRAM};
    if (!errors.empty() || !redirect.empty()) {
      request.program = "/bin/sh";
      request.argv = {"sh", "-c", "errors=$1; shift; exec \"$0\" \"$@\" 2>\"$errors\" " + redirect, LAUNCHER_PROGRAM};
      args.insert(args.begin(), errors.empty() ? "/dev/null" : errors.string());
    }
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.workDir = dir;
    posixplat::ChildPipes pipes;
    EXPECT_EQ(process.start(request, pipes), 0);
    // Its window, once it is mapped (a start on a busy machine can take long).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!window && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const Window w = find_window(DefaultRootWindow(dpy), launcher_tables::window_title);
      XWindowAttributes a;
      if (w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) window = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Waits for the end; the exit code, or -1 when it did not end in time.
  int ended() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (process.running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (process.running()) {
      process.terminate();
      return -1;
    }
    return process.exitCode();
  }
};

void press_in(Window w, int x, int y, KeySym sym) {
  int sx, sy;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &sx, &sy, &child);
  XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  XSync(dpy, False);
}

class LauncherProgram : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(open_display()); }
  testkit::TempDir dir;
};

TEST_F(LauncherProgram, OpensItsWindowAtTheTopLeftCornerAndEndsByItsKeys) {
  for (KeySym key : {XK_q, XK_Escape}) {
    Child child(dir.path());
    ASSERT_NE(child.window, 0u);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(dpy, child.window, &a));
    int x, y;
    Window unused;
    XTranslateCoordinates(dpy, child.window, DefaultRootWindow(dpy), 0, 0, &x, &y, &unused);
    EXPECT_EQ(a.width, 1024);
    EXPECT_EQ(a.height, 768);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    press_in(child.window, 500, 200, key);   // into the map view
    EXPECT_EQ(child.ended(), 0);
  }
}

TEST_F(LauncherProgram, ClosingTheWindowEndsWithCodeZero) {
  Child child(dir.path());
  ASSERT_NE(child.window, 0u);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = child.window;
  ev.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  XSendEvent(dpy, child.window, False, NoEventMask, &ev);
  XSync(dpy, False);
  EXPECT_EQ(child.ended(), 0);
}

// ----- The journey: the real program on point files, as a user meets it.

struct Rect {
  int x, y, w, h;
};
using Image = std::vector<std::array<uint8_t, 3>>;

Image grab(const Rect& r) {
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), r.x, r.y, unsigned(r.w), unsigned(r.h), AllPlanes, ZPixmap);
  Image out(size_t(r.w) * size_t(r.h));
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      out[size_t(y) * size_t(r.w) + size_t(x)] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
    }
  XDestroyImage(image);
  return out;
}

// The three panels (bottom, left, right) as the screen has them.
std::vector<Rect> panels(Window top) {
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  std::vector<Rect> out(3, Rect{0, 0, 0, 0});
  if (!XQueryTree(dpy, top, &root, &parent, &kids, &n)) return out;
  for (unsigned i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, kids[i], &a)) continue;
    int sx, sy;
    Window unused;
    XTranslateCoordinates(dpy, kids[i], root, 0, 0, &sx, &sy, &unused);
    const Rect r{sx, sy, a.width, a.height};
    if (a.y > 0) out[0] = r;
    else if (a.x == 0) out[1] = r;
    else out[2] = r;
  }
  if (kids) XFree(kids);
  return out;
}

// A panel drawn whole: mostly its background, with its controls' dark lines
// and texts, and no black block or stripe left from an undrawn window.
bool drawn_whole(const Rect& r, std::string* why) {
  if (r.w < 100 || r.h < 80) return *why = "too small", false;
  const Image img = grab(r);
  size_t background = 0, dark = 0;
  for (const auto& p : img) {
    if (p == std::array<uint8_t, 3>{200, 200, 200}) ++background;
    if (p[0] < 90 && p[1] < 90 && p[2] < 90) ++dark;
  }
  for (int y = 0; y < r.h; ++y) {
    int black = 0;
    for (int x = 0; x < r.w; ++x) black += img[size_t(y) * size_t(r.w) + size_t(x)] == std::array<uint8_t, 3>{0, 0, 0};
    if (black == r.w) return *why = "a black row at " + std::to_string(y), false;
  }
  if (background * 3 < img.size()) return *why = "background " + std::to_string(background), false;
  if (dark < 200) return *why = "few dark pixels " + std::to_string(dark), false;
  return true;
}

bool all_drawn(Window top, std::string* why) {
  const std::vector<Rect> p = panels(top);
  for (int i = 0; i < 3; ++i)
    if (!drawn_whole(p[size_t(i)], why)) return *why = "panel " + std::to_string(i) + ": " + *why, false;
  return true;
}

bool wait_for(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// The run dialog once it is mapped at its full width and drawn: the dialog
// sizes its window to its controls (the command field is 1006 px wide) when
// it first lays them out, and a click before then lands beside it.
Window shown_dialog() {
  const Window w = find_window(DefaultRootWindow(dpy), launcher_tables::command::dialog_title);
  XWindowAttributes a;
  if (!w || !XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width <= 1006) return 0;
  int x, y;
  Window unused;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &unused);
  size_t dark = 0;  // the texts of its buttons
  for (const auto& p : grab(Rect{x, y, a.width, a.height})) dark += p[0] < 90 && p[1] < 90 && p[2] < 90;
  return dark >= 200 ? w : 0;
}

void x_click(int sx, int sy) {
  XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
  XTestFakeButtonEvent(dpy, 1, True, 0);
  XTestFakeButtonEvent(dpy, 1, False, 0);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void x_type(const std::string& text) {
  for (char c : text) {
    const KeySym sym = c == ' ' ? XK_space : c == '-' ? XK_minus : c == '.' ? XK_period
                                                                         : XStringToKeysym(std::string(1, c).c_str());
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XSync(dpy, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// The part of a panel's picture that its controls fill whatever the window's
// size: the controls are placed from the panel's top-left corner.
Image anchored(const Rect& r, int w, int h) { return grab(Rect{r.x, r.y, std::min(w, r.w), std::min(h, r.h)}); }
// The same picture but for a few corner pixels of lines, which the
// rasteriser may place apart at another window size; a shift moves thousands.
bool same_picture(const Image& a, const Image& b) {
  if (a.size() != b.size()) return false;
  size_t differ = 0;
  for (size_t i = 0; i < a.size(); ++i) differ += a[i] != b[i];
  return differ <= a.size() / 1000;
}

// The environment of a launcher with the stand-in tools on PATH as the demo
// has them, logging how they were started into standin.log in `dir`.
std::vector<std::string> standin_environment(const fs::path& dir) {
  const fs::path tools = dir / "brekkans";
  fs::create_directories(tools);
  for (const char* f : {"brenvik", "brenvik_README.md"}) fs::copy_file(fs::path(BREKKANS_DIR) / f, tools / f);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0 && std::strncmp(*e, "TAV_STANDIN_LOG=", 16) != 0) env.emplace_back(*e);
  env.push_back("PATH=" + tools.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : ""));
  env.push_back("TAV_STANDIN_LOG=" + (dir / "standin.log").string());
  return env;
}

// The list files of runs in `dir`, by their name.
std::vector<fs::path> list_files(const fs::path& dir) {
  std::vector<fs::path> found;
  const std::string prefix = launcher_tables::command::list_file_prefix;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  return found;
}

TEST_F(LauncherProgram, JourneyPanelsDrawnAtStartAndAfterResizeAndAToolRuns) {
  // Two point files far from the origin, and the stand-in tools on PATH.
  for (auto [name, x0] : {std::pair{"terrain_a.las", 0}, std::pair{"terrain_b.las", 150}})
    write_square_las(dir / name, x0, 480000, 5420000);
  Child child(dir.path(), {"terrain_a.las", "terrain_b.las"}, standin_environment(dir.path()));
  ASSERT_NE(child.window, 0u);

  // At start: every panel drawn whole, without a window manager.
  std::string why;
  EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  capture_screen("launcher-journey-start.png", 1024, 768);
  const std::vector<Rect> before = panels(child.window);
  const Image left = anchored(before[1], 170, 560), bottom = anchored(before[0], 800, 90),
              right = anchored(before[2], 150, 560);

  // Larger: the panels move to the new edges, drawn whole, nothing shifted.
  XResizeWindow(dpy, child.window, 1300, 900);
  XSync(dpy, False);
  EXPECT_TRUE(wait_for([&] {
    const std::vector<Rect> p = panels(child.window);
    if (p[0].w != 1300 || p[2].x + p[2].w != 1300) return why = "not docked yet", false;
    if (!all_drawn(child.window, &why)) return false;
    const bool same[3] = {same_picture(anchored(p[0], 800, 90), bottom), same_picture(anchored(p[1], 170, 560), left),
                          same_picture(anchored(p[2], 150, 560), right)};
    why = std::string("shifted:") + (same[0] ? "" : " bottom") + (same[1] ? "" : " left") + (same[2] ? "" : " right");
    return same[0] && same[1] && same[2];
  })) << why;
  capture_screen("launcher-journey-resized.png", 1300, 900);
  const std::vector<Rect> after = panels(child.window);
  EXPECT_EQ(after[0].y, 900 - after[0].h);
  EXPECT_EQ(after[2].x, 1300 - after[2].w);

  // A tool: open its rollout (the first), press its run button, add an
  // output to the command in the confirmation dialog and run it.
  const Rect& r = after[2];
  x_click(r.x + 11, r.y + 30);   // run on the picked file
  x_click(r.x + 80, r.y + 142);
  x_click(r.x + 75, r.y + 190);
  Window dialog = 0;
  ASSERT_TRUE(wait_for([&] { return (dialog = shown_dialog()); }));
  int dx, dy;
  Window unused;
  XTranslateCoordinates(dpy, dialog, DefaultRootWindow(dpy), 0, 0, &dx, &dy, &unused);
  capture_screen("launcher-journey-dialog.png", 1300, 900);
  x_click(dx + 900, dy + 20);
  const KeyCode end = XKeysymToKeycode(dpy, XK_End);
  XTestFakeKeyEvent(dpy, end, True, 0);
  XTestFakeKeyEvent(dpy, end, False, 0);
  x_type(" -o copy.las");
  x_click(dx + 79, dy + 58);
  EXPECT_TRUE(wait_for([&] { return fs::exists(dir / "copy.las") && fs::file_size(dir / "copy.las") > 0; }));
  EXPECT_EQ(testkit::readFile(dir / "copy.las"), testkit::readFile(dir / "terrain_a.las"));
  EXPECT_NE(testkit::readFile(dir / "standin.log").find("start brenvik"), std::string::npos);
  EXPECT_TRUE(wait_for([&] { return !find_window(DefaultRootWindow(dpy), launcher_tables::command::dialog_title); }));
  capture_screen("launcher-journey-ran.png", 1300, 900);
  press_in(child.window, 600, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
}

void x_key(KeySym sym) {
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  XTestFakeKeyEvent(dpy, code, True, 0);
  XTestFakeKeyEvent(dpy, code, False, 0);
  XSync(dpy, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
}

// The map's part of the window: between the side panels, above the bottom one.
Rect map_area(Window top) {
  const std::vector<Rect> p = panels(top);
  const int left = p[1].x + p[1].w;
  return Rect{left, p[2].y, p[2].x - left, p[0].y - p[2].y};
}

// Whether what the map shows lies whole inside it: nothing drawn on its
// outermost pixels, and the drawing fills most of its width or height (the
// overview fits the data to the view).
bool shown_whole(const Rect& m, std::string* why) {
  if (m.w < 100 || m.h < 100) return *why = "map too small", false;
  const Image img = grab(m);
  const auto background = img[0];
  int x0 = m.w, x1 = -1, y0 = m.h, y1 = -1;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x)
      if (img[size_t(y) * size_t(m.w) + size_t(x)] != background)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  if (x1 < 0) return *why = "nothing drawn", false;
  *why = "drawn from " + std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
         std::to_string(y1) + " in " + std::to_string(m.w) + "x" + std::to_string(m.h);
  if (x0 < 2 || y0 < 2 || x1 > m.w - 3 || y1 > m.h - 3) return false;
  return (x1 - x0) * 10 >= m.w * 6 || (y1 - y0) * 10 >= m.h * 6;
}

// Names as users give them, a value typed into a filter field, a window
// taller than wide, and a tool run on all files through the list file.
TEST_F(LauncherProgram, JourneyNamesTypedValuesTallOverviewAndAllFiles) {
  write_square_las(dir / "br[1].las", 0, 480000, 5420000);
  write_square_las(dir / "east.las", 200, 480000, 5420000);
  fs::create_directory(dir / "out");
  Child child(dir.path(), {"br[1].las", "nosuch.las", "east.las"}, standin_environment(dir.path()),
              dir / "errors.txt");
  ASSERT_NE(child.window, 0u);
  std::string why;
  EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  // The missing name is said; the name with brackets is a file like any other.
  EXPECT_TRUE(wait_for([&] { return testkit::readFile(dir / "errors.txt").find("nosuch.las") != std::string::npos; }))
      << testkit::readFile(dir / "errors.txt");

  // Taller than wide: both files whole in the overview.
  XResizeWindow(dpy, child.window, 900, 1000);
  XSync(dpy, False);
  EXPECT_TRUE(wait_for([&] {
    const std::vector<Rect> p = panels(child.window);
    if (p[0].w != 900 || p[2].x + p[2].w != 900) return why = "not docked yet", false;
    return shown_whole(map_area(child.window), &why);
  })) << why;
  capture_screen("launcher-journey-tall.png", 900, 1000);

  // The filter "thin or cut": only_gps_time_at_least with a value of eleven
  // digits, typed and added to the list.
  const Rect l = panels(child.window)[1];
  x_click(l.x + 40, l.y + 161);                   // the filter rollout opens
  x_click(l.x + 110, l.y + 284);                  // its third list box
  x_click(l.x + 110, l.y + 295 + 4 * 15 + 7);     // its fifth entry
  x_click(l.x + 160, l.y + 307);                  // the value field
  x_key(XK_End);
  for (int i = 0; i < 12; ++i) x_key(XK_BackSpace);
  x_type("312345678.9");
  x_key(XK_Return);
  x_click(l.x + 60, l.y + 331);                   // add
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  capture_screen("launcher-journey-filter.png", 900, 1000);

  // brenvik on all files (the default): the command goes through the list
  // file; an output folder is added in the dialog.
  const Rect r = panels(child.window)[2];
  x_click(r.x + 80, r.y + 142);
  x_click(r.x + 75, r.y + 190);
  Window dialog = 0;
  ASSERT_TRUE(wait_for([&] { return (dialog = shown_dialog()); }));
  EXPECT_EQ(list_files(dir.path()).size(), 1u);
  int dx, dy;
  Window unused;
  XTranslateCoordinates(dpy, dialog, DefaultRootWindow(dpy), 0, 0, &dx, &dy, &unused);
  capture_screen("launcher-journey-all-files.png", 1024, 1000);
  x_click(dx + 900, dy + 20);
  x_key(XK_End);
  x_type(" -odir out");
  x_click(dx + 79, dy + 174);   // run, below the list of the files
  ASSERT_TRUE(wait_for([&] { return fs::exists(dir / "out" / "br[1].las") && fs::exists(dir / "out" / "east.las"); }))
      << testkit::readFile(dir / "errors.txt");
  EXPECT_EQ(testkit::readFile(dir / "out" / "br[1].las"), testkit::readFile(dir / "br[1].las"));
  EXPECT_TRUE(wait_for([&] { return !find_window(DefaultRootWindow(dpy), launcher_tables::command::dialog_title); }));
  // The value as typed, digit for digit, after its option.
  const std::string log = testkit::readFile(dir / "standin.log");
  const size_t option = log.find(" -only_gps_time_at_least\n");
  ASSERT_NE(option, std::string::npos) << log;
  const size_t value_line = log.find('\n', option + 1) + 1;
  const std::string line = log.substr(value_line, log.find('\n', value_line) - value_line);
  EXPECT_EQ(line.substr(line.rfind(' ') + 1), "312345678.9") << log;
  EXPECT_TRUE(list_files(dir.path()).empty());
  press_in(child.window, 450, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
}

// Started as "launcher *.txt 2> log.txt": the file its messages go to is
// refused with a word, the other text file is read and drawn, and the
// program answers and ends; the log holds its few messages.
TEST_F(LauncherProgram, JourneyItsOwnErrorFileAmongItsInputsIsRefused) {
  testkit::writeFile(dir / "a.txt", "x y z\n10 10 1\n90 90 2\n");
  Child child(dir.path(), {"a.txt", "log.txt"}, {}, dir / "log.txt");
  ASSERT_NE(child.window, 0u);
  std::string why;
  ASSERT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  EXPECT_TRUE(wait_for([&] { return shown_whole(map_area(child.window), &why); })) << why;
  // a.txt, the picked file, is drawn filled.
  size_t filled = 0;
  for (const auto& p : grab(map_area(child.window))) filled += p == std::array<uint8_t, 3>{0, 204, 204};
  EXPECT_GT(filled, 1000u);
  capture_screen("launcher-journey-own-error-file.png", 1024, 768);
  press_in(child.window, 450, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
  const std::string log = testkit::readFile(dir / "log.txt");
  EXPECT_LT(log.size(), 2000u) << log.substr(0, 2000);
  EXPECT_NE(log.find("ERROR: '" + (dir / "log.txt").string() +
                     "' is where this program writes its standard error: it is not read"),
            std::string::npos)
      << log.substr(0, 2000);
  // The line that does not fit is said once, with its file.
  const std::string unfit = "WARNING: line 'x y z' of '" + (dir / "a.txt").string() +
                            "' does not fit the parse string 'xyz'; skipped\n";
  const size_t said = log.find(unfit);
  EXPECT_NE(said, std::string::npos) << log.substr(0, 2000);
  EXPECT_EQ(log.find("line 'x y z'", said + unfit.size()), std::string::npos) << "said twice: " << log.substr(0, 2000);
}

// A point format without a layout of its own and records of 0 bytes (two
// bytes of a damaged header) once ended the program with a division by
// zero at its start: the file is refused with its reason, the others shown.
TEST_F(LauncherProgram, JourneyAFormatWithoutLayoutAndRecordsOfNoBytesIsRefused) {
  write_square_las(dir / "a.las", 0);
  for (int format : {11, 63}) {
    lastest::LasBuilder b(2, 1);
    b.record_length = 0;
    for (int i = 0; i < 5; ++i) b.add_point(lastest::BuilderPoint{});
    std::string bytes = b.build();
    bytes[104] = char(format);
    testkit::writeFile(dir / ("f" + std::to_string(format) + ".las"), bytes);
  }
  Child child(dir.path(), {"a.las", "f11.las", "f63.las"}, {}, dir / "log.txt");
  ASSERT_NE(child.window, 0u) << testkit::readFile(dir / "log.txt");
  press_in(child.window, 450, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
  const std::string log = testkit::readFile(dir / "log.txt");
  for (int format : {11, 63})
    EXPECT_NE(log.find("ERROR: '" + (dir / ("f" + std::to_string(format) + ".las")).string() + "': point format " +
                       std::to_string(format) + " is none whose records this reader knows"),
              std::string::npos)
        << log.substr(0, 2000);
}

// A FIFO beside the files the launcher reads (one of merged files, a
// neighbour, a raster's header file) is refused at once with a message, as
// every file it reads: the window comes without waiting for a writer. The
// FIFO's rescue writes nothing and ends a wait that would otherwise be
// endless.
TEST_F(LauncherProgram, JourneyAFifoBesideItsFilesIsRefusedAtOnce) {
  testkit::writeFile(dir / "a.txt", "10 10 1\n90 90 2\n");
  testkit::writeFile(dir / "x.bil", std::string(4000, '\0'));
  struct Case {
    std::vector<std::string> args;
    const char* fifo;
  } cases[] = {
      {{"-files_merged", "a.txt", "m.txt"}, "m.txt"},
      {{"-i", "a.txt", "-neighbours", "m.txt", "-files_margin", "5"}, "m.txt"},
      {{"x.bil"}, "x.hdr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::error_code ec;
    fs::remove(dir / "m.txt", ec);
    fs::remove(dir / "x.hdr", ec);
    testkit::makeFifo(dir / c.fifo);
    testkit::FifoRescue rescue(dir / c.fifo, true);
    Child child(dir.path(), c.args, {}, dir / "log.txt");
    ASSERT_NE(child.window, 0u);
    std::string why;
    EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
    press_in(child.window, 450, 300, XK_q);
    EXPECT_EQ(child.ended(), 0);
    EXPECT_FALSE(rescue.rescued()) << "the launcher waited for a writer of the FIFO";
    const std::string log = testkit::readFile(dir / "log.txt");
    EXPECT_NE(log.find(std::string(c.fifo) + "' is not a regular file"), std::string::npos) << log.substr(0, 2000);
  }
}

// Started with its standard output or error closed, the launcher opens
// /dev/null in their place before anything else: its window comes and
// answers, and its messages (a file it cannot read, a line that does not fit)
// never go into the X connection, which would otherwise take the free number.
TEST_F(LauncherProgram, JourneyStartedWithAStandardStreamClosedItsWindowComes) {
  testkit::writeFile(dir / "a.txt", "x y z\n10 10 1\n90 90 2\n");
  const std::pair<const char*, std::vector<int>> cases[] = {{"2>&-", {2}}, {">&-", {1}}, {"<&- >&- 2>&-", {0, 1, 2}}};
  for (const auto& [redirect, closed] : cases) {
    SCOPED_TRACE(redirect);
    Child child(dir.path(), {"a.txt", "nothere.las"}, {}, {}, redirect);
    ASSERT_NE(child.window, 0u);
    std::string why;
    EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
    for (int n : closed) {
      std::error_code ec;
      const fs::path held = fs::read_symlink("/proc/" + std::to_string(child.process.pid()) + "/fd/" +
                                             std::to_string(n), ec);
      EXPECT_EQ(held, "/dev/null") << "descriptor " << n;
    }
    press_in(child.window, 450, 300, XK_q);
    EXPECT_EQ(child.ended(), 0);
  }
}

// A rectangle dragged from the map onto a panel, and, zoomed with the zoom
// control until the eye has passed the map, one dragged over the empty view,
// are refused with a word and nothing is drawn of them.
TEST_F(LauncherProgram, JourneyARectangleDraggedWhereNoMapIsDrawnIsRefused) {
  for (auto [name, x0] : {std::pair{"a.las", 0}, std::pair{"b.las", 200}}) write_square_las(dir / name, x0);
  Child child(dir.path(), {"a.las", "b.las"}, {}, dir / "log.txt");
  ASSERT_NE(child.window, 0u);
  std::string why;
  ASSERT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  const Rect b = panels(child.window)[0], m = map_area(child.window);
  auto count = [&](const std::array<uint8_t, 3>& colour) {
    const Image img = grab(m);
    return std::count(img.begin(), img.end(), colour);
  };
  ASSERT_TRUE(wait_for([&] { return count({0, 204, 204}) > 1000; })) << "a.las, picked, drawn filled";
  // The program takes the events in order: no drag needs to wait for one.
  auto drag = [](int x0, int y0, int x1, int y1) {
    XTestFakeMotionEvent(dpy, -1, x0, y0, 0);
    XTestFakeButtonEvent(dpy, 1, True, 0);
    for (int i = 1; i <= 10; ++i) XTestFakeMotionEvent(dpy, -1, x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10, 0);
    XTestFakeButtonEvent(dpy, 1, False, 0);
    XSync(dpy, False);
  };
  // A drag from the map released over the panel below it.
  x_click(b.x + 443, b.y + 33);   // pick
  drag(m.x + m.w / 2, m.y + m.h / 2, b.x + 200, b.y + b.h / 2);
  char released[400];
  std::snprintf(released, sizeof released, launcher_tables::corner_off_map_format, "released");
  EXPECT_TRUE(wait_for([&] { return testkit::readFile(dir / "log.txt").find(released) != std::string::npos; }))
      << testkit::readFile(dir / "log.txt");
  EXPECT_EQ(count({255, 0, 0}), 0) << "no rectangle drawn";
  // The zoom control dragged down twice by 300 pixels.
  for (int i = 0; i < 2; ++i) drag(b.x + 372, b.y + 31, b.x + 372, b.y + 331);
  ASSERT_TRUE(wait_for([&] { return count({0, 204, 204}) == 0; })) << "the map behind the eye";
  x_click(b.x + 443, b.y + 33);   // pick
  drag(m.x + m.w / 3, m.y + m.h / 3, m.x + m.w * 2 / 3, m.y + m.h * 2 / 3);
  char said[400];
  std::snprintf(said, sizeof said, launcher_tables::corner_off_map_format, "pressed");
  EXPECT_TRUE(wait_for([&] { return testkit::readFile(dir / "log.txt").find(said) != std::string::npos; }))
      << testkit::readFile(dir / "log.txt");
  EXPECT_EQ(count({255, 0, 0}), 0) << "no rectangle drawn";
  capture_screen("launcher-journey-corner-refused.png", 1024, 768);
  press_in(child.window, m.w / 2 + 200, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
}

// Quitting while the run dialog is open: the list file goes with it.
TEST_F(LauncherProgram, QuittingWithTheRunDialogOpenRemovesTheListFile) {
  write_square_las(dir / "west.las", 0);
  write_square_las(dir / "east.las", 200);
  Child child(dir.path(), {"west.las", "east.las"}, standin_environment(dir.path()), dir / "errors.txt");
  ASSERT_NE(child.window, 0u);
  std::string why;
  EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  const Rect r = panels(child.window)[2];
  x_click(r.x + 80, r.y + 142);
  x_click(r.x + 75, r.y + 190);
  Window dialog = 0;
  ASSERT_TRUE(wait_for([&] {
    dialog = find_window(DefaultRootWindow(dpy), launcher_tables::command::dialog_title);
    XWindowAttributes a;
    return dialog != 0 && XGetWindowAttributes(dpy, dialog, &a) && a.map_state == IsViewable;
  }));
  const std::vector<fs::path> lists = list_files(dir.path());
  ASSERT_EQ(lists.size(), 1u);
  const fs::path list = lists[0];
  // The dialog covers the map; the user brings the main window to the front
  // (as a click on it does under a window manager) and quits by its key.
  XRaiseWindow(dpy, child.window);
  XSync(dpy, False);
  // A command waits: the first press only asks, the second quits.
  press_in(child.window, 450, 300, XK_q);
  EXPECT_TRUE(wait_for([&] {
    return testkit::readFile(dir / "errors.txt").find(launcher_tables::command::quit_with_dialog) != std::string::npos;
  }));
  EXPECT_TRUE(child.process.running());
  EXPECT_TRUE(fs::exists(list));
  press_in(child.window, 450, 300, XK_Escape);
  EXPECT_EQ(child.ended(), 0);
  EXPECT_FALSE(fs::exists(list));
}

// Ended by a signal while the run dialog is open: the list file goes with
// it, and the signal still ends the launcher as that signal.
TEST_F(LauncherProgram, ASignalWithTheRunDialogOpenRemovesTheListFile) {
  write_square_las(dir / "west.las", 0);
  write_square_las(dir / "east.las", 200);
  const struct {
    const char* how;
    int signal_number;
  } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
  const std::vector<std::string> env = standin_environment(dir.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Child child(dir.path(), {"west.las", "east.las"}, env);
    ASSERT_NE(child.window, 0u);
    std::string why;
    EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
    const Rect r = panels(child.window)[2];
    x_click(r.x + 80, r.y + 142);
    x_click(r.x + 75, r.y + 190);
    ASSERT_TRUE(wait_for([&] { return find_window(DefaultRootWindow(dpy), launcher_tables::command::dialog_title) != 0; }));
    const std::vector<fs::path> lists = list_files(dir.path());
    ASSERT_EQ(lists.size(), 1u);
    const fs::path list = lists[0];
    ::kill(child.process.pid(), c.signal_number);
    EXPECT_EQ(child.ended(), 128 + c.signal_number);
    EXPECT_FALSE(fs::exists(list));
    fs::remove(list);
  }
}

// Every top-level window of that title, lowest first.
std::vector<Window> windows_titled(const char* title) {
  std::vector<Window> found;
  Window root, parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return found;
  for (unsigned i = 0; i < n; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (std::strcmp(name, title) == 0 && XGetWindowAttributes(dpy, kids[i], &a) && a.map_state == IsViewable)
        found.push_back(kids[i]);
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

// The run dialog of that title that is not `other`, once it shows.
Window new_dialog(Window other) {
  Window found = 0;
  wait_for([&] {
    for (Window w : windows_titled(launcher_tables::command::dialog_title))
      if (w != other) found = w;
    return found != 0;
  });
  return found;
}

// Adds an output folder to the command of a run dialog and runs it.
void run_with_output_folder(Window dialog, const char* folder) {
  XRaiseWindow(dpy, dialog);
  XSync(dpy, False);
  int dx, dy;
  Window unused;
  XTranslateCoordinates(dpy, dialog, DefaultRootWindow(dpy), 0, 0, &dx, &dy, &unused);
  x_click(dx + 900, dy + 20);
  x_key(XK_End);
  x_type(std::string(" -odir ") + folder);
  x_click(dx + 79, dy + 174);   // run, below the list of the files
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Two launchers in one folder, each with a run dialog open on all its files
// at the same time: each run gets the files its launcher lists, through a
// list file of its own, and both end well.
TEST_F(LauncherProgram, TwoLaunchersInOneFolderRunTheirOwnFiles) {
  const struct {
    const char* west;
    const char* east;
    const char* out;
  } side[2] = {{"a_west.las", "a_east.las", "outa"}, {"b_west.las", "b_east.las", "outb"}};
  std::vector<std::string> env[2];
  env[0] = standin_environment(dir.path());
  env[1] = env[0];
  for (std::string& e : env[1])
    if (e.rfind("TAV_STANDIN_LOG=", 0) == 0) e = "TAV_STANDIN_LOG=" + (dir / "standin_b.log").string();
  for (int k = 0; k < 2; ++k) {
    write_square_las(dir / side[k].west, 400 * k, 480000, 5420000);
    write_square_las(dir / side[k].east, 400 * k + 200, 480000, 5420000);
    fs::create_directory(dir / side[k].out);
  }
  const fs::path errors[2] = {dir / "errors_a.txt", dir / "errors_b.txt"};
  std::string why;

  // A opens its dialog; then B starts over it and opens its own.
  Child a(dir.path(), {side[0].west, side[0].east}, env[0], errors[0]);
  ASSERT_NE(a.window, 0u);
  EXPECT_TRUE(wait_for([&] { return all_drawn(a.window, &why); })) << why;
  Rect r = panels(a.window)[2];
  x_click(r.x + 80, r.y + 142);
  x_click(r.x + 75, r.y + 190);
  const Window dialog_a = new_dialog(0);
  ASSERT_NE(dialog_a, 0u);

  Child b(dir.path(), {side[1].west, side[1].east}, env[1], errors[1]);
  ASSERT_TRUE(wait_for([&] {
    for (Window w : windows_titled(launcher_tables::window_title))
      if (w != a.window) b.window = w;
    return b.window != a.window && b.window != 0;
  }));
  EXPECT_TRUE(wait_for([&] { return all_drawn(b.window, &why); })) << why;
  r = panels(b.window)[2];
  x_click(r.x + 80, r.y + 142);
  x_click(r.x + 75, r.y + 190);
  const Window dialog_b = new_dialog(dialog_a);
  ASSERT_NE(dialog_b, 0u);
  EXPECT_EQ(list_files(dir.path()).size(), 2u) << "a list file for each dialog";

  // A runs first, then B.
  run_with_output_folder(dialog_a, side[0].out);
  EXPECT_TRUE(wait_for([&] { return testkit::readFile(errors[0]).find("ended with status") != std::string::npos; }))
      << testkit::readFile(errors[0]);
  run_with_output_folder(dialog_b, side[1].out);
  EXPECT_TRUE(wait_for([&] { return testkit::readFile(errors[1]).find("ended with status") != std::string::npos; }))
      << testkit::readFile(errors[1]);

  const std::string logs[2] = {testkit::readFile(dir / "standin.log"), testkit::readFile(dir / "standin_b.log")};
  std::string lists[2];
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(side[k].out);
    EXPECT_NE(testkit::readFile(errors[k]).find("'brenvik' ended with status 0"), std::string::npos)
        << testkit::readFile(errors[k]);
    EXPECT_EQ(names_in(dir / side[k].out), (std::set<std::string>{side[k].west, side[k].east}));
    // The tool was given a list file of the start folder: the argument
    // after the option, in the stand-in's log.
    const size_t option = logs[k].find(" -lof\n");
    ASSERT_NE(option, std::string::npos) << logs[k];
    const size_t line = option + 6, end = logs[k].find('\n', line);
    std::string arg = logs[k].substr(line, end - line);
    for (int field = 0; field < 3; ++field) arg.erase(0, arg.find(' ') + 1);   // "arg", name, pid
    lists[k] = arg;
    EXPECT_TRUE(fs::equivalent(fs::path(arg).parent_path(), dir.path())) << arg;
  }
  EXPECT_NE(lists[0], lists[1]);
  EXPECT_TRUE(list_files(dir.path()).empty()) << "each run removes its list file";
  for (Child* c : {&b, &a}) {
    XRaiseWindow(dpy, c->window);
    XSync(dpy, False);
    press_in(c->window, 450, 300, XK_q);
    EXPECT_EQ(c->ended(), 0);
  }
}

// The demo folder that the demo script writes, copied into `to` (the template is
// shared with the workbench's journeys).
bool write_demo_folder(const fs::path& to, std::string* why) {
  const fs::path bin = fs::path(LAUNCHER_PROGRAM).parent_path();
  fs::create_directories(bin / "journey");
  const testkit::RunResult r = testkit::run(
      {"bash", DEMO_COPY_SCRIPT, (bin / "journey").string(), to.string(), bin.string()});
  *why = r.out + r.err;
  return r.exitCode == 0;
}

// Whether the map shows blue lines inside the picked file's filled extent,
// spread over at least half of its width.
bool lines_inside_the_fill(const Rect& m, std::string* why) {
  const auto blue = std::array<uint8_t, 3>{0, 0, 255}, fill = std::array<uint8_t, 3>{0, 204, 204};
  const Image img = grab(m);
  int fx0 = m.w, fx1 = -1, fy0 = m.h, fy1 = -1, bx0 = m.w, bx1 = -1, by0 = m.h, by1 = -1;
  size_t lines = 0;
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      const auto& p = img[size_t(y) * size_t(m.w) + size_t(x)];
      if (p == fill) fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y), fy1 = std::max(fy1, y);
      if (p == blue) ++lines, bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    }
  *why = std::to_string(lines) + " blue pixels from " + std::to_string(bx0) + "," + std::to_string(by0) + " to " +
         std::to_string(bx1) + "," + std::to_string(by1) + "; the file from " + std::to_string(fx0) + "," +
         std::to_string(fy0) + " to " + std::to_string(fx1) + "," + std::to_string(fy1);
  if (fx1 < 0 || lines < 500) return false;
  if (bx0 < fx0 - 2 || bx1 > fx1 + 2 || by0 < fy0 - 2 || by1 > fy1 + 2) return false;
  return (bx1 - bx0) * 2 > fx1 - fx0;
}

// The demo's contour lines are drawn over its clouds.
TEST_F(LauncherProgram, JourneyDemoContoursLieOverTheClouds) {
  const fs::path demo = dir / "demo";
  std::string why;
  ASSERT_TRUE(write_demo_folder(demo, &why)) << why;
  Child child(demo, {"terrain_f1.las"}, standin_environment(dir.path()));
  ASSERT_NE(child.window, 0u);
  EXPECT_TRUE(wait_for([&] { return all_drawn(child.window, &why); })) << why;
  // Tool 110's overlay field: the demo's shapefile by name.
  const Rect r = panels(child.window)[2];
  x_click(r.x + 80, r.y + 419);    // the rollout opens
  x_click(r.x + 145, r.y + 461);   // its overlay field
  x_key(XK_End);
  for (int i = 0; i < 40; ++i) x_key(XK_BackSpace);
  x_type("contours.shp");
  x_key(XK_Return);
  EXPECT_TRUE(wait_for([&] { return lines_inside_the_fill(map_area(child.window), &why); })) << why;
  capture_screen("launcher-journey-demo-contours.png", 1024, 768);
  press_in(child.window, 450, 300, XK_q);
  EXPECT_EQ(child.ended(), 0);
}

// ----- The start-up code in this process.

fs::path start_folder;

class Launcher : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static testkit::TempDir dir;
    for (const char* f : {"b.LAS", "c.Las", "notes.txt"}) testkit::writeFile(dir / f, "x");
    // Two files side by side: west from x 0 to 100, east from 200 to 300.
    for (auto [name, x0] : {std::pair{"west.las", 0}, std::pair{"east.las", 200}})
      write_square_las(dir / name, x0);
    fs::create_directory(dir / "sub");
    start_folder = dir.path();
    fs::current_path(dir.path());
    static char arg0[] = "launcher", arg1[] = "-v", arg2[] = "west.las", arg3[] = "east.las";
    static char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    start_launcher(4, argv);
    open_display();
    XSetErrorHandler(x_error);   // again: the window toolkit may have set its own
    pump(40);
  }
  void SetUp() override { ASSERT_NE(dpy, nullptr); }

  // Opens the rollouts a control sits in and scrolls its panel to it.
  static void bring_into_view(GLUI* g, GLUI_Control* c) {
    for (GLUI_Control* p = c->get_parent(); p; p = p->get_parent())
      if (auto* r = dynamic_cast<GLUI_Rollout*>(p)) r->open();
    g->layout();
    g->set_scroll(std::max(0, c->y_abs - g->window_h() / 2));
    pump(5);
  }
};

TEST_F(Launcher, PanelsDockAtTheEdgesOfTheWindow) {
  const int W = geometry(main_window, GLUT_WINDOW_WIDTH), H = geometry(main_window, GLUT_WINDOW_HEIGHT);
  EXPECT_EQ(W, 1024);
  EXPECT_EQ(H, 768);
  const int b = controls.bottom_panel->get_glut_window_id(), l = controls.left_panel->get_glut_window_id(),
            r = controls.right_panel->get_glut_window_id();
  EXPECT_EQ(geometry(b, GLUT_WINDOW_WIDTH), W);
  EXPECT_EQ(geometry(b, GLUT_WINDOW_Y) + geometry(b, GLUT_WINDOW_HEIGHT), H);
  EXPECT_EQ(geometry(l, GLUT_WINDOW_X), 0);
  EXPECT_EQ(geometry(r, GLUT_WINDOW_X) + geometry(r, GLUT_WINDOW_WIDTH), W);
  EXPECT_GT(controls.right_panel->content_h(), controls.right_panel->window_h()) << "the tool panel scrolls";
}

TEST_F(Launcher, ControlsStartInTheirStates) {
  LauncherControls& c = controls;
  const std::vector<std::pair<GLUI_Control*, bool>> states = {
      {c.rect_pick, true},        {c.rect_switch, false},     {c.rect_min_x, false},     {c.rect_min_y, false},
      {c.rect_max_x, false},      {c.rect_max_y, false},      {c.tile_switch, false},    {c.tile_size, false},
      {c.file_list, true},        {c.browser, true},          {c.pattern, true},         {c.directory, true},
      {c.option_1[0], true},      {c.option_1[1], true},      {c.option_1[2], true},     {c.option_value_1, false},
      {c.option_add_1, false},    {c.option_list_1, true},    {c.option_2[0], true},     {c.option_2[1], true},
      {c.option_value_2, false},  {c.option_add_2, false},    {c.option_list_2, true},   {c.projection_kind, true},
      {c.projection_zone, false}, {c.projection_flag, false}, {c.projection_unit_1, false},
      {c.projection_choice, false}, {c.projection_unit_2, false},
      {c.output_switch, true},    {c.t117_7, false},          {c.t105_20, false},        {c.t105_22, false},
      {c.t98_7, false},           {c.t98_8, false},           {c.t103_2, false},         {c.t103_3, false},
      {c.t104_3, false},          {c.t104_4, false},          {c.t107_6, false},         {c.t108_4, false},
      {c.t110_4, false},          {c.t112_4, false},          {c.t112_5, false},         {c.t101_3, true},
      {c.t106_2, true},
  };
  for (size_t i = 0; i < states.size(); ++i) {
    ASSERT_NE(states[i].first, nullptr) << "row " << i;
    EXPECT_EQ(states[i].first->enabled(), states[i].second) << "row " << i;
  }
  for (GLUI_EditText* f : c.projection_value) EXPECT_FALSE(f->enabled());
  for (GLUI_Rollout* r : {c.browser_rollout, c.filter_rollout, c.transform_rollout, c.projection_rollout})
    EXPECT_FALSE(r->is_open());

  // L25 never offers entry 5; R4 shows the flag option given; R1 starts at 1.
  std::vector<int> kinds;
  for (const auto& item : c.projection_kind->items()) kinds.push_back(item.id);
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 4, 6, 7}));
  EXPECT_EQ(c.extra_option->get_int_val(), 1);
  EXPECT_EQ(c.input_mode->get_int_val(), 1);
  // T117.7 shows 5 whatever its first value; T100.7 offers entries 0 and 1.
  EXPECT_FLOAT_EQ(tool.t117_7, 5.0f);
  EXPECT_STREQ(c.t117_7->get_text(), "5");
  ASSERT_EQ(c.t100_7->items().size(), 2u);
  EXPECT_EQ(c.t100_7->items()[1].id, 1);
  EXPECT_STREQ(c.t100_7->items()[1].text.c_str(), launcher_tables::output_table_1[1]);
  // The browser lists the start folder with the LAS endings.
  std::vector<std::string> listed;
  for (const auto& item : c.browser->list->items()) listed.push_back(item.text);
  EXPECT_EQ(listed, (std::vector<std::string>{"/.", "/..", "b.LAS", "east.las", "notes.txt", "/sub", "west.las"}));
}

TEST_F(Launcher, ToolRolloutsInOrderReportTheirIds) {
  std::vector<std::string> labels;
  for (GLUI_Control* child : controls.right_panel->get_main_panel()->children())
    if (auto* r = dynamic_cast<GLUI_Rollout*>(child)) labels.push_back(r->get_name());
  std::vector<std::string> expected;
  for (int id : launcher_tables::tool_order) expected.push_back(launcher_tables::tool_name(id));
  EXPECT_EQ(labels, expected);

  // Every help and run button reports its tool's id to its callback.
  std::vector<int> help_ids, run_ids;
  for (int i = 0; i < kToolCount; ++i) {
    GLUI_Button* help = controls.tool_help[i];
    GLUI_Button* run = controls.tool_run[i];
    const GLUI_CB help_cb = help->callback, run_cb = run->callback;
    help->callback = GLUI_CB([&](int id) { help_ids.push_back(id); });
    run->callback = GLUI_CB([&](int id) { run_ids.push_back(id); });
    bring_into_view(controls.right_panel, help);
    click(controls.right_panel, help);
    click(controls.right_panel, run);
    help->callback = help_cb;
    run->callback = run_cb;
    controls.tool_rollout[i]->close();
  }
  std::vector<int> ids;
  for (int i = 0; i < kToolCount; ++i) ids.push_back(kFirstTool + i);
  EXPECT_EQ(help_ids, ids);
  EXPECT_EQ(run_ids, ids);
  controls.right_panel->set_scroll(0);
}

TEST_F(Launcher, QuitButtonEndsWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bring_into_view(controls.right_panel, controls.quit);
        click(controls.right_panel, controls.quit);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

void every_control(GLUI_Node* node, std::vector<GLUI_Control*>* out);
void world_to_screen(double wx, double wy, int* sx, int* sy);
std::array<int, 3> pixel(int sx, int sy);

// What a panel's picture shows: the names of the controls inside its window
// that it does not draw (their box holds nothing but the panel's background,
// the picture's commonest colour), and how many controls it draws. Plain
// panels, radio groups and column breaks draw nothing of their own (their
// controls are checked), nor does an empty text.
struct PanelPicture {
  std::vector<std::string> blank;
  int drawn = 0;
};
PanelPicture panel_picture(GLUI* g, const std::vector<uint8_t>& rgb) {
  PanelPicture out;
  const int id = g->get_glut_window_id();
  const int w = geometry(id, GLUT_WINDOW_WIDTH), h = geometry(id, GLUT_WINDOW_HEIGHT);
  if (rgb.size() != size_t(w) * size_t(h) * 3) {
    out.blank.push_back("the picture is not the window's size");
    return out;
  }
  std::map<std::array<uint8_t, 3>, size_t> colours;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) ++colours[{rgb[i], rgb[i + 1], rgb[i + 2]}];
  const auto background =
      std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  std::vector<GLUI_Control*> all;
  every_control(g->get_main_panel(), &all);
  for (GLUI_Control* c : all) {
    if (c->is_container() && !dynamic_cast<GLUI_Rollout*>(c)) continue;
    if (dynamic_cast<GLUI_Column*>(c)) continue;
    if (dynamic_cast<GLUI_StaticText*>(c) && !*c->get_text()) continue;
    const int top = c->y_abs - g->get_scroll();
    if (c->w <= 0 || c->h <= 0 || c->x_abs < 0 || top < 0 || c->x_abs + c->w > w || top + c->h > h) continue;
    bool drawn = false;
    for (int y = top; y < top + c->h && !drawn; ++y)
      for (int x = c->x_abs; x < c->x_abs + c->w && !drawn; ++x) {
        const uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
        drawn = std::array<uint8_t, 3>{p[0], p[1], p[2]} != background;
      }
    if (drawn)
      ++out.drawn;
    else
      out.blank.push_back(std::string("'") + c->get_name() + "' at " + std::to_string(c->x_abs) + "," +
                          std::to_string(top));
  }
  return out;
}

TEST_F(Launcher, ScreenshotsOfTheWindowAndEachPanel) {
  controls.right_panel->set_scroll(0);
  controls.browser_rollout->open();
  controls.tool_rollout[0]->open();   // tool 96
  controls.tool_rollout[105 - kFirstTool]->open();
  pump(20);
  // Each picture shows every control that lies in its panel's window.
  const auto shows_its_controls = [](GLUI* g, const char* name) {
    const PanelPicture p = panel_picture(g, capture(g, shot(name)));
    EXPECT_EQ(p.blank, std::vector<std::string>{}) << name;
    EXPECT_GT(p.drawn, 5) << name;
  };
  shows_its_controls(controls.bottom_panel, "launcher-bottom.png");
  shows_its_controls(controls.left_panel, "launcher-left.png");
  shows_its_controls(controls.right_panel, "launcher-right.png");
  // The whole window as the screen shows it: the picked file filled in the
  // map.
  picked_file = 0;
  picked_view = false;
  glutSetWindow(main_window);
  glutPostRedisplay();
  pump(20);
  capture_screen("launcher-window.png", 1024, 768);
  int sx, sy;
  world_to_screen(50, 50, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{0, 204, 204})) << "the picked file, filled";
  controls.browser_rollout->close();
  controls.filter_rollout->open();
  controls.projection_rollout->open();
  pump(10);
  shows_its_controls(controls.left_panel, "launcher-left-options.png");
  controls.filter_rollout->close();
  controls.projection_rollout->close();
  controls.tool_rollout[0]->close();
  controls.tool_rollout[105 - kFirstTool]->close();
  // A tool with inner rollouts, all open.
  for (GLUI_Control* c : {static_cast<GLUI_Control*>(controls.t98_7), static_cast<GLUI_Control*>(controls.t98_3)})
    for (GLUI_Control* p = c->get_parent(); p; p = p->get_parent())
      if (auto* r = dynamic_cast<GLUI_Rollout*>(p)) r->open();
  for (GLUI_Control* c : controls.tool_rollout[98 - kFirstTool]->children())
    if (auto* r = dynamic_cast<GLUI_Rollout*>(c)) r->open();
  controls.right_panel->set_scroll(0);
  pump(10);
  shows_its_controls(controls.right_panel, "launcher-right-tool98.png");
  controls.tool_rollout[98 - kFirstTool]->close();
  controls.tool_rollout[105 - kFirstTool]->close();
}

// The screen position of a world point, as the last frame drew it.
void world_to_screen(double wx, double wy, int* sx, int* sy) {
  glutSetWindow(main_window);
  display_map();
  GLint vp[4];
  GLdouble model[16], proj[16], x, y, z;
  glGetIntegerv(GL_VIEWPORT, vp);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  gluProject(wx - view_origin_x, wy - view_origin_y, 0, model, proj, vp, &x, &y, &z);
  *sx = glutGet(GLUT_WINDOW_X) + int(x);
  *sy = glutGet(GLUT_WINDOW_Y) + glutGet(GLUT_WINDOW_HEIGHT) - 1 - int(y);
}

// Every control of a panel, with the panel's own window size.
void every_control(GLUI_Node* node, std::vector<GLUI_Control*>* out) {
  for (GLUI_Control* c : node->children()) {
    out->push_back(c);
    if (c->is_container() && c->children_visible()) every_control(c, out);
  }
}

// At 800 x 600 every control of the bottom panel and the message lines' text
// lie inside the window, and the side panels' controls inside their own
// widths; back at the default size the bottom panel is laid out as before.
TEST_F(Launcher, At800By600EveryControlAndTheMessageLineLieInsideTheWindow) {
  picked_file = 0;
  picked_view = false;
  show_message("ERROR: a message long enough to fill its line at the default size and more, so that "
               "a narrower line must cut it before its end and show that it did so");
  std::vector<GLUI_Control*> bottom;
  every_control(controls.bottom_panel->get_main_panel(), &bottom);
  const auto places = [&] {
    std::vector<std::array<int, 3>> v;
    for (GLUI_Control* c : bottom) v.push_back({c->x_abs, c->y_abs, c->w});
    return v;
  };
  const auto resize = [](int w, int h) {
    glutSetWindow(main_window);
    glutReshapeWindow(w, h);
    return wait_for([&] {
      pump(2);
      return geometry(main_window, GLUT_WINDOW_WIDTH) == w && geometry(main_window, GLUT_WINDOW_HEIGHT) == h &&
             geometry(controls.bottom_panel->get_glut_window_id(), GLUT_WINDOW_WIDTH) == w;
    });
  };
  controls.bottom_panel->layout();
  const auto default_places = places();
  ASSERT_TRUE(resize(800, 600));
  pump(10);
  const int b = controls.bottom_panel->get_glut_window_id();
  const int bw = geometry(b, GLUT_WINDOW_WIDTH), bh = geometry(b, GLUT_WINDOW_HEIGHT);
  EXPECT_EQ(geometry(b, GLUT_WINDOW_Y) + bh, 600);
  controls.bottom_panel->layout();
  for (GLUI_Control* c : bottom) {
    EXPECT_GE(c->x_abs, 0) << c->get_name();
    EXPECT_LE(c->x_abs + c->w, bw) << "'" << c->get_name() << "' at x " << c->x_abs << " width " << c->w;
    EXPECT_LE(c->y_abs + c->h, bh) << "'" << c->get_name() << "' at y " << c->y_abs << " height " << c->h;
  }
  GLUI_StaticText* line = message_line();
  ASSERT_NE(line, nullptr);
  const std::string shown = line->get_text();
  EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;
  EXPECT_LE(line->x_abs + glui_draw::text_width(shown), bw) << shown;
  const auto area = [](GLUI* g) {
    const int id = g->get_glut_window_id();
    return Rect{geometry(id, GLUT_WINDOW_X), geometry(id, GLUT_WINDOW_Y), geometry(id, GLUT_WINDOW_WIDTH),
                geometry(id, GLUT_WINDOW_HEIGHT)};
  };
  const auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  GLUI* const all_panels[] = {controls.bottom_panel, controls.left_panel, controls.right_panel};
  // The screen shows each panel as it draws itself at its new size, and the
  // map where the map's own projection puts it.
  ASSERT_TRUE(wait_for([] {
    pump(2);
    return GLUI_Master.frames_drawn();
  }));
  capture_screen("launcher-800x600.png", 800, 600);
  const Image map_shown = grab(Rect{0, 0, 800, 600});
  for (GLUI* g : all_panels) {
    const Rect r = area(g);
    const std::vector<uint8_t> own = capture(g, shot("launcher-800x600-panel.png"));
    size_t differ = 0;
    const Image shown = grab(r);
    for (size_t i = 0; i < shown.size(); ++i)
      differ += shown[i] != std::array<uint8_t, 3>{own[3 * i], own[3 * i + 1], own[3 * i + 2]};
    EXPECT_EQ(differ, 0u) << "panel at " << r.x << "," << r.y;
  }
  fs::remove(shot("launcher-800x600-panel.png"));
  int sx, sy;
  world_to_screen(50, 50, &sx, &sy);   // the middle of west.las, picked and filled
  EXPECT_EQ(map_shown[size_t(sy) * 800 + size_t(sx)], (std::array<uint8_t, 3>{0, 204, 204})) << sx << "," << sy;
  // The panels share the window without covering each other; a side panel
  // taller than its room scrolls, and scrolled to its end it shows its last
  // control whole.
  for (GLUI* g : all_panels) {
    const Rect r = area(g);
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 800 && r.y + r.h <= 600)
        << "panel at " << r.x << "," << r.y << " size " << r.w << "x" << r.h;
    for (GLUI* other : all_panels) {
      if (other != g) {
        EXPECT_FALSE(overlap(r, area(other))) << r.x << "," << r.y;
      }
    }
  }
  for (GLUI* side : {controls.left_panel, controls.right_panel}) {
    std::vector<GLUI_Control*> all;
    every_control(side->get_main_panel(), &all);
    const int sw = geometry(side->get_glut_window_id(), GLUT_WINDOW_WIDTH);
    int bottom_edge = 0;
    for (GLUI_Control* c : all) {
      EXPECT_LE(c->x_abs + c->w, sw) << c->get_name();
      EXPECT_LE(c->h, side->window_h()) << c->get_name();
      bottom_edge = std::max(bottom_edge, c->y_abs + c->h);
    }
    const int scroll_was = side->get_scroll();
    side->set_scroll(1 << 20);
    EXPECT_LE(bottom_edge - side->get_scroll(), side->window_h()) << "the last row out of reach";
    if (side == controls.left_panel) capture(side, shot("launcher-800x600-left-end.png"));
    side->set_scroll(scroll_was);
  }
  ASSERT_TRUE(resize(1024, 768));
  controls.bottom_panel->layout();
  EXPECT_EQ(places(), default_places);
  EXPECT_EQ(message_line_width(), kMessageLineWidth);
}

// ----- The map view.

// What the screen shows at a point.
std::array<int, 3> pixel(int sx, int sy) {
  pump(10);
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), sx, sy, 1, 1, AllPlanes, ZPixmap);
  const unsigned long p = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
}

TEST_F(Launcher, MapShowsThePickedFileFilledAndTheOthersOutlined) {
  ASSERT_EQ(summary_count, 2);
  picked_file = 0;
  picked_view = false;
  int sx, sy, ex, ey;
  world_to_screen(50, 50, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{0, 204, 204})) << "west, picked, filled";
  world_to_screen(150, 50, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{230, 230, 230})) << "the background between them";
  world_to_screen(250, 50, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{230, 230, 230})) << "east, not filled";
  // Its outline crosses the row through its middle.
  world_to_screen(195, 50, &sx, &sy);
  world_to_screen(205, 50, &ex, &ey);
  bool outlined = false;
  for (int x = sx; x <= ex && !outlined; ++x) outlined = pixel(x, sy) == std::array<int, 3>{0, 51, 51};
  EXPECT_TRUE(outlined);
}

TEST_F(Launcher, ClicksPickAFileThenSwitchViews) {
  picked_file = 0;
  picked_view = false;
  int sx, sy;
  world_to_screen(250, 50, &sx, &sy);
  click_at(sx, sy);
  EXPECT_EQ(picked_file, 1);
  EXPECT_EQ(fs::path(controls.status->get_text()).filename(), "east.las");
  EXPECT_EQ(controls.file_list->get_current_item(), 1);
  EXPECT_FALSE(picked_view);
  click_at(sx, sy);
  EXPECT_TRUE(picked_view) << "the picked file again: its own view";
  EXPECT_EQ(controls.rotation->get_ptr_val(), picked_rotation);
  world_to_screen(250, 50, &sx, &sy);
  click_at(sx, sy);
  EXPECT_FALSE(picked_view) << "and back to the overview";
  EXPECT_EQ(controls.rotation->get_ptr_val(), view_rotation);
  glutSetWindow(main_window);
  capture_map("launcher-map.png");
}

TEST_F(Launcher, ARectangleDrawnFromUpperRightEndsOrdered) {
  rectangle_mode = true;
  mouse_mode = 1;
  int x0, y0, x1, y1;
  world_to_screen(280, 90, &x0, &y0);
  world_to_screen(20, 10, &x1, &y1);
  move_to(x0, y0);
  button(1, true);
  move_to((x0 + x1) / 2, (y0 + y1) / 2);
  move_to(x1, y1);
  button(1, false);
  pump();
  EXPECT_EQ(mouse_mode, 0);
  EXPECT_LE(rect_min_x, rect_max_x);
  EXPECT_LE(rect_min_y, rect_max_y);
  EXPECT_NEAR(rect_min_x, 20, 2);
  EXPECT_NEAR(rect_max_x, 280, 2);
  EXPECT_NEAR(rect_min_y, 10, 2);
  EXPECT_NEAR(rect_max_y, 90, 2);
  world_to_screen(150, 10, &x0, &y0);
  EXPECT_EQ(pixel(x0, y0), (std::array<int, 3>{255, 0, 0})) << "the rectangle is drawn";
  capture_map("launcher-map-rectangle.png");
  rectangle_mode = false;
}

// ----- Picking, checked against the picture the map draws.

// The map's part of the window as the screen shows it, in window pixels.
struct MapPicture {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::array<int, 3>> rgb;
  bool inside(int x, int y) const { return x >= left && y >= top && x < left + width && y < top + height; }
  std::array<int, 3> at(int x, int y) const { return rgb[size_t(y - top) * size_t(width) + size_t(x - left)]; }
  // The pixel and its eight neighbours all have the colour.
  bool all_around(int x, int y, const std::array<int, 3>& colour) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (!inside(x + dx, y + dy) || at(x + dx, y + dy) != colour) return false;
    return true;
  }
};

MapPicture map_picture() {
  glutSetWindow(main_window);
  glutPostRedisplay();
  pump(10);
  glutSetWindow(main_window);
  glFinish();
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  MapPicture m;
  m.left = vp[0], m.top = glutGet(GLUT_WINDOW_HEIGHT) - vp[1] - vp[3], m.width = vp[2], m.height = vp[3];
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), glutGet(GLUT_WINDOW_X) + m.left,
                            glutGet(GLUT_WINDOW_Y) + m.top, unsigned(m.width), unsigned(m.height), AllPlanes, ZPixmap);
  for (int y = 0; y < m.height; ++y)
    for (int x = 0; x < m.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      m.rgb.push_back({int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)});
    }
  XDestroyImage(image);
  return m;
}

constexpr std::array<int, 3> kFill = {0, 204, 204}, kBackground = {230, 230, 230}, kRed = {255, 0, 0};

// The seeds LAUNCHER_PICK_SEEDS names: "a-b" for a to b, "a" for one, several
// separated by commas. False for a text that is none of these.
bool seeds_named(const char* text, std::vector<uint32_t>* seeds) {
  const std::string t = text;
  for (size_t start = 0; start <= t.size();) {
    size_t end = t.find(',', start);
    if (end == std::string::npos) end = t.size();
    const std::string part = t.substr(start, end - start);
    const size_t dash = part.find('-');
    uint64_t a = 0, b = 0;
    auto number = [](const std::string& n, uint64_t* v) {
      const auto r = std::from_chars(n.data(), n.data() + n.size(), *v);
      return !n.empty() && r.ec == std::errc() && r.ptr == n.data() + n.size() && *v <= UINT32_MAX;
    };
    if (dash == std::string::npos ? !number(part, &a) || !number(part, &b)
                                  : !number(part.substr(0, dash), &a) || !number(part.substr(dash + 1), &b) || a > b)
      return false;
    for (uint64_t s = a; s <= b; ++s) seeds->push_back(uint32_t(s));
    start = end + 1;
  }
  return true;
}

// A pixel picked on the map is where the picture shows that place, and a
// pixel where the picture shows no map is refused, for random data extents
// and views the user can reach (pan and zoom have no limits, the view turns
// any way): the overview, and the picked file's own view. The picture is the
// oracle: a grid of markers at known places, each found on the screen and
// picked again (the neighbours found give the map's scale there), and a filled
// extent whose pixels must be picked inside it and whose surroundings, where
// it covers all the map the view can show, must be refused. Seeded: a
// failure names its seed; LAUNCHER_PICK_SEEDS="100-400" (or "7", or
// "1-5,90") tries those seeds too.
TEST_F(Launcher, APickedPixelIsWhereThePictureShowsItOrRefused) {
  const double bounds[6] = {bounds_min_x, bounds_min_y, bounds_max_x, bounds_max_y, extent_x, extent_y};
  const float origin[2] = {view_origin_x, view_origin_y}, pan[2] = {view_pan[0], view_pan[1]}, zoom = view_zoom;
  const float ppan[2] = {picked_pan[0], picked_pan[1]}, pzoom = picked_zoom;
  float rotation[16], protation[16];
  std::copy(view_rotation, view_rotation + 16, rotation);
  std::copy(picked_rotation, picked_rotation + 16, protation);
  const bool picked_view_before = picked_view, rectangle_before = rectangle_mode;
  const int picked_before = picked_file, count_before = summary_count;
  ASSERT_GE(summary_count, 1);
  FileSummary& file = summaries[0];
  const SummaryHeader header_before = file.header;
  const float view_before[4] = {file.view_min_x, file.view_min_y, file.view_max_x, file.view_max_y};
  std::unique_ptr<FootprintTracer> footprint = std::move(file.footprint);
  const std::string markers_before = tool117_text_a, format_before = tool117_text_b;
  // One file, picked and filled; no rectangle drawn over it.
  summary_count = 1, picked_file = 0, rectangle_mode = false;
  tool117_text_b = "xyz";
  const fs::path marks = start_folder / "pick-marks.txt";

  // The seeds below once showed a map nearer to the eye than the near plane.
  std::vector<uint32_t> seeds = {422401809, 2324723520, 1080755607, 3335932456};
  for (uint32_t s = 1; s <= 12; ++s) seeds.push_back(s);
  if (const char* more = std::getenv("LAUNCHER_PICK_SEEDS")) {
    EXPECT_TRUE(seeds_named(more, &seeds)) << "LAUNCHER_PICK_SEEDS='" << more << "' names no seeds: a-b, a, or a list";
  }
  glutSetWindow(main_window);
  int markers_found = 0, filled = 0, refused = 0;
  for (const uint32_t seed : seeds) {
    std::mt19937 rng(seed);
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    // Data from a metre to 100 km wide, of any shape, anywhere on a map.
    const double w = std::pow(10.0, uniform(0, 5)), h = w * std::pow(10.0, uniform(-2, 2));
    const double cx = uniform(-1e6, 1e6), cy = uniform(0, 6e6);
    bounds_min_x = cx - w / 2, bounds_max_x = cx + w / 2, bounds_min_y = cy - h / 2, bounds_max_y = cy + h / 2;
    extent_x = float(w), extent_y = float(h);
    view_origin_x = float(cx), view_origin_y = float(cy);
    // The rotation of a turn about the map's normal and a tilt.
    auto rotate = [](float* r, double turn, double tilt) {
      const double ct = std::cos(turn), st = std::sin(turn), cl = std::cos(tilt), sl = std::sin(tilt);
      const double m[16] = {ct, st * cl, st * sl, 0, -st, ct * cl, ct * sl, 0, 0, -sl, cl, 0, 0, 0, 0, 1};
      for (int i = 0; i < 16; ++i) r[i] = float(m[i]);
    };
    // Three views a seed: the overview near its start, then the overview and
    // the file's own view anywhere the controls take them.
    for (int kind = 0; kind < 3; ++kind) {
      picked_view = kind == 2;
      const double size = std::max({w, h});
      // The filled extent: in the overview far beyond what any of these
      // views shows of the map; in the file's own view the file itself.
      const double rx = picked_view ? w / 2 : 1000 * size, ry = picked_view ? h / 2 : 1000 * size;
      const double ex0 = cx - rx, ex1 = cx + rx, ey0 = cy - ry, ey1 = cy + ry;
      file.header.min_x = ex0, file.header.max_x = ex1, file.header.min_y = ey0, file.header.max_y = ey1;
      file.view_min_x = float(ex0 - view_origin_x), file.view_max_x = float(ex1 - view_origin_x);
      file.view_min_y = float(ey0 - view_origin_y), file.view_max_y = float(ey1 - view_origin_y);
      if (kind == 0) {
        view_pan[0] = float(uniform(-0.6, 0.6)), view_pan[1] = float(uniform(-0.6, 0.6));
        view_zoom = float(uniform(-1.2, 8));
        const double turn = uniform(0, 2 * M_PI), tilt = uniform(-0.7, 0.7);
        rotate(view_rotation, turn, tilt);
      } else {
        float* p = picked_view ? picked_pan : view_pan;
        const double scale = picked_view ? 6 : 1, distance = picked_view ? 10 : 1.5;
        p[0] = float(uniform(-2, 2) * scale), p[1] = float(uniform(-2, 2) * scale);
        // From behind the map to far above it.
        const float z = float(uniform(-1.5, 6) * distance);
        (picked_view ? picked_zoom : view_zoom) = z;
        const double turn = uniform(0, 2 * M_PI), tilt = uniform(-M_PI, M_PI);
        rotate(picked_view ? picked_rotation : view_rotation, turn, tilt);
      }
      // Markers every quarter of the data's size, over eight times its size.
      const double step = size / 4;
      constexpr int kHalf = 16;
      std::string text;
      for (int j = -kHalf; j <= kHalf; ++j)
        for (int i = -kHalf; i <= kHalf; ++i) {
          char line[120];
          std::snprintf(line, sizeof line, "%.17g %.17g 0\n", cx + i * step, cy + j * step);
          text += line;
        }
      testkit::writeFile(marks, text);
      load_markers(marks.c_str(), false);
      const MapPicture m = map_picture();
      display_map();
      GLint vp[4];
      GLdouble model[16], proj[16];
      glGetIntegerv(GL_VIEWPORT, vp);
      glGetDoublev(GL_MODELVIEW_MATRIX, model);
      glGetDoublev(GL_PROJECTION_MATRIX, proj);
      const int window_h = glutGet(GLUT_WINDOW_HEIGHT);
      const std::string view = "seed " + std::to_string(seed) + (kind == 0 ? ", overview" : kind == 1 ? ", overview moved" : ", file's view");

      // Each marker found alone on the screen where it was drawn: its 3x3
      // pixels red, none of the ring around them.
      auto found = [&](int i, int j, int* px, int* py) {
        GLdouble sx, sy, sz;
        if (!gluProject(i * step + cx - view_origin_x, j * step + cy - view_origin_y, 0, model, proj, vp, &sx, &sy, &sz))
          return false;
        if (!(std::fabs(sx) < 1e6 && std::fabs(sy) < 1e6)) return false;
        const int x = int(std::floor(sx)), y = window_h - 1 - int(std::floor(sy));
        if (!m.all_around(x, y, kRed)) return false;
        for (int d = -2; d <= 2; ++d)
          for (const auto& [dx, dy] : {std::pair{d, -2}, std::pair{d, 2}, std::pair{-2, d}, std::pair{2, d}})
            if (!m.inside(x + dx, y + dy) || m.at(x + dx, y + dy) == kRed) return false;
        *px = x, *py = y;
        return true;
      };
      for (int j = 1 - kHalf; j < kHalf && !HasFailure(); ++j)
        for (int i = 1 - kHalf; i < kHalf && !HasFailure(); ++i) {
          int x, y, xe, ye, xw, yw, xn, yn, xs, ys;
          if (!found(i, j, &x, &y) || !found(i + 1, j, &xe, &ye) || !found(i - 1, j, &xw, &yw) ||
              !found(i, j + 1, &xn, &yn) || !found(i, j - 1, &xs, &ys))
            continue;
          // The screen steps of the grid's x and y here, from the picture
          // (its neighbours on both sides): only where a pixel's rounding of
          // them cannot blur a pixel's offset, away from a map seen edge-on
          // (their least stretch, the smaller singular value, of 10 pixels or
          // more).
          const double a = (xe - xw) / 2.0, b = (xn - xs) / 2.0, c = (ye - yw) / 2.0, d = (yn - ys) / 2.0;
          if (std::fabs(a * d - b * c) < 10 * std::sqrt(a * a + b * b + c * c + d * d)) continue;
          ++markers_found;
          double wx = 0, wy = 0;
          const bool picked = screen_to_world(x, y, &wx, &wy);
          EXPECT_TRUE(picked) << view << ": the marker at pixel " << x << "," << y << " is drawn, its pick refused";
          if (!picked) break;
          // The picked place's offset from the marker, in screen pixels: the
          // marker lies in the pixel picked, whose centre was picked.
          const double u = (wx - (cx + i * step)) / step, v = (wy - (cy + j * step)) / step;
          const double ox = a * u + b * v, oy = c * u + d * v;
          EXPECT_TRUE(std::fabs(ox) <= 0.75 && std::fabs(oy) <= 0.75)
              << view << ": the marker at pixel " << x << "," << y << " (" << cx + i * step << ", "
              << cy + j * step << ") picked as " << wx << ", " << wy << ": " << ox << ", " << oy << " pixels off";
        }
      // Pixels amid the fill are picked inside it; amid the background, where
      // the fill reaches further than the view, refused.
      for (int k = 0; k < 60 && !HasFailure(); ++k) {
        const int x = m.left + 1 + int(uniform(0, m.width - 2)), y = m.top + 1 + int(uniform(0, m.height - 2));
        const bool fill = m.all_around(x, y, kFill), none = m.all_around(x, y, kBackground);
        if (!fill && !none) continue;
        double wx = 0, wy = 0;
        const bool picked = screen_to_world(x, y, &wx, &wy);
        const bool in_fill = picked && wx >= ex0 && wx <= ex1 && wy >= ey0 && wy <= ey1;
        filled += fill;
        refused += none && !picked;
        if (fill)
          EXPECT_TRUE(in_fill) << view << ": pixel " << x << "," << y << " shows the fill, picked "
                               << (picked ? "" : "nowhere: refused ") << wx << ", " << wy;
        else
          EXPECT_FALSE(in_fill) << view << ": pixel " << x << "," << y << " shows no map, picked " << wx << ", "
                                << wy << " (data " << w << " x " << h << " about " << cx << ", " << cy << ")";
      }
      if (HasFailure()) {
        capture_map("launcher-pick-failed.png");
        break;
      }
    }
    if (HasFailure()) break;
  }
  // The oracle was met: markers found, the fill picked, pixels refused.
  if (!HasFailure()) {
    EXPECT_GT(markers_found, 100);
    EXPECT_GT(filled, 100);
    EXPECT_GT(refused, 50);
  }

  bounds_min_x = bounds[0], bounds_min_y = bounds[1], bounds_max_x = bounds[2], bounds_max_y = bounds[3];
  extent_x = float(bounds[4]), extent_y = float(bounds[5]);
  view_origin_x = origin[0], view_origin_y = origin[1];
  view_pan[0] = pan[0], view_pan[1] = pan[1], view_zoom = zoom;
  picked_pan[0] = ppan[0], picked_pan[1] = ppan[1], picked_zoom = pzoom;
  std::copy(rotation, rotation + 16, view_rotation);
  std::copy(protation, protation + 16, picked_rotation);
  file.header = header_before;
  file.view_min_x = view_before[0], file.view_min_y = view_before[1];
  file.view_max_x = view_before[2], file.view_max_y = view_before[3];
  file.footprint = std::move(footprint);
  summary_count = count_before, picked_file = picked_before, picked_view = picked_view_before;
  rectangle_mode = rectangle_before;
  tool117_text_a = markers_before, tool117_text_b = format_before;
  load_markers(tool117_text_a.c_str(), true);
  glutPostRedisplay();
  pump(5);
}

// A rectangle's corner pressed or released where the view draws no map (over
// a panel, outside the window, off the map in the view) is refused with a
// word: the pick ends, the rectangle as it was, also after the drag passed
// over the map. Through the window, with the
// mouse. A drag on the drawn map of a tilted view then has its corners under
// the mouse.
TEST_F(Launcher, ACornerWhereNoMapIsDrawnIsRefusedWithAWord) {
  float rotation[16];
  std::copy(view_rotation, view_rotation + 16, rotation);
  const float zoom = view_zoom;
  picked_view = false;
  rectangle_mode = true;
  glutSetWindow(main_window);
  display_map();
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  const int window_h = glutGet(GLUT_WINDOW_HEIGHT), wx0 = glutGet(GLUT_WINDOW_X), wy0 = glutGet(GLUT_WINDOW_Y);
  // A window pixel by its place in the map's part: from the left, from the top.
  auto at = [&](double fx, double fy) {
    return std::array<int, 2>{vp[0] + int(fx * vp[2]), window_h - vp[1] - vp[3] + int(fy * vp[3])};
  };
  auto tilt_by = [](double tilt) {
    const float c = float(std::cos(tilt)), s = float(std::sin(tilt));
    const float m[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    std::copy(m, m + 16, view_rotation);
  };
  auto drag = [&](std::array<int, 2> from, std::array<int, 2> to) {
    move_to(wx0 + from[0], wy0 + from[1]);
    button(1, true);
    move_to(wx0 + (from[0] + to[0]) / 2, wy0 + (from[1] + to[1]) / 2);
    move_to(wx0 + to[0], wy0 + to[1]);
    button(1, false);
    pump();
  };
  struct Case {
    const char* what;
    double tilt;
    float zoom;
    std::array<int, 2> press, release;
    const char* refused;
  };
  // Beside the map: a panel's middle (the viewport leaves room for the
  // panels on one side at least) and a place below the window.
  const int window_w = glutGet(GLUT_WINDOW_WIDTH);
  const std::array<int, 2> over_panel =
      vp[0] > 0 ? std::array<int, 2>{vp[0] / 2, window_h / 2}
      : vp[0] + vp[2] < window_w ? std::array<int, 2>{(vp[0] + vp[2] + window_w) / 2, window_h / 2}
      : vp[1] > 0 ? std::array<int, 2>{window_w / 2, window_h - vp[1] / 2}
                  : std::array<int, 2>{window_w / 2, (window_h - vp[1] - vp[3]) / 2};
  const std::array<int, 2> below_window{vp[0] + vp[2] / 2, window_h + 40};
  const Case cases[] = {
      {"pressed on the map, released over a panel", 0, 0, at(0.5, 0.5), over_panel, "released"},
      {"pressed on the map, released outside the window", 0, 0, at(0.5, 0.5), below_window, "released"},
      {"zoomed past the map: it lies behind the eye", 0, -3, at(0.5, 0.5), at(0.7, 0.7), "pressed"},
      {"the map nearer to the eye than the near plane", 0, -1.45f, at(0.5, 0.5), at(0.7, 0.7), "pressed"},
      {"pressed on the map, released above the horizon", -1.45, 0, at(0.5, 0.9), at(0.5, 0.03), "released"},
      {"pressed below the horizon beyond the far plane", -1.1, 5, at(0.2, 0.02), at(0.8, 0.66), "pressed"},
  };
  for (const Case& c : cases) {
    tilt_by(c.tilt);
    view_zoom = c.zoom;
    rect_min_x = 10, rect_min_y = 20, rect_max_x = 30, rect_max_y = 40;
    order_rectangle();
    mouse_mode = 1;
    display_map();
    drag(c.press, c.release);
    char said[400];
    std::snprintf(said, sizeof said, launcher_tables::corner_off_map_format, c.refused);
    EXPECT_EQ(shown_message(), said) << c.what;
    EXPECT_EQ(mouse_mode, 0) << c.what << ": the pick ends";
    EXPECT_EQ((std::array<double, 4>{rect_min_x, rect_min_y, rect_max_x, rect_max_y}),
              (std::array<double, 4>{10, 20, 30, 40}))
        << c.what;
    EXPECT_EQ(controls.rect_max_y->get_double_val(), 40) << c.what << ": the fields show the rectangle kept";
    if (c.refused == std::string("released")) capture_map("launcher-map-corner-refused.png");
  }
  // Tilted far towards the horizon, the map's top beyond the far plane: a
  // drag between two places on the drawn map.
  tilt_by(-1.1);
  view_zoom = 5;
  mouse_mode = 1;
  const std::array<int, 2> a = at(0.2, 0.4), b = at(0.8, 0.66);
  drag(a, b);
  EXPECT_EQ(mouse_mode, 0);
  // The picture: the rectangle's red outline at both ends of the drag.
  for (const auto& p : {a, b}) {
    bool red = false;
    for (int dy = -1; dy <= 1 && !red; ++dy)
      for (int dx = -1; dx <= 1 && !red; ++dx) red = pixel(wx0 + p[0] + dx, wy0 + p[1] + dy) == kRed;
    EXPECT_TRUE(red) << "at " << p[0] << "," << p[1] << ": " << rect_min_x << " " << rect_min_y << " " << rect_max_x
                     << " " << rect_max_y;
  }
  capture_map("launcher-map-rectangle-tilted.png");
  rectangle_mode = false;
  mouse_mode = 0;
  std::copy(rotation, rotation + 16, view_rotation);
  view_zoom = zoom;
  glutPostRedisplay();
  pump(5);
}

TEST_F(Launcher, MarkersShowRedAndOverlaysBlue) {
  picked_file = 0;
  picked_view = false;
  // A marker at (150, 80), and an overlay line across the gap at y = 20.
  testkit::writeFile(start_folder / "marks.txt", "150 80 0\nnot a point\n");
  testkit::writeFile(start_folder / "line.txt", "120 20\n180 20\n");
  const std::string markers_before = tool117_text_a;
  tool117_text_a = (start_folder / "marks.txt").string();
  tool117_text_b = "xyz";
  control_changed(170);   // the marker file named
  load_overlay((start_folder / "line.txt").c_str());
  ASSERT_NE(overlay, nullptr);
  int sx, sy;
  world_to_screen(150, 80, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{255, 0, 0}));
  // Read when named, not at each redraw: a changed file shows once it is
  // named again.
  testkit::writeFile(start_folder / "marks.txt", "150 50 0\n");
  world_to_screen(150, 80, &sx, &sy);
  EXPECT_EQ(pixel(sx, sy), (std::array<int, 3>{255, 0, 0})) << "read again at a redraw";
  control_changed(170);
  world_to_screen(150, 80, &sx, &sy);
  EXPECT_NE(pixel(sx, sy), (std::array<int, 3>{255, 0, 0}));
  world_to_screen(150, 20, &sx, &sy);
  bool blue = false;
  for (int dy = -1; dy <= 1 && !blue; ++dy) blue = pixel(sx, sy + dy) == std::array<int, 3>{0, 0, 255};
  EXPECT_TRUE(blue);
  capture_map("launcher-map-overlay.png");
  load_overlay("");
  EXPECT_EQ(overlay, nullptr);
  tool117_text_a = markers_before;
  load_markers(tool117_text_a.c_str(), true);
}

GLUI_EditText* field_named(GLUI_Node* node, const char* name) {
  for (GLUI_Control* c : node->children()) {
    if (auto* f = dynamic_cast<GLUI_EditText*>(c); f && std::strcmp(f->get_name(), name) == 0) return f;
    if (GLUI_EditText* f = field_named(c, name)) return f;
  }
  return nullptr;
}

// The numbers users meet in these fields are shown whole: a cell size of
// millions of points, a false easting in feet, parallels to the ten-thousandth.
TEST_F(Launcher, FieldsShowTheirNumbersWhole) {
  namespace L = launcher_tables::labels;
  GLUI_EditText* cell_points = field_named(controls.tool_rollout[97 - kFirstTool], L::t97_1);
  GLUI_EditText* points = field_named(controls.tool_rollout[103 - kFirstTool], L::t103_2);
  ASSERT_NE(cell_points, nullptr);
  ASSERT_NE(points, nullptr);
  struct Case {
    GLUI_EditText* field;
    double value;
    const char* text;
  } cases[] = {
      {cell_points, 5000000, "5000000"},       {cell_points, 20000000, "20000000"},
      {points, 1000000, "1000000"},            {points, 250000000, "250000000"},
      {controls.projection_value[0], 6561666.667, "6561666.667"},
      {controls.projection_value[1], -1640419.948, "-1640419.948"},
      {controls.projection_value[2], 33.75, "33.75"},
      {controls.projection_value[3], -118.3333, "-118.3333"},
      {controls.projection_value[4], 34.0333, "34.0333"},
      {controls.projection_value[5], 35.4667, "35.4667"},
      {controls.projection_value[6], 0.99996, "0.99996"},
      {controls.option_value_1, 312345678.9, "312345678.9"},
      {controls.option_value_2, 480000.55, "480000.55"},
  };
  controls.tool_rollout[97 - kFirstTool]->open();
  controls.tool_rollout[103 - kFirstTool]->open();
  controls.filter_rollout->open();
  controls.transform_rollout->open();
  controls.projection_rollout->open();
  controls.right_panel->layout();
  controls.left_panel->layout();
  std::vector<double> kept;
  for (const Case& c : cases) {
    kept.push_back(c.field->get_double_val());
    c.field->set_double_val(c.value);
    EXPECT_STREQ(c.field->get_text(), c.text);
    EXPECT_EQ(c.field->displayed_text(), c.text) << c.field->get_name();
  }
  bring_into_view(controls.right_panel, points);
  capture(controls.right_panel, shot("launcher-right-numbers.png"));
  pump(5);
  capture(controls.left_panel, shot("launcher-left-numbers.png"));
  for (size_t i = 0; i < std::size(cases); ++i) cases[i].field->set_double_val(kept[i]);
  controls.tool_rollout[97 - kFirstTool]->close();
  controls.tool_rollout[103 - kFirstTool]->close();
  controls.filter_rollout->close();
  controls.transform_rollout->close();
  controls.projection_rollout->close();
  controls.right_panel->set_scroll(0);
}

// A parse string with a letter it does not know is said once, not once per
// marker and redraw.
TEST_F(Launcher, AnUnknownMarkerLetterIsSaidOncePerParseString) {
  testkit::writeFile(start_folder / "marks3.txt", "150 80 0\n160 80 0\n170 80 0\n");
  const std::string markers_before = tool117_text_a, format_before = tool117_text_b;
  tool117_text_a = (start_folder / "marks3.txt").string();
  auto told = [](const char* format) {
    tool117_text_b = format;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) {
      glutPostWindowRedisplay(main_window);
      pump(3);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    size_t n = 0;
    for (size_t at = 0; (at = said.find("unknown marker field letter", at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(told("xyq"), 1u);
  EXPECT_EQ(told("xyq"), 0u) << "said already";
  EXPECT_EQ(told("qxy"), 1u) << "another parse string";
  tool117_text_a = markers_before, tool117_text_b = format_before;
}

TEST_F(Launcher, InformationFieldsShowThePickedFile) {
  ASSERT_GE(summary_count, 1);
  FileSummary& s = summaries[0];
  const SummaryHeader kept = s.header;
  const uint32_t kept_version = s.vennik_version;
  s.header.number_of_point_records = 0;
  s.header.extended_number_of_point_records = 5000000000ull;
  s.vennik_version = pack_vennik_version(3, 4, 4, 50000);
  picked_file = 0;
  show_info_panel();
  auto text = [](int k) { return std::string(controls.info[k]->get_text()); };
  EXPECT_EQ(text(5), "5000000000 points") << "the whole count";
  EXPECT_EQ(text(10), "compressed 3.4 r4, chunk 50000");
  EXPECT_EQ(text(0), "version 1.2");
  EXPECT_EQ(text(7), "x 0 to 100");
  // Every digit: offsets and scales as they are, LAS 1.4 formats 6 to 10
  // with their extended return counts.
  s.header.y_offset = 5420000;
  s.header.x_scale_factor = 0.001;
  s.header.max_y = 5420150.67;
  s.header.point_data_format = 6;
  s.header.extended_number_of_points_by_return[0] = 6000000000ull;
  s.header.extended_number_of_points_by_return[4] = 7;
  show_info_panel();
  EXPECT_EQ(text(20), "offset 0 5420000 0");
  EXPECT_EQ(text(21), "scale 0.001 0.01 0.01");
  EXPECT_EQ(text(15), "returns 1: 6000000000");
  EXPECT_EQ(text(19), "returns 5: 7");
  EXPECT_EQ(text(8), "y 0 to 5420150.67");
  // Bounds a writer summed up carry digits beyond the file's precision:
  // shown as the file stores coordinates.
  s.header.min_x = 480000.16000000003;
  s.header.max_z = 219.02000000001;
  show_info_panel();
  EXPECT_EQ(text(7), "x 480000.16 to 100");
  EXPECT_EQ(text(9), "z 0 to 219.02");
  EXPECT_EQ(text(22), "no projection keys");
  EXPECT_EQ(text(23), "") << "no units known";
  EXPECT_EQ(fs::path(controls.status->get_text()).filename(), "west.las");
  capture(controls.left_panel, shot("launcher-left-info.png"));
  picked_file = 7;   // out of range: the first texts again
  show_info_panel();
  EXPECT_EQ(text(0), "version");
  EXPECT_EQ(text(5), launcher_tables::info_no_points);
  EXPECT_EQ(text(10), "compression");
  EXPECT_STREQ(controls.status->get_text(), launcher_tables::status_initial);
  s.header = kept;
  s.vennik_version = kept_version;
  picked_file = 0;
  show_info_panel();
  EXPECT_EQ(text(5), "4 points");
  EXPECT_EQ(text(10), "not compressed");
}

// ----- Control callbacks and the tool runner.

TEST_F(Launcher, OptionListsAreBuiltAndTrimmedByClicks) {
  LauncherControls& c = controls;
  c.option_1[1]->set_int_val(3);   // only_z_at_least takes a value
  c.option_1[0]->set_int_val(2);
  control_changed(11);
  EXPECT_EQ(option_choice_1a, 0) << "the siblings go back to their first entry";
  EXPECT_TRUE(c.option_value_1->enabled());
  EXPECT_TRUE(c.option_add_1->enabled());
  option_value_1 = 0.1;
  control_changed(13);
  c.option_1[1]->set_int_val(6);   // only_last_return takes none
  control_changed(11);
  control_changed(13);
  ASSERT_EQ(option_items_1.size(), 2u);
  EXPECT_EQ(option_items_1[0], (std::vector<std::string>{"only_z_at_least", "0.1"}));
  EXPECT_EQ(option_items_1[1], std::vector<std::string>{"only_last_return"});
  EXPECT_STREQ(c.option_list_1->items()[0].text.c_str(), "only_z_at_least 0.1");
  EXPECT_FALSE(c.option_add_1->enabled());
  EXPECT_EQ(option_choice_1b, 0);
  // A click remembers, a click on another moves, a second click removes.
  for (int line : {0, 1, 1}) {
    c.option_list_1->set_current_item(line);
    control_changed(14);
  }
  ASSERT_EQ(option_items_1.size(), 1u);
  EXPECT_EQ(option_items_1[0][0], "only_z_at_least");
  // A line too long for the list keeps its value.
  c.option_1[2]->set_int_val(4);   // only_gps_time_at_least
  control_changed(12);
  option_value_1 = 312345678.9;
  control_changed(13);
  ASSERT_EQ(option_items_1.size(), 2u);
  c.filter_rollout->open();
  c.left_panel->layout();
  const std::string line = c.option_list_1->displayed_text(1);
  EXPECT_TRUE(line.ends_with("... 312345678.9")) << line;
  c.filter_rollout->close();
  option_items_1.clear();
  c.option_list_1->delete_all();
}

TEST_F(Launcher, CallbacksEnableTheControlsThatDependOnThem) {
  LauncherControls& c = controls;
  ToolValues& t = tool;
  struct Case {
    const char* what;
    std::function<void()> set;
    int id;
    std::vector<std::pair<GLUI_Control*, bool>> enabled;
  } cases[] = {
      {"all files", [] { input_mode = 1; }, 94, {{c.output_switch, true}}},
      {"picked file", [] { input_mode = 0; }, 94, {{c.output_switch, false}, {c.output_text, true}}},
      {"output switch", [] { output_switch = 1; }, 95, {{c.output_text, true}}},
      {"T98.6 = 1", [&] { t.t98_6 = 1; }, 121, {{c.t98_7, true}, {c.t98_8, false}}},
      {"T98.7", [&] { t.t98_7 = 1; }, 122, {{c.t98_8, true}, {c.t98_9, true}}},
      {"T98.6 = 0", [&] { t.t98_6 = 0; }, 121, {{c.t98_7, false}, {c.t98_8, false}, {c.t98_9, false}}},
      {"T98.2 = 7", [&] { t.t98_2 = 7; }, 123, {{c.t98_3, false}}},
      {"T101.2", [&] { t.t101_2 = 1; }, 145, {{c.t101_3, false}, {c.t101_4, false}, {c.t101_5, false}}},
      {"T103.1", [&] { t.t103_1 = 1; }, 140, {{c.t103_2, true}, {c.t103_3, true}}},
      {"T104.2 = 8", [&] { t.t104_2 = 8; }, 130, {{c.t104_3, false}, {c.t104_4, true}}},
      {"T105.19", [&] { t.t105_19 = 1; }, 115, {{c.t105_20, true}}},
      {"T107.5 = 2", [&] { t.t107_5 = 2; }, 180, {{c.t107_6, true}, {c.t107_7, false}}},
      {"T108.3", [&] { t.t108_3 = 1; }, 217, {{c.t108_4, true}}},
      {"T108.5", [&] { t.t108_5 = 1; }, 118, {{c.t108_6, true}}},
      {"T108.7", [&] { t.t108_7 = 1; }, 120, {{c.t108_8, true}}},
      {"T110.3", [&] { t.t110_3 = 1; }, 151, {{c.t110_4, true}}},
      {"T112.3", [&] { t.t112_3 = 1; }, 161, {{c.t112_2, false}, {c.t112_4, true}, {c.t112_5, true}}},
      {"T112.2 with T112.3 clear", [&] { t.t112_3 = 0, t.t112_2 = 1; }, 160,
       {{c.t112_3, false}, {c.t112_4, false}}},
      {"T117.6 = 2", [&] { t.t117_6 = 2; }, 171, {{c.t117_7, true}}},
      {"T106.1 = 1", [&] { t.t106_1 = 1; }, 300, {{c.t106_2, false}}},
      {"projection 4", [] { projection_kind = 4; }, 40,
       {{c.projection_choice, true}, {c.projection_unit_2, true}, {c.projection_zone, false}}},
      {"projection 7", [] { projection_kind = 7; }, 40,
       {{c.projection_value[6], true}, {c.projection_value[4], false}, {c.projection_unit_1, true}}},
  };
  for (const Case& k : cases) {
    k.set();
    control_changed(k.id);
    for (auto [control, on] : k.enabled) EXPECT_EQ(control->enabled(), on) << k.what;
  }
  t.t117_6 = 1;
  control_changed(171);
  EXPECT_FLOAT_EQ(t.t117_7, 0.5f);
  EXPECT_FALSE(c.t117_7->enabled());
  EXPECT_EQ(projection_choice, 2);
  // Projection kinds 1 to 3 fill the zones.
  projection_kind = 1;
  control_changed(40);
  ASSERT_EQ(c.projection_zone->items().size(), 60u);
  EXPECT_EQ(c.projection_zone->items().back().id, 60);
  EXPECT_EQ(projection_zone, 1);
  EXPECT_TRUE(c.projection_flag->enabled());
  projection_kind = 3;
  control_changed(40);
  EXPECT_EQ(c.projection_zone->items()[0].id, 0);
  EXPECT_STREQ(c.projection_zone->items()[0].text.c_str(), CoordinateProjector::lcc_zone_name_nad27(0));
  bool tm_zones = false;
  for (const auto& item : c.projection_zone->items()) tm_zones |= item.id == 100;
  EXPECT_TRUE(tm_zones);
  EXPECT_EQ(projection_unit_1, 1);
  projection_kind = 0;
  control_changed(40);
  reset_tool_values();
  input_mode = 1, output_switch = 0;
  control_changed(95);
}

TEST_F(Launcher, RectangleAndTileModes) {
  LauncherControls& c = controls;
  rect_min_x = 10, rect_min_y = 20;
  control_changed(20);
  EXPECT_TRUE(rectangle_mode);
  EXPECT_TRUE(c.rect_min_x->enabled());
  EXPECT_TRUE(c.tile_switch->enabled());
  EXPECT_TRUE(c.rect_max_x->enabled());
  EXPECT_STREQ(c.rect_switch->get_name(), launcher_tables::rect_on_label);
  tile_size = 250;
  control_changed(23);
  EXPECT_DOUBLE_EQ(rect_max_x, 260) << "the tile is placed at once";
  EXPECT_DOUBLE_EQ(rect_max_y, 270);
  EXPECT_TRUE(c.tile_size->enabled());
  EXPECT_FALSE(c.rect_max_x->enabled());
  control_changed(23);
  control_changed(20);
  EXPECT_FALSE(rectangle_mode);
  EXPECT_FALSE(c.rect_min_x->enabled());
  EXPECT_FALSE(c.tile_switch->enabled());
}

TEST_F(Launcher, ParseStringAndBoxesFollowEachOther) {
  LauncherControls& c = controls;
  c.t105_box[3]->set_int_val(1);   // t
  control_changed(111);
  EXPECT_EQ(parse_string_text, "xyzt");
  c.t105_17->set_text("intensity");
  control_changed(112);
  std::string set;
  for (int i = 0; i < 16; ++i)
    if (tool.t105_box[i]) set += launcher_tables::parse_codes[i];
  EXPECT_EQ(set, "ytine") << "every code inside the word";
  parse_string_text = "xyz0";
  control_changed(112);
  EXPECT_EQ(tool.t105_21, 1);
  EXPECT_TRUE(c.t105_22->enabled());
  reset_tool_values();
  parse_string_text = "xyz";
  control_changed(112);
}

TEST_F(Launcher, OverlayFieldLoadsTheNamedFile) {
  testkit::writeFile(start_folder / "area.txt", "0 0\n10 0\n");
  overlay_file_text = (start_folder / "area.txt").string();
  control_changed(150);
  EXPECT_NE(overlay, nullptr);
  overlay_file_text = "plan.doc";
  testing::internal::CaptureStderr();
  control_changed(150);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("plan.doc"), std::string::npos);
  EXPECT_EQ(overlay, nullptr);
  overlay_file_text = launcher_tables::overlay_initial;
}

// A folder of the launcher's own with the recording stand-in as tool 114.
struct ToolFolder {
  testkit::TempDir dir;
  std::string was = program_directory;
  explicit ToolFolder(std::initializer_list<int> ids = {114}) {
    for (int id : ids) fs::copy_file(RECORDING_TOOL, dir / launcher_tables::tool_name(id));
    testkit::writeFile(dir / "gaulden_README.md", "# gaulden\n\nkeeps the first or last returns\n");
    program_directory = dir.path().string();
    setenv("RECORDING_TOOL_LOG", (dir / "record.log").c_str(), 1);
  }
  ~ToolFolder() {
    program_directory = was;
    unsetenv("RECORDING_TOOL_LOG");
  }
};

GLUI_Button* button_with_id(GLUI_Node* node, int id) {
  for (GLUI_Control* c : node->children()) {
    if (auto* b = dynamic_cast<GLUI_Button*>(c); b && b->get_id() == id) return b;
    if (GLUI_Button* b = button_with_id(c, id)) return b;
  }
  return nullptr;
}

TEST_F(Launcher, RunButtonsOpenTheDialogThatRunsOrDiscards) {
  ToolFolder tools;
  input_mode = 1;   // two files: the list file
  GLUI_Button* run = controls.tool_run[114 - kFirstTool];
  bring_into_view(controls.right_panel, run);
  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  pump(20);
  glutSetWindow(confirm_dialog->get_glut_window_id());
  EXPECT_EQ(glutGet(GLUT_WINDOW_X), 0);
  EXPECT_EQ(glutGet(GLUT_WINDOW_Y), 50);
  EXPECT_TRUE(fs::exists(list_file_path()));
  capture(confirm_dialog, shot("launcher-confirm.png"));
  GLUI* first = confirm_dialog;
  testing::internal::CaptureStderr();
  click(controls.right_panel, run);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("waiting for confirmation"), std::string::npos);
  EXPECT_EQ(confirm_dialog, first) << "a second press changes nothing";
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 2));
  pump();
  EXPECT_EQ(confirm_dialog, nullptr);
  EXPECT_FALSE(fs::exists(list_file_path())) << "cancel removes the list file";
  EXPECT_FALSE(fs::exists(tools.dir / "record.log"));

  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  EXPECT_EQ(confirm_dialog, nullptr);
  const std::string log = testkit::readFile(tools.dir / "record.log");
  EXPECT_EQ(log.substr(0, log.find('\0')), start_folder.string()) << "run in the start folder";
  EXPECT_NE(log.find(std::string("-lof") + '\0' + list_file_path()), std::string::npos);
  EXPECT_FALSE(fs::exists(list_file_path())) << "the list file is gone after the run";
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

// Selects what a field holds, types over it and presses Enter.
void type_into(GLUI* g, GLUI_EditText* f, const char* text) {
  click(g, f, -5);
  key(XK_a, true);
  key(XK_BackSpace);
  type(text);
  key(XK_Return);
  pump(5);
}

// Presses the tool's run button and then the dialog's: the arguments the
// recording tool received, after its folder.
std::vector<std::string> run_confirmed(int id, const ToolFolder& tools) {
  fs::remove(tools.dir / "record.log");
  GLUI* p = controls.right_panel;
  GLUI_Button* run = controls.tool_run[id - kFirstTool];
  controls.tool_rollout[id - kFirstTool]->open();
  p->layout();
  p->set_scroll(std::max(0, run->y_abs - p->window_h() / 2));
  pump(5);
  click(p, run);
  if (!confirm_dialog) return {"no dialog"};
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  std::string log = testkit::readFile(tools.dir / "record.log");
  std::vector<std::string> args;
  for (size_t b = log.find('\0') + 1, e; b < log.size() && (e = log.find('\0', b)) != std::string::npos; b = e + 1)
    args.push_back(log.substr(b, e - b));
  return args;
}

// The value after an option, or "(none)".
std::string after(const std::vector<std::string>& args, const std::string& option) {
  const auto it = std::find(args.begin(), args.end(), option);
  return it != args.end() && it + 1 != args.end() ? *(it + 1) : "(none)";
}

// The colour inside a field's box, right of its text.
std::array<int, 3> box_colour(GLUI* g, GLUI_EditText* f) {
  int sx, sy;
  control_pos(g, f, -5, 4, &sx, &sy);
  return pixel(sx, sy);
}

// Numbers typed as users type them reach the tool as the fields show them:
// a decimal comma is a point, what is no number is refused (red) and kept
// out of the command, a value past the limit is shown clamped (amber).
TEST_F(Launcher, JourneyTypedNumbersAreSentAsTheFieldsShowThem) {
  namespace L = launcher_tables::labels;
  ToolFolder tools({102, 112, 113});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  const ToolValues before = tool;
  GLUI* p = controls.right_panel;
  GLUI_EditText* distance = field_named(controls.tool_rollout[113 - kFirstTool], L::t113_3_4[1]);
  GLUI_EditText* tolerance = field_named(controls.tool_rollout[102 - kFirstTool], L::t102_1);
  ASSERT_NE(distance, nullptr);
  ASSERT_NE(tolerance, nullptr);

  bring_into_view(p, distance);
  type_into(p, distance, "12,5");
  EXPECT_EQ(distance->displayed_text(), "12.5");
  EXPECT_EQ(distance->input_state(), GLUI_EditText::INPUT_TAKEN);
  EXPECT_EQ(box_colour(p, distance), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(after(run_confirmed(113, tools), "-distance"), "12.5");

  bring_into_view(p, tolerance);
  type_into(p, tolerance, "312345678.9");
  EXPECT_EQ(tool.t102_1, 1000000);
  EXPECT_EQ(tolerance->input_state(), GLUI_EditText::INPUT_CLAMPED);
  double shown = 0;
  EXPECT_TRUE(numtext::read_whole_number(tolerance->displayed_text(), shown) && shown == 1000000)
      << "shown: '" << tolerance->displayed_text() << "'";
  EXPECT_EQ(box_colour(p, tolerance), (std::array<int, 3>{255, 224, 140})) << "clamped";
  capture(p, shot("launcher-typed-clamped.png"));
  EXPECT_EQ(after(run_confirmed(102, tools), "-tolerance"), "1000000");

  // vellor's "between" pair.
  tool.t112_2 = tool.t112_3 = 0;
  control_changed(160);
  control_changed(161);
  bring_into_view(p, controls.t112_5);
  click(p, controls.t112_3);
  ASSERT_TRUE(controls.t112_4->enabled());
  type_into(p, controls.t112_4, "12,5");
  type_into(p, controls.t112_5, "abc");
  EXPECT_EQ(controls.t112_4->displayed_text(), "12.5");
  EXPECT_EQ(controls.t112_5->displayed_text(), "") << "the empty value before it stays";
  EXPECT_EQ(controls.t112_5->input_state(), GLUI_EditText::INPUT_REFUSED);
  EXPECT_EQ(box_colour(p, controls.t112_5), (std::array<int, 3>{255, 199, 199})) << "refused";
  capture(p, shot("launcher-typed-refused.png"));
  const std::vector<std::string> args = run_confirmed(112, tools);
  EXPECT_EQ(after(args, "-from"), "12.5");
  EXPECT_EQ(after(args, "-to"), "(none)");

  click(p, controls.t112_3);
  tool = before;
  tool112_text_a.clear(), tool112_text_b.clear();
  input_mode = input_before;
  for (int id : {102, 112, 113}) controls.tool_rollout[id - kFirstTool]->close();
  p->set_scroll(0);
  pump(5);
}

// An option list takes no value its field refused and none outside the
// option's range: nothing is added and the window says why, with the
// range. The one check serves the filter, transform and tool 104 lists.
TEST_F(Launcher, RefusedAndOutOfRangeOptionValuesAreNotAdded) {
  LauncherControls& c = controls;
  GLUI* l = c.left_panel;
  c.option_1[0]->set_int_val(10);   // only_random_fraction
  control_changed(10);
  bring_into_view(l, c.option_value_1);
  type_into(l, c.option_value_1, "nan");
  EXPECT_EQ(c.option_value_1->input_state(), GLUI_EditText::INPUT_REFUSED);
  EXPECT_NE(shown_message().find("'nan' is no number"), std::string::npos) << shown_message();
  capture(l, shot("launcher-option-refused.png"));
  control_changed(13);
  EXPECT_TRUE(option_items_1.empty()) << "a refused value is not added as the field's old one";
  EXPECT_EQ(shown_message(), "ERROR: 'only_random_fraction' is not added: its value was refused ('nan' is no number)");
  for (const char* typed : {"1.5", "-0.5", "7"}) {
    type_into(l, c.option_value_1, typed);
    control_changed(13);
    EXPECT_TRUE(option_items_1.empty()) << typed;
    EXPECT_EQ(shown_message(), std::string("ERROR: 'only_random_fraction ") + typed +
                                   "' is not added: it takes a number from 0 to 1");
  }
  type_into(l, c.option_value_1, "0.25");
  control_changed(13);
  EXPECT_EQ(option_items_1, (std::vector<std::vector<std::string>>{{"only_random_fraction", "0.25"}}));
  // The transform list and tool 104's list, by the same check.
  c.option_2[0]->set_int_val(7);   // set_classification
  control_changed(31);
  c.option_value_2->set_double_val(300);
  control_changed(33);
  EXPECT_TRUE(option_items_2.empty());
  EXPECT_EQ(shown_message(), "ERROR: 'set_classification 300' is not added: it takes a whole number from 0 to 255");
  c.t104_2->set_int_val(4);   // set_creation_day
  control_changed(130);
  c.t104_3->set_double_val(0);
  control_changed(131);
  EXPECT_TRUE(tool104_items.empty());
  EXPECT_EQ(shown_message(), "ERROR: 'set_creation_day 0' is not added: it takes a whole number from 1 to 366");
  option_items_1.clear(), option_items_2.clear(), tool104_items.clear();
  c.option_list_1->delete_all();
  for (GLUI_Listbox* b : {c.option_1[0], c.option_2[0]}) b->set_int_val(0);
  c.t104_2->set_int_val(0);
  c.filter_rollout->close();
  l->set_scroll(0);
  pump(5);
}

// A tile size past the field's limit is clamped to it, marked amber, and
// the window says what the field took.
TEST_F(Launcher, ATileSizeBeyondItsLimitIsClampedWithAWord) {
  const double size_before = tile_size;
  rect_min_x = 10, rect_min_y = 20;
  control_changed(20);
  control_changed(23);
  ASSERT_TRUE(controls.tile_size->enabled());
  type_into(controls.bottom_panel, controls.tile_size, "1e12");
  EXPECT_EQ(tile_size, 10000000);
  EXPECT_EQ(controls.tile_size->input_state(), GLUI_EditText::INPUT_CLAMPED);
  EXPECT_EQ(shown_message(), "WARNING: 'size': 1e12 lies beyond its limits; the field takes 10000000");
  EXPECT_DOUBLE_EQ(rect_max_x, 10000010);
  const std::vector<uint8_t> shot_pixels = capture(controls.bottom_panel, shot("launcher-bottom-tile-clamped.png"));
  size_t amber = 0;
  for (size_t i = 0; i + 2 < shot_pixels.size(); i += 3)
    amber += shot_pixels[i] == 255 && shot_pixels[i + 1] == 224 && shot_pixels[i + 2] == 140;
  EXPECT_GT(amber, 100u) << "the field is marked";
  control_changed(23);
  control_changed(20);
  controls.tile_size->set_double_val(size_before);
  EXPECT_EQ(tile_size, size_before);
}

// While a command waits for confirmation the picked file stays: another
// pick is held, with a word, so that the header shown is the one the dialog
// runs on.
TEST_F(Launcher, APickWaitsWhileACommandWaits) {
  ToolFolder tools;
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  show_info_panel();
  const std::string status = controls.status->get_text();
  GLUI_Button* run = controls.tool_run[114 - kFirstTool];
  bring_into_view(controls.right_panel, run);
  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  controls.file_list->set_current_item(1);
  control_changed(1);
  EXPECT_EQ(picked_file, 0);
  EXPECT_EQ(controls.file_list->get_current_item(), 0);
  EXPECT_EQ(controls.status->get_text(), status);
  EXPECT_EQ(shown_message(), launcher_tables::command::pick_with_dialog);
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  const std::string log = testkit::readFile(tools.dir / "record.log");
  EXPECT_NE(log.find(std::string("-i") + '\0' + (start_folder / "west.las").string()), std::string::npos);
  controls.file_list->set_current_item(1);
  control_changed(1);
  EXPECT_EQ(picked_file, 1) << "answered, the pick is free again";
  picked_file = 0;
  controls.file_list->set_current_item(0);
  show_info_panel();
  input_mode = input_before;
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
  pump(5);
}

// A rectangle picked on the map: its four corners are shown whole, to the
// file's precision (scale 0.01), and the command gets what they show.
TEST_F(Launcher, JourneyAPickedRectangleIsShownAndSentAsTheFileStoresIt) {
  ToolFolder tools({114});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  click(controls.bottom_panel, controls.rect_pick);
  ASSERT_TRUE(rectangle_mode);
  ASSERT_EQ(mouse_mode, 1);
  int x0, y0, x1, y1;
  world_to_screen(280.3, 90.7, &x0, &y0);
  world_to_screen(20.2, 10.1, &x1, &y1);
  move_to(x0, y0);
  button(1, true);
  move_to((x0 + x1) / 2, (y0 + y1) / 2);
  move_to(x1, y1);
  button(1, false);
  pump();
  EXPECT_NEAR(rect_min_x, 20.2, 2);
  EXPECT_NEAR(rect_max_y, 90.7, 2);
  GLUI_EditText* corners[] = {controls.rect_min_x, controls.rect_min_y, controls.rect_max_x, controls.rect_max_y};
  std::vector<std::string> shown;
  for (GLUI_EditText* f : corners) {
    shown.push_back(f->displayed_text());
    EXPECT_EQ(shown.back(), f->get_text()) << f->get_name() << " shows its whole value";
    const size_t point = shown.back().find('.');
    EXPECT_TRUE(point == std::string::npos || shown.back().size() - point - 1 <= 2) << shown.back();
  }
  capture(controls.bottom_panel, shot("launcher-rectangle-fields.png"));
  const std::vector<std::string> args = run_confirmed(114, tools);
  const auto inside = std::find(args.begin(), args.end(), launcher_tables::command::rectangle);
  ASSERT_LE(inside + 5, args.end()) << testing::PrintToString(args);
  EXPECT_EQ(std::vector<std::string>(inside + 1, inside + 5), shown);
  control_changed(20);
  input_mode = input_before;
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

// Every tool's command holds only values that the panels show for it: its
// own rollout, the run settings, the left and bottom panels. Each text field
// of every tool holds a text of its own, so that a value of another tool's
// panel would be seen.
TEST_F(Launcher, EveryToolSendsOnlyWhatItsPanelShows) {
  ToolFolder tools({96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114,
                    115, 116, 117});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  testkit::writeFile(start_folder / "marks.txt", "150 80 0\n");
  std::vector<std::pair<std::string*, std::string>> texts = {
      {&tool117_text_a, "marks.txt"}, {&tool117_text_b, "xyzq"}, {&tool117_text_c, "name117"},
      {&tool98_text, "text98"},       {&tool100_text, "grid100"}, {&tool103_text, "tiles103"},
      {&tool105_text, "text105"},     {&overlay_file_text, "clip110.shp"}};
  for (auto& [text, value] : texts) std::swap(*text, value);
  const ToolValues before = tool;
  tool.t98_6 = 1, tool.t98_7 = 1, tool.t103_1 = 1, tool.t105_21 = 1, tool.t110_3 = 1, tool.t117_3 = 1;
  for (int id = kFirstTool; id < kFirstTool + kToolCount; ++id) {
    ToolCommand c;
    ASSERT_TRUE(build_tool_command(id, c)) << launcher_tables::tool_name(id);
    EXPECT_EQ(values_not_shown(id, c), std::vector<std::string>{}) << c.text;
  }
  // A value that no panel shows is found.
  ToolCommand c;
  ASSERT_TRUE(build_tool_command(114, c));
  c.add("-parse"), c.add("xyzq");
  EXPECT_EQ(values_not_shown(114, c), std::vector<std::string>{"xyzq"});
  tool = before;
  for (auto& [text, value] : texts) std::swap(*text, value);
  input_mode = input_before;
}

TEST_F(Launcher, HelpButtonsShowOneHelpTextAtATime) {
  ToolFolder tools;
  // The first tool's button too.
  testkit::writeFile(tools.dir / "quistal_README.md", "# quistal\n");
  show_tool_help(kFirstTool);
  ASSERT_NE(help_window, nullptr) << "the first tool's help text";
  show_tool_help(2);
  EXPECT_EQ(help_window, nullptr);
  GLUI_Button* help = controls.tool_help[114 - kFirstTool];
  bring_into_view(controls.right_panel, help);
  click(controls.right_panel, help);
  ASSERT_NE(help_window, nullptr);
  GLUI_List* lines = nullptr;
  for (GLUI_Control* c : help_window->get_main_panel()->children())
    if (auto* l = dynamic_cast<GLUI_List*>(c)) lines = l;
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->items().size(), 3u);
  EXPECT_EQ(lines->items()[2].text, "keeps the first or last returns");
  pump(20);
  capture(help_window, shot("launcher-help.png"));
  GLUI* first = help_window;
  testing::internal::CaptureStderr();
  click(controls.right_panel, help);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("open already"), std::string::npos);
  EXPECT_EQ(help_window, first);
  click(help_window, button_with_id(help_window->get_main_panel(), 2));
  pump();
  EXPECT_EQ(help_window, nullptr);
  testing::internal::CaptureStderr();
  show_tool_help(115);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("trevisk_README.md"), std::string::npos) << "no such file";
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

// How a run went shows in the window's message line, pressed through the
// run button and the dialog: a refused command, a tool that fails, one that
// succeeds.
TEST_F(Launcher, TheEndOfEveryRunShowsInTheWindow) {
  // The message lines hold none of the earlier tests' messages: one of them
  // coming again would be counted ("... (2 times)") instead of listed anew.
  for (int i = 0; i < kMessageLines; ++i) show_message("before the runs, line %d", i);
  ToolFolder tools;
  input_mode = 0;   // the picked file
  picked_file = 0;
  GLUI_Button* run = controls.tool_run[114 - kFirstTool];
  const struct {
    const char* what;
    bool outside;   // a rectangle that misses the picked file
    const char* exit_code;
    const char* message;
    const char* shot;
  } cases[] = {
      {"outside", true, "0", "ERROR: the picked file lies outside the rectangle", nullptr},
      {"fails", false, "1", "ERROR: 'gaulden' ended with status 1", "launcher-message-failed-run.png"},
      {"succeeds", false, "0", "'gaulden' ended with status 0", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("RECORDING_TOOL_EXIT", c.exit_code, 1);
    rectangle_mode = c.outside;
    rect_min_x = 1000, rect_min_y = 1000, rect_max_x = 1100, rect_max_y = 1100;
    const int before = shown_message_count();
    bring_into_view(controls.right_panel, run);
    click(controls.right_panel, run);
    if (!c.outside) {
      ASSERT_NE(confirm_dialog, nullptr);
      click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
      pump();
    }
    EXPECT_EQ(confirm_dialog, nullptr);
    EXPECT_EQ(shown_message_count(), before + 1);
    ASSERT_NE(message_line(), nullptr);
    EXPECT_STREQ(message_line()->get_text(), c.message);
    pump(10);
    if (c.shot) capture(controls.bottom_panel, shot(c.shot));
  }
  // A long message moves no other control: the line shows its start.
  const int pick_x = controls.rect_pick->x_abs, line_w = message_line()->w;
  std::string long_text = "ERROR:";
  for (int i = 0; i < 40; ++i) long_text += " a long message";
  show_message("%s", long_text.c_str());
  pump(10);
  EXPECT_EQ(shown_message(), long_text);
  EXPECT_EQ(controls.rect_pick->x_abs, pick_x);
  EXPECT_EQ(message_line()->w, line_w);
  EXPECT_EQ(std::string(message_line()->get_text()).substr(0, 22), "ERROR: a long message ");
  rectangle_mode = false;
  rect_min_x = rect_min_y = rect_max_x = rect_max_y = 0;
  unsetenv("RECORDING_TOOL_EXIT");
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

// The dialog runs nothing that differs from what it says: an emptied
// command is refused, and so is a run whose input is gone since it was
// loaded (the tool would skip it and end with status 0).
TEST_F(Launcher, EmptiedCommandsAndGoneInputsRunNothing) {
  ToolFolder tools;
  const int input_before = input_mode;
  input_mode = 0;
  write_square_las(start_folder / "gone.las", 0);
  const int files = summary_count;
  pattern_text = "gone.las";
  control_changed(4);
  ASSERT_EQ(summary_count, files + 1);
  GLUI_Button* run = controls.tool_run[114 - kFirstTool];
  bring_into_view(controls.right_panel, run);
  const fs::path log = tools.dir / "record.log";

  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  GLUI_EditText* command = nullptr;
  for (GLUI_Control* c : confirm_dialog->get_main_panel()->children())
    if (auto* f = dynamic_cast<GLUI_EditText*>(c)) command = f;
  ASSERT_NE(command, nullptr);
  type_into(confirm_dialog, command, "");
  EXPECT_STREQ(command->get_text(), "");
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  EXPECT_FALSE(fs::exists(log)) << "the command it replaced ran";
  EXPECT_EQ(shown_message(), launcher_tables::command::empty_command);
  ASSERT_NE(confirm_dialog, nullptr) << "the dialog stays for another command or cancel";
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 2));
  pump();

  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  fs::remove(start_folder / "gone.las");
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  EXPECT_FALSE(fs::exists(log)) << "a run without its input";
  EXPECT_EQ(confirm_dialog, nullptr);
  EXPECT_NE(shown_message().find("'" + (start_folder / "gone.las").string() + "' is gone"), std::string::npos)
      << shown_message();
  pattern_text = launcher_tables::pattern_initial;
  input_mode = input_before;
  picked_file = 0;
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

template <class T>
T* control_named(GLUI_Node* node, const char* name) {
  for (GLUI_Control* c : node->children()) {
    if (auto* t = dynamic_cast<T*>(c); t && std::strcmp(t->get_name(), name) == 0) return t;
    if (T* t = control_named<T>(c, name)) return t;
  }
  return nullptr;
}

// tilbrek's "nearest" takes a whole count: its field shows the count the
// tool gets, also for a value beyond any count.
TEST_F(Launcher, JourneyTilbreksNearestIsSentAsShown) {
  namespace L = launcher_tables::labels;
  ToolFolder tools({108});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  const ToolValues before = tool;
  GLUI* p = controls.right_panel;
  GLUI_Rollout* rollout = controls.tool_rollout[108 - kFirstTool];
  GLUI_EditText* value = field_named(rollout, L::t108_2);
  GLUI_RadioButton* nearest = control_named<GLUI_RadioButton>(rollout, L::t108_1[2]);
  ASSERT_NE(value, nullptr);
  ASSERT_NE(nearest, nullptr);
  bring_into_view(p, value);
  type_into(p, value, "2.7");
  click(p, nearest);
  ASSERT_EQ(tool.t108_1, 2);
  EXPECT_EQ(value->displayed_text(), "2") << "choosing nearest shows the count";
  EXPECT_EQ(after(run_confirmed(108, tools), "-nearest"), "2");
  // A count below 1 is refused, with the reason; the field keeps its count.
  const struct {
    const char* typed;
    const char* sent;
    bool refused;
  } cases[] = {{"3.9", "3", false}, {"-2.5", "3", true}, {"0.5", "3", true}, {"1e20", "2147483647", false},
               {"7", "7", false}};
  for (const auto& c : cases) {
    bring_into_view(p, value);
    const int said = shown_message_count();
    type_into(p, value, c.typed);
    EXPECT_EQ(value->get_text(), std::string(c.sent)) << c.typed << ", shown as '" << value->displayed_text() << "'";
    EXPECT_EQ(value->input_state() == GLUI_EditText::INPUT_REFUSED, c.refused) << c.typed;
    EXPECT_EQ(shown_message_count(), said + (c.sent != std::string(c.typed))) << "said when the count is cut or refused";
    if (c.refused) {
      EXPECT_NE(shown_message().find("nearest takes a count of 1 or more, not " + std::string(c.typed)),
                std::string::npos)
          << shown_message();
    }
    EXPECT_EQ(after(run_confirmed(108, tools), "-nearest"), c.sent) << c.typed;
  }
  capture(p, shot("launcher-nearest.png"));
  tool = before;
  input_mode = input_before;
  rollout->close();
  p->set_scroll(0);
  pump(5);
}

// A corner is typed as it comes: a min typed before its max is not swapped
// with the max's old value. The pairs are ordered once both corners are set,
// when the command is built, and the tool gets them as the fields then show
// them; refused input changes nothing.
TEST_F(Launcher, JourneyTypedCornersAreSentAsOrderedPairs) {
  ToolFolder tools({114});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  GLUI* b = controls.bottom_panel;
  if (rectangle_mode) control_changed(20);
  if (tile_mode) control_changed(23);
  control_changed(20);
  ASSERT_TRUE(rectangle_mode);
  ASSERT_TRUE(controls.rect_max_y->enabled());
  for (GLUI_EditText* f : {controls.rect_min_x, controls.rect_min_y, controls.rect_max_x, controls.rect_max_y})
    f->set_double_val(0);
  type_into(b, controls.rect_min_x, "10");
  type_into(b, controls.rect_max_x, "90");
  EXPECT_EQ(controls.rect_min_x->displayed_text(), "10") << "the min typed first stays";
  type_into(b, controls.rect_min_y, "20");
  type_into(b, controls.rect_max_y, "80");
  const int said = shown_message_count();
  type_into(b, controls.rect_max_y, "5");
  EXPECT_EQ(shown_message_count(), said) << "nothing swapped while typing";
  EXPECT_EQ(controls.rect_min_y->displayed_text(), "20");
  EXPECT_EQ(controls.rect_max_y->displayed_text(), "5");
  type_into(b, controls.rect_min_y, "abc");
  EXPECT_EQ(controls.rect_min_y->input_state(), GLUI_EditText::INPUT_REFUSED);
  EXPECT_NE(shown_message().find("'abc' is no number; the field keeps 20"), std::string::npos) << shown_message();
  EXPECT_EQ(controls.rect_min_y->displayed_text(), "20");
  capture(b, shot("launcher-rectangle-typed.png"));
  const std::vector<std::string> args = run_confirmed(114, tools);
  EXPECT_NE(std::find(shown_messages().begin(), shown_messages().end(),
                      "the rectangle's min and max y were swapped: min is not above max"),
            shown_messages().end());
  EXPECT_EQ(controls.rect_min_x->displayed_text(), "10");
  EXPECT_EQ(controls.rect_max_x->displayed_text(), "90");
  EXPECT_EQ(controls.rect_min_y->displayed_text(), "5");
  EXPECT_EQ(controls.rect_max_y->displayed_text(), "20");
  const auto inside = std::find(args.begin(), args.end(), launcher_tables::command::rectangle);
  ASSERT_LE(inside + 5, args.end()) << testing::PrintToString(args);
  EXPECT_EQ(std::vector<std::string>(inside + 1, inside + 5), (std::vector<std::string>{"10", "5", "90", "20"}));
  control_changed(20);
  rect_min_x = rect_min_y = rect_max_x = rect_max_y = 0;
  input_mode = input_before;
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
}

// An overlay named after browsing to another folder is read from there, and
// the tool that clips by it gets that file: the one drawn.
TEST_F(Launcher, JourneyAnOverlayNamedAfterBrowsingIsTheOneTheToolReads) {
  namespace L = launcher_tables::labels;
  ToolFolder tools({110});
  const int input_before = input_mode;
  input_mode = 0, picked_file = 0;
  fs::create_directories(start_folder / "far");
  testkit::writeFile(start_folder / "far" / "contours.txt", "10 10\n90 90\n");
  fs::remove(start_folder / "contours.txt");
  directory_text = "far";
  control_changed(5);
  ASSERT_EQ(controls.browser->current_dir, (start_folder / "far").string());
  GLUI* p = controls.right_panel;
  GLUI_EditText* name = field_named(controls.tool_rollout[110 - kFirstTool], L::t110_2);
  ASSERT_NE(name, nullptr);
  bring_into_view(p, name);
  type_into(p, name, "contours.txt");
  EXPECT_NE(overlay, nullptr) << "drawn from the folder browsed to";
  EXPECT_EQ(fs::current_path(), start_folder);
  // Browsing on changes neither the drawing nor what the tool reads.
  directory_text = "..";
  control_changed(5);
  const std::vector<std::string> args = run_confirmed(110, tools);
  EXPECT_EQ(after(args, launcher_tables::tool_options::t110_polygons), (start_folder / "far" / "contours.txt").string())
      << testing::PrintToString(args);
  EXPECT_EQ(after(args, "-i"), (start_folder / "west.las").string());
  overlay_file_text = launcher_tables::overlay_initial;
  load_overlay("");
  input_mode = input_before;
  controls.tool_rollout[110 - kFirstTool]->close();
  p->set_scroll(0);
  pump(5);
}

// A double click on a folder of the browser enters it; its second click,
// on the same line of the new list, adds no file. A click later does.
TEST_F(Launcher, ADoubleClickOnAFolderAddsNoFile) {
  // The same line of the new list is a point file.
  fs::create_directory(start_folder / "deep");
  FileBrowser* b = controls.browser;
  b->refresh();
  int line = 0;
  while (line < int(b->list->items().size()) && b->list->items()[size_t(line)].text != "/deep") ++line;
  ASSERT_LT(line, b->list->visible_lines());
  for (int i = 0; i < line; ++i) write_square_las(start_folder / "deep" / ("d" + std::to_string(i) + ".las"), 0);
  const int before = summary_count;
  bring_into_view(controls.left_panel, b->list);
  int sx, sy;
  control_pos(controls.left_panel, b->list, 20, 2 + line * 15 + 7, &sx, &sy);
  // The browser's clock stands still while the two clicks come, however
  // slow this machine: both lie within the double-click time.
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now() + std::chrono::hours(1);
  b->clock = [&now] { return now; };
  move_to(sx, sy);
  for (int i = 0; i < 2; ++i) button(1, true), button(1, false);
  pump(20);
  EXPECT_EQ(b->current_dir, (start_folder / "deep").string());
  EXPECT_EQ(fs::current_path(), start_folder) << "the launcher's own folder stays";
  EXPECT_EQ(summary_count, before) << "the second click added " << b->file;
  EXPECT_NE(std::string(b->shown_folder()).find("deep"), std::string::npos) << b->shown_folder();
  pump(10);
  capture(controls.left_panel, shot("launcher-browser-folder.png"));
  now += std::chrono::seconds(1);
  click_at(sx, sy);
  EXPECT_EQ(summary_count, before + 1) << "a click after the double-click time";
  EXPECT_EQ(std::string(reader_factory.name_at(uint32_t(before))), (start_folder / "deep" / b->file).string());
  b->clock = [] { return std::chrono::steady_clock::now(); };
  ASSERT_TRUE(b->enter_folder(start_folder.string()));
  controls.browser_rollout->close();
  controls.left_panel->set_scroll(0);
}

// Runs last: it loads more files.
TEST_F(Launcher, BrowserPatternAndFolderFieldsLoadFiles) {
  for (const char* name : {"north.las", "south.las"}) {
    lastest::LasBuilder b(2, 1);
    lastest::BuilderPoint p;
    p.x = 5000, p.y = 30000;
    b.add_point(p);
    testkit::writeFile(start_folder / name, b.build());
  }
  const int before = summary_count;
  controls.browser->refresh();
  controls.browser->file = "north.las";
  control_changed(3);
  EXPECT_EQ(summary_count, before + 1);
  EXPECT_EQ(picked_file, before) << "the new file is picked";
  EXPECT_EQ(std::string(reader_factory.name_at(uint32_t(before))), (start_folder / "north.las").string());
  controls.browser->file = "notes.doc";
  testing::internal::CaptureStderr();
  control_changed(3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("notes.doc"), std::string::npos);
  pattern_text = (start_folder / "s*.las").string();   // absolute: taken as it is
  control_changed(4);
  EXPECT_EQ(summary_count, before + 2);
  directory_text = "sub";
  control_changed(5);
  EXPECT_EQ(controls.browser->current_dir, (start_folder / "sub").string());
  EXPECT_EQ(controls.browser->list->items().size(), 2u) << "/. and /..";
  directory_text = "..";
  control_changed(5);
  EXPECT_EQ(controls.browser->current_dir, start_folder.string());
  EXPECT_EQ(fs::current_path(), start_folder);
  // A file named again another way, here as the launcher's command line
  // named it, is present already.
  pattern_text = "./west.las";
  control_changed(4);
  EXPECT_EQ(summary_count, before + 2);
  // A picked file with a long path moves no control of the bottom panel:
  // its line shows the path's end.
  const int pick_x = controls.rect_pick->x_abs, max_x = controls.rect_max_x->x_abs, status_w = controls.status->w;
  const fs::path far = start_folder / std::string(140, 'd');
  fs::create_directory(far);
  fs::copy_file(start_folder / "north.las", far / "far.las");
  ASSERT_TRUE(controls.browser->enter_folder(far.string()));
  controls.browser->file = "far.las";
  control_changed(3);
  ASSERT_EQ(picked_file, before + 2);
  pump(10);
  const std::string status = controls.status->get_text();
  EXPECT_LT(status.size(), (far / "far.las").string().size());
  EXPECT_EQ(status.substr(status.size() - 8), "/far.las") << status;
  EXPECT_EQ(controls.rect_pick->x_abs, pick_x);
  EXPECT_EQ(controls.rect_max_x->x_abs, max_x);
  EXPECT_EQ(controls.status->w, status_w);
  EXPECT_LE(controls.rect_max_x->x_abs + controls.rect_max_x->w, geometry(main_window, GLUT_WINDOW_WIDTH));
  capture(controls.bottom_panel, shot("launcher-bottom-long-path.png"));
  ASSERT_TRUE(controls.browser->enter_folder(start_folder.string()));
}

// Added from the browser while standard error goes to a regular file (as it
// does when a desktop starts the launcher and logs what it says): the log,
// by its name or as /dev/stderr, is refused, not read.
TEST_F(Launcher, ItsOwnErrorFileAddedFromTheBrowserIsRefused) {
  testkit::TempDir logs;
  const fs::path log = logs / "launcher.log";
  std::fflush(stderr);
  const int saved = ::dup(STDERR_FILENO);
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
  const int before = summary_count;
  std::vector<std::string> said;
  for (const std::string& name : {std::string("/dev/stderr"), log.string()}) {
    pattern_text = name;
    control_changed(4);
    // The refusal, among the lines the window shows (the opener adds that
    // it could not open the file).
    for (const std::string& line : shown_messages())
      if (line.find("is where") != std::string::npos && std::find(said.begin(), said.end(), line) == said.end())
        said.push_back(line);
  }
  const int after = summary_count;
  std::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(after, before);
  EXPECT_EQ(said, (std::vector<std::string>{
                      "ERROR: '/dev/stderr' is where this program writes its standard error: it is not read",
                      "ERROR: '" + log.string() + "' is where this program writes its standard error: it is not read"}));
  EXPECT_LT(fs::file_size(log), 1000u);
  pattern_text.clear();
}

// A file added from the browser while a command waits for confirmation is
// listed, but the picked file stays, with a word: the header shown is the
// one the command runs on, and the run reads that file.
TEST_F(Launcher, AFileAddedWhileACommandWaitsIsListedNotPicked) {
  ToolFolder tools;
  const int input_before = input_mode;
  input_mode = 0;
  ASSERT_TRUE(set_picked_file(1));
  ASSERT_EQ(fs::path(reader_factory.name_at(1)).filename(), "east.las");
  const std::string status = controls.status->get_text();
  GLUI_Button* run = controls.tool_run[114 - kFirstTool];
  bring_into_view(controls.right_panel, run);
  click(controls.right_panel, run);
  ASSERT_NE(confirm_dialog, nullptr);
  write_square_las(start_folder / "trail.las", 400);
  const int before = summary_count;
  controls.browser->refresh();
  controls.browser->file = "trail.las";
  control_changed(3);
  EXPECT_EQ(summary_count, before + 1) << "listed";
  EXPECT_EQ(picked_file, 1);
  EXPECT_EQ(controls.file_list->get_current_item(), 1);
  EXPECT_EQ(controls.status->get_text(), status);
  EXPECT_EQ(shown_message(), launcher_tables::command::pick_with_dialog);
  pump(10);
  capture(controls.bottom_panel, shot("launcher-bottom-added-while-waiting.png"));
  click(confirm_dialog, button_with_id(confirm_dialog->get_main_panel(), 1));
  pump();
  const std::string log = testkit::readFile(tools.dir / "record.log");
  EXPECT_NE(log.find(std::string("-i") + '\0' + (start_folder / "east.las").string() + '\0'), std::string::npos)
      << log;
  EXPECT_EQ(log.find("trail.las"), std::string::npos) << log;
  EXPECT_EQ(picked_file, 1);
  ASSERT_TRUE(set_picked_file(0));
  input_mode = input_before;
  controls.tool_rollout[114 - kFirstTool]->close();
  controls.right_panel->set_scroll(0);
  pump(5);
}

}  // namespace

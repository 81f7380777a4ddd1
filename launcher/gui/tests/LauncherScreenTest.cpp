// The launcher on a screen (Xvfb): the program as a child for its window and
// its ways to end, and its start-up code in this process where a test must
// reach one control. Input goes through the X server; screenshots (PNG) are
// written beside this program.
#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <GL/freeglut.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileBrowser.h"
#include "GLUI.h"
#include "LauncherMain.h"
#include "LauncherState.h"
#include "Png.h"
#include "PosixProcess.h"
#include "ScreenDriver.h"
#include "TestKit.h"

namespace {

using namespace screen;
namespace fs = std::filesystem;
using launcher_tables::kFirstTool;
using launcher_tables::kToolCount;

fs::path shot(const char* name) { return fs::canonical("/proc/self/exe").parent_path() / name; }

// ----- The program as a child.

struct Child {
  posixplat::ChildProcess process;
  Window window = 0;

  explicit Child(const fs::path& dir, std::vector<std::string> args = {}) {
    posixplat::SpawnRequest request;
    request.program = LAUNCHER_PROGRAM;
    request.argv = {LAUNCHER_PROGRAM};
    request.argv.insert(request.argv.end(), args.begin(), args.end());
    request.workDir = dir;
    posixplat::ChildPipes pipes;
    EXPECT_EQ(process.start(request, pipes), 0);
    // Its window, once it is mapped.
    for (int i = 0; i < 500 && !window; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const Window w = find_window(DefaultRootWindow(dpy), launcher_tables::window_title);
      XWindowAttributes a;
      if (w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) window = w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Waits for the end; the exit code, or -1 when it did not end in time.
  int ended() {
    for (int i = 0; i < 500 && process.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

// ----- The start-up code in this process.

fs::path start_folder;

class Launcher : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static testkit::TempDir dir;
    for (const char* f : {"a.las", "b.LAS", "c.Las", "notes.txt"}) testkit::writeFile(dir / f, "x");
    fs::create_directory(dir / "sub");
    start_folder = dir.path();
    fs::current_path(dir.path());
    static char arg0[] = "launcher", arg1[] = "-v";
    static char* argv[] = {arg0, arg1, nullptr};
    start_launcher(2, argv);
    open_display();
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
  EXPECT_EQ(listed, (std::vector<std::string>{"/.", "/..", "a.las", "b.LAS", "notes.txt", "/sub"}));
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

TEST_F(Launcher, ScreenshotsOfTheWindowAndEachPanel) {
  controls.right_panel->set_scroll(0);
  controls.browser_rollout->open();
  controls.tool_rollout[0]->open();   // tool 96
  controls.tool_rollout[105 - kFirstTool]->open();
  pump(20);
  capture(controls.bottom_panel, shot("launcher-bottom.png"));
  capture(controls.left_panel, shot("launcher-left.png"));
  capture(controls.right_panel, shot("launcher-right.png"));
  // The whole window as the screen shows it.
  glutSetWindow(main_window);
  glutPostRedisplay();
  pump(20);
  XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, 1024, 768, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> rgb(1024 * 768 * 3);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      uint8_t* o = &rgb[(static_cast<size_t>(y) * 1024 + x) * 3];
      o[0] = (p >> 16) & 0xff, o[1] = (p >> 8) & 0xff, o[2] = p & 0xff;
    }
  XDestroyImage(image);
  EXPECT_TRUE(write_png(shot("launcher-window.png"), 1024, 768, rgb));
  // The map view shows its background between the panels.
  const size_t mid = (static_cast<size_t>(200) * 1024 + 512) * 3;
  EXPECT_EQ(rgb[mid], 230);
  controls.browser_rollout->close();
  controls.filter_rollout->open();
  controls.projection_rollout->open();
  pump(10);
  capture(controls.left_panel, shot("launcher-left-options.png"));
  controls.filter_rollout->close();
  controls.projection_rollout->close();
  controls.tool_rollout[0]->close();
  controls.tool_rollout[105 - kFirstTool]->close();
}

}  // namespace

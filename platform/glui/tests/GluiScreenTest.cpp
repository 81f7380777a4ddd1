// The panels in real windows: a main window with three docked panels holding
// every control kind, driven by mouse and key events sent through the X
// server, and screenshots (PNG) of every window for review. Runs under Xvfb.
#include "GLUI.h"

#include <gtest/gtest.h>
// After the test framework: the X headers define names it uses.
#include <GL/freeglut.h>
#include <X11/keysym.h>

#include "ScreenDriver.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the launcher-like program sees.
int main_window = 0;
int map_draws = 0;
// Left, bottom, width and height from the last reshape; no real area has -1, so a handler that
// never ran fails the checks.
int reshape_viewport[4] = {-1, -1, -1, -1};
// SetUp() empties ids but not this, so the typing test, which expects exactly 'x' at first, needs
// earlier tests not to type over the map.
std::vector<unsigned char> map_keys;
std::vector<int> ids;   // ids reported by the control callbacks

void display_map() {
  ++map_draws;
  glClearColor(0.9f, 0.9f, 0.9f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glutSwapBuffers();
}
void reshape_map(int, int) {
  GLUI_Master.get_viewport_area(&reshape_viewport[0], &reshape_viewport[1], &reshape_viewport[2],
                                &reshape_viewport[3]);
  glViewport(reshape_viewport[0], reshape_viewport[1], reshape_viewport[2], reshape_viewport[3]);
}
void key_pressed(unsigned char key, int, int) { map_keys.push_back(key); }
void mouse_button(int, int, int, int) {}
void control_changed(int id) { ids.push_back(id); }

// A control of the program's own, made of the control base: a panel holding
// a list whose clicks it handles itself.
class NameChooser : public GLUI_Panel {
 public:
  // The list hands this object to its callback, which calls chosen(); that reports through user_id
  // and callback, so the program sees one control with one id.
  NameChooser(GLUI_Node* parent, int id, GLUI_CB cb) : GLUI_Panel(parent, "", GLUI_PANEL_NONE) {
    user_id = id;
    callback = std::move(cb);
    list = new GLUI_List(this, true, 1);
    list->set_object_callback(GLUI_CB([](GLUI_Control* c) { static_cast<NameChooser*>(c)->chosen(); }), this);
    // The id is the list's size before the item goes in, so ids equal line numbers: alpha.las gets
    // 1, gamma.las 3.
    for (const char* n : {"\\..", "alpha.las", "beta.laz", "gamma.las", "delta.txt", "epsilon.las", "zeta.laz",
                          "eta.las", "theta.las", "iota.laz"})
      list->add_item(static_cast<int>(list->items().size()), n);
  }
  void chosen() {
    const int line = list->get_current_item();
    if (line <= 0) return;
    file = list->items()[line].text;
    execute_callback();
  }
  GLUI_List* list;
  std::string file;
};

struct Ui {
  GLUI *bottom, *left, *right;
  GLUI_Checkbox* rect_check;
  GLUI_EditText *rect_min_x, *pattern_field, *directory_field, *tile_field;
  GLUI_Button* help_button;
  GLUI_Rollout* browser_rollout;
  NameChooser* chooser;
  GLUI_Listbox* kind_box;
  GLUI_List* file_list;
  GLUI_Button* quit;
  GLUI_Rotation* rotation;
  GLUI_StaticText* status;
} ui;

// Controls are bound to these variables and write to them, so they stand at file scope and keep
// their values from one test to the next.
int rect_on = 0, kind = 0, flag = 1, mode = 0, out_switch = 0, tool_n = 500000, choice = 0, tool_flags[4];
float view_rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float view_pan[2], view_zoom, rect_min[2], rect_max[2], tile_size = 1000, ratio = 5;
std::string pattern_text = "*.las", directory_text = "..", run_text, tool_text = "out";
GLUI* help_window = nullptr;

// Serves both the Help button (id 10) and the help window's own Close button (id 2): 2 closes the
// window, any other id opens one.
void show_help(int id) {
  if (id == 2) {
    help_window->close();
    help_window = nullptr;
    return;
  }
  help_window = GLUI_Master.create_glui("help.txt", 0, 0, 50);
  auto* lines = new GLUI_List(help_window, true, 1);
  lines->set_w(400);
  lines->set_h(120);
  for (int i = 0; i < 30; ++i) lines->add_item(i, ("help line " + std::to_string(i)).c_str());
  new GLUI_Button(help_window, "Close", 2, show_help);
  help_window->set_main_gfx_window(main_window);
  // Closing by the window manager does not pass through show_help(2); without this, help_window
  // would still point to the destroyed window.
  help_window->on_window_close = [] { help_window = nullptr; };
}

// Has to run before the side panels are made: the order of docking decides who gets the corners,
// and the first test expects this panel to span the whole width.
void build_bottom() {
  GLUI* p = ui.bottom = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_BOTTOM);
  p->set_main_gfx_window(main_window);
  ui.help_button = new GLUI_Button(p, "Help", 10, show_help);
  ui.help_button->set_w(102);
  new GLUI_StaticText(p, "Point file launcher");
  new GLUI_StaticText(p, "build 251223");
  new GLUI_Column(p, false);
  auto* nav = new GLUI_Panel(p, "");
  new GLUI_Translation(nav, "Reset", GLUI_TRANSLATION_NONE, nullptr, 2, control_changed);
  new GLUI_Column(nav, false);
  ui.rotation = new GLUI_Rotation(nav, "Rotate", view_rotation);
  ui.rotation->set_spin(1.0f);
  new GLUI_Column(nav, false);
  (new GLUI_Translation(nav, "Pan", GLUI_TRANSLATION_XY, view_pan))->set_speed(0.005f);
  new GLUI_Column(nav, false);
  (new GLUI_Translation(nav, "Zoom", GLUI_TRANSLATION_Z, &view_zoom))->set_speed(0.005f);
  new GLUI_Column(p, false);
  auto* rect = new GLUI_Panel(p, "Rectangle");
  rect->set_alignment(GLUI_ALIGN_RIGHT);
  ui.rect_check = new GLUI_Checkbox(rect, "Use", &rect_on, 20, control_changed);
  (new GLUI_Button(rect, "Pick", 21, control_changed))->set_w(60);
  new GLUI_Column(rect, true);
  ui.rect_min_x = new GLUI_EditText(rect, "min x", &rect_min[0], 22, control_changed);
  ui.rect_min_x->set_w(150);
  new GLUI_EditText(rect, "min y", &rect_min[1], 22, control_changed);
  new GLUI_Column(rect, false);
  auto* mx = new GLUI_EditText(rect, "max x", &rect_max[0]);
  mx->set_w(160);
  mx->disable();
  (new GLUI_EditText(rect, "max y", &rect_max[1]))->disable();
  new GLUI_Column(rect, false);
  ui.tile_field = new GLUI_EditText(rect, "tile", &tile_size, 24, control_changed);
  ui.tile_field->set_float_limits(0, 10000000);
  ui.tile_field->set_w(115);
  ui.status = new GLUI_StaticText(p, "no file picked");
}

void build_left() {
  GLUI* p = ui.left = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_LEFT);
  p->set_main_gfx_window(main_window);
  ui.file_list = new GLUI_List(p, true, 1, control_changed);
  ui.file_list->set_h(120);
  ui.file_list->set_w(175);
  for (int i = 0; i < 12; ++i) ui.file_list->add_item(i, ("/data/tile_" + std::to_string(i) + ".laz").c_str());
  // Starts closed, so tests that click the chooser, the pattern or the directory call open()
  // first.
  ui.browser_rollout = new GLUI_Rollout(p, "Browse", false);
  ui.browser_rollout->set_w(195);
  ui.chooser = new NameChooser(ui.browser_rollout, 3, control_changed);
  ui.chooser->list->set_h(150);
  ui.chooser->list->set_w(139);
  ui.pattern_field = new GLUI_EditText(ui.browser_rollout, "pattern", pattern_text, 4, control_changed);
  ui.pattern_field->set_w(177);
  ui.directory_field = new GLUI_EditText(ui.browser_rollout, "directory", directory_text, 5, control_changed);
  ui.directory_field->set_w(177);
  auto* proj = new GLUI_Rollout(p, "Projection", true);
  proj->set_w(195);
  ui.kind_box = new GLUI_Listbox(proj, "kind", &kind, 40, control_changed);
  const char* kinds[] = {"none", "UTM", "state plane 83", "state plane 27", "geographic", "ECEF", "LCC", "TM"};
  // Leaving out index 5 makes ids and positions differ from there on: LCC is the sixth line but
  // has id 6, so a test can tell whether kind receives the id or the position.
  for (int i = 0; i < 8; ++i)
    if (i != 5) ui.kind_box->add_item(i, kinds[i]);
  ui.kind_box->set_alignment(GLUI_ALIGN_RIGHT);
  new GLUI_Checkbox(proj, "northern", &flag);
  (new GLUI_EditText(proj, "false east", &ratio))->set_w(172);
  new GLUI_Separator(p);
  for (const char* t : {"version 1.2", "source 0", "", "", "points 1234"}) new GLUI_StaticText(p, t);
}

// The 22 rollouts, only the first of them open, make this panel taller than its window, which the
// wheel test needs. Their ids run from 96 to 117.
void build_right() {
  GLUI* p = ui.right = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_RIGHT);
  p->set_main_gfx_window(main_window);
  auto* group = new GLUI_RadioGroup(p, &mode, 94, control_changed);
  new GLUI_RadioButton(group, "picked file");
  new GLUI_RadioButton(group, "all files");
  new GLUI_Checkbox(p, "output folder", &out_switch, 95, control_changed);
  (new GLUI_EditText(p, "output", run_text))->set_w(150);
  new GLUI_Separator(p);
  for (int t = 0; t < 22; ++t) {
    auto* roll = new GLUI_Rollout(p, ("tool" + std::to_string(96 + t)).c_str(), t == 0);
    roll->set_w(152);
    roll->set_alignment(GLUI_ALIGN_RIGHT);
    if (t == 0) {
      auto* n = new GLUI_EditText(roll, "points", &tool_n);
      n->set_int_limits(100000, 20000000);
      n->set_w(134);
      n->set_alignment(GLUI_ALIGN_RIGHT);
      for (int i = 0; i < 4; ++i) new GLUI_Checkbox(roll, ("flag " + std::to_string(i)).c_str(), &tool_flags[i]);
      auto* out = new GLUI_Listbox(roll, "out", &choice);
      for (int i = 0; i < 3; ++i) out->add_item(i, (".ext" + std::to_string(i)).c_str());
      new GLUI_EditText(roll, "text", tool_text);
    }
    // Both buttons of a row report the tool's number: for t == 1, help and run alike give 97.
    auto* row = new GLUI_Panel(roll, "", GLUI_PANEL_NONE);
    (new GLUI_Button(row, "help", 96 + t, control_changed))->set_w(5);
    new GLUI_Column(row, false);
    (new GLUI_Button(row, "run", 96 + t, control_changed))->set_w(5);
  }
  new GLUI_Separator(p);
  ui.quit = new GLUI_Button(p, "Quit", 0, control_changed);
}

using namespace screen;

void screen_pos(const GLUI* g, const GLUI_Control* c, int dx, int dy, int* sx, int* sy) {
  control_pos(g, c, dx, dy, sx, sy);
}

std::filesystem::path shots;
// Overloads screen::capture(), which the using directive makes visible: a string literal fits
// const char* better than a path, so calls with a bare file name come here and land in shots.
std::vector<uint8_t> capture(GLUI* g, const char* name) { return screen::capture(g, shots / name); }

// The windows are made once for the whole suite, and only ids is emptied between tests. Control
// values, open rollouts and scroll positions carry over, so the order of the tests matters.
class Screen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int argc = 1;
    char arg0[] = "glui_screen_tests";
    char* argv[] = {arg0, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(1024, 768);
    main_window = glutCreateWindow("launcher test");
    glutDisplayFunc(display_map);
    // These handlers are set through GLUI_Master and not with GLUT's own calls, so that GLUI can
    // serve its panels first and pass on the rest.
    GLUI_Master.set_glutReshapeFunc(reshape_map);
    GLUI_Master.set_glutKeyboardFunc(key_pressed);
    GLUI_Master.set_glutSpecialFunc(nullptr);
    GLUI_Master.set_glutMouseFunc(mouse_button);
    build_bottom();
    build_left();
    build_right();
    open_display();
    shots = std::filesystem::temp_directory_path() / "glui-screenshots";
    std::filesystem::create_directories(shots);
    std::printf("screenshots: %s\n", shots.c_str());
    // Lets the windows appear and the first reshape run, since the first test reads geometry and
    // reshape_viewport without sending input.
    pump(30);
  }
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no XTest call receives a null
    // display.
    ASSERT_NE(dpy, nullptr);
    ids.clear();
  }
};

TEST_F(Screen, PanelsDockAroundTheMapBeforeItsReshapeRuns) {
  const int W = 1024, H = 768;
  ASSERT_EQ(geometry(main_window, GLUT_WINDOW_WIDTH), W);
  const int bw = geometry(ui.bottom->get_glut_window_id(), GLUT_WINDOW_WIDTH);
  const int bh = geometry(ui.bottom->get_glut_window_id(), GLUT_WINDOW_HEIGHT);
  const int lw = geometry(ui.left->get_glut_window_id(), GLUT_WINDOW_WIDTH);
  const int lh = geometry(ui.left->get_glut_window_id(), GLUT_WINDOW_HEIGHT);
  const int rw = geometry(ui.right->get_glut_window_id(), GLUT_WINDOW_WIDTH);
  EXPECT_EQ(bw, W) << "the bottom panel, made first, spans the window";
  EXPECT_EQ(bh, ui.bottom->content_h());
  EXPECT_EQ(lh, H - bh) << "the left panel stands on the bottom panel";
  // The main window is asked to stand at 0,0, so a panel's screen position is also its place
  // inside that window.
  EXPECT_EQ(geometry(ui.right->get_glut_window_id(), GLUT_WINDOW_X), W - rw);
  EXPECT_EQ(geometry(ui.bottom->get_glut_window_id(), GLUT_WINDOW_Y), H - bh);
  // The reshape handler saw the free area, in viewport coordinates.
  EXPECT_EQ(reshape_viewport[0], lw);
  // A viewport counts from the lower edge, so the free area begins at the bottom panel's height,
  // while GLUT_WINDOW_Y above counts from the top.
  EXPECT_EQ(reshape_viewport[1], bh);
  EXPECT_EQ(reshape_viewport[2], W - lw - rw);
  EXPECT_EQ(reshape_viewport[3], H - bh);
  EXPECT_GT(ui.right->content_h(), H - bh) << "the tool panel is taller than its window";
}

TEST_F(Screen, ClicksChangeValuesRunCallbacksAndRedrawTheMap) {
  map_draws = 0;
  click(ui.bottom, ui.rect_check);
  EXPECT_EQ(rect_on, 1);
  EXPECT_EQ(ids, std::vector<int>{20});
  EXPECT_GT(map_draws, 0) << "the map draws again after a control change";

  // Values written by code show at the next draw.
  rect_min[0] = 1234.5f;
  // No events run between the write and this check, so get_text() has to follow the bound variable
  // by itself. A float holds 1234.5 exactly, so no stray digits appear.
  EXPECT_STREQ(ui.rect_min_x->get_text(), "1234.5");

  // The file list reports every click, also on the current line.
  click(ui.left, ui.file_list, 20, 2 + 15 * 2 + 4);
  // 2 + 15 * 2 + 4 = 36 pixels down passes two lines of 15 and lands in the third, index 2.
  click(ui.left, ui.file_list, 20, 2 + 15 * 2 + 4);
  EXPECT_EQ(ui.file_list->get_current_item(), 2);
  EXPECT_EQ(ids, (std::vector<int>{20, 1, 1}));
}

TEST_F(Screen, TypingGoesToTheActiveFieldElseToTheMap) {
  // Map keys reach the program's handler.
  int mx = geometry(main_window, GLUT_WINDOW_X) + 500, my = geometry(main_window, GLUT_WINDOW_Y) + 200;
  move_to(mx, my);
  key(XK_x);
  EXPECT_EQ(map_keys, std::vector<unsigned char>{'x'});

  // Aims near the right edge, behind the text, so that the caret stands at its end: two backspaces
  // turn 1000 into 10, and the 5 makes it 105.
  click(ui.bottom, ui.tile_field, -4);
  key(XK_BackSpace);
  key(XK_BackSpace);
  type("5");
  key(XK_Return);
  EXPECT_FLOAT_EQ(tile_size, 105.0f);
  EXPECT_EQ(ids, std::vector<int>{24});
  move_to(mx, my);
  key(XK_y);
  EXPECT_EQ(map_keys, (std::vector<unsigned char>{'x', 'y'})) << "Enter left the field";

  // Once a field has the keyboard it keeps it over the map, until a click.
  click(ui.bottom, ui.tile_field, -4);
  move_to(mx, my);
  type("0");
  // The 0 went into the field, whose text is now 1050, although the pointer is over the map.
  EXPECT_EQ(map_keys.size(), 2u);
  click_at(mx, my);
  EXPECT_FLOAT_EQ(tile_size, 1050.0f) << "the click into the map took the edit";
  key(XK_q);
  EXPECT_EQ(map_keys.back(), 'q');

  // Copy and paste between fields, within the program.
  ui.browser_rollout->open();
  click(ui.left, ui.pattern_field, -4);
  key(XK_a, true);
  key(XK_c, true);
  click(ui.left, ui.directory_field, -4);
  // Puts the caret behind "..", so that the paste adds to the text instead of replacing it: ".."
  // and "*.las" give "..*.las".
  key(XK_End);
  key(XK_v, true);
  key(XK_Return);
  EXPECT_EQ(directory_text, "..*.las");
  EXPECT_EQ(pattern_text, "*.las");
}

TEST_F(Screen, ListboxDropDownAndCustomControl) {
  click(ui.left, ui.kind_box, -6);
  ASSERT_TRUE(ui.kind_box->is_open());
  capture(ui.left, "left-dropdown.png");
  int sx, sy;
  screen_pos(ui.left, ui.kind_box, -30, 0, &sx, &sy);
  // With dy 0, sy is the top of the box; popup_top() minus y_abs leads from there to the top of
  // the open list. Another 1 + 5 * 15 + 6 = 82 pixels pass five lines of 15.
  sy += ui.kind_box->popup_top() - ui.kind_box->y_abs + 1 + 5 * 15 + 6;   // the sixth item: id 6
  click_at(sx, sy);
  EXPECT_EQ(kind, 6);
  EXPECT_EQ(ids, std::vector<int>{40});

  ui.browser_rollout->open();
  click(ui.left, ui.chooser->list, 20, 2 + 15 * 3 + 4);
  EXPECT_EQ(ui.chooser->file, "gamma.las");
  click(ui.left, ui.chooser->list, 20, 2 + 4);
  EXPECT_EQ(ids, (std::vector<int>{40, 3})) << "the first line is never acted on";
}

TEST_F(Screen, TallToolPanelScrollsWithTheWheel) {
  int sx, sy;
  screen_pos(ui.right, ui.quit, 4, 4, &sx, &sy);
  const int top = geometry(ui.right->get_glut_window_id(), GLUT_WINDOW_Y);
  move_to(geometry(ui.right->get_glut_window_id(), GLUT_WINDOW_X) + 20, top + 100);
  // Button 5 is a wheel step down in X. The comma joins press and release into one statement, so
  // both belong to the loop.
  for (int i = 0; i < 40; ++i) button(5, true), button(5, false);
  EXPECT_GT(ui.right->get_scroll(), 0);
  // click() takes the scroll off the control's position, so this reaches Quit, the last control,
  // only if the wheel has brought it into view.
  click(ui.right, ui.quit);
  EXPECT_EQ(ids, std::vector<int>{0});
}

TEST_F(Screen, HelpWindowOpensAndClosesFromItsOwnButton) {
  click(ui.bottom, ui.help_button);
  ASSERT_NE(help_window, nullptr);
  // The click below sets help_window to null through show_help(2), so the pointer and the GLUT id
  // are kept here. After closing only the id is used, since the object is gone by then.
  GLUI* win = help_window;
  pump(30);
  const int id = win->get_glut_window_id();
  EXPECT_GT(geometry(id, GLUT_WINDOW_WIDTH), 400);
  capture(win, "help-window.png");
  GLUI_Button* close = nullptr;
  // show_help() keeps no pointer to its Close button, so it is found by type; it is the only
  // button made there.
  for (GLUI_Control* c : win->get_main_panel()->children())
    if (auto* b = dynamic_cast<GLUI_Button*>(c)) close = b;
  ASSERT_NE(close, nullptr);
  click(win, close);
  // The window is closed from within its own button's callback, so its destruction is left to a
  // later round of the event loop.
  pump();
  EXPECT_EQ(help_window, nullptr);
  EXPECT_EQ(GLUI_Master.find_glui(id), nullptr) << "destroyed after its callback returned";
  EXPECT_EQ(glutGetWindow() == id, false);
}

TEST_F(Screen, ClosingAHelpWindowByTheWindowManagerKeepsTheProgram) {
  click(ui.bottom, ui.help_button);
  ASSERT_NE(help_window, nullptr);
  const int id = help_window->get_glut_window_id();
  pump(20);
  close_by_window_manager("help.txt");
  EXPECT_EQ(help_window, nullptr) << "the program heard of it";
  EXPECT_EQ(GLUI_Master.find_glui(id), nullptr);
  click(ui.bottom, ui.help_button);
  EXPECT_NE(help_window, nullptr) << "and can open it again";
  // Called directly, without the button, so that no help window stays open for the tests that
  // follow.
  show_help(2);
  pump();
}

// Runs in a child process: a window with a panel, closed by the window manager.
void close_main_window() {
  // The process is expected to end with code 0 inside close_by_window_manager(), while it pumps
  // events; getting as far as exit(3) makes the test fail.
  int argc = 1;
  char arg0[] = "glui_screen_tests";
  char* argv[] = {arg0, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE);
  const int win = glutCreateWindow("glui close test");
  glutDisplayFunc(display_map);
  GLUI* panel = GLUI_Master.create_glui_subwindow(win, GLUI_SUBWINDOW_BOTTOM);
  new GLUI_Button(panel, "ok");
  open_display();
  pump(20);
  close_by_window_manager("glui close test");
  std::exit(3);   // still running: wrong
}

TEST(MainWindow, ClosingItEndsTheProgramWithCodeZero) {
  // This style starts the test program anew for the child and runs only this test there, so
  // glutInit() is called once in that process and no X connection is shared with the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(close_main_window(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Screen, ScreenshotsOfEveryPanel) {
  ui.status->set_text("/data/tile_2.laz");
  ui.right->set_scroll(0);
  const auto bottom = capture(ui.bottom, "bottom.png");
  capture(ui.left, "left.png");
  capture(ui.right, "right.png");
  // The panel colour fills the corner, the checked box has its mark.
  EXPECT_EQ(bottom[0], 200);
  int sx, sy;
  screen_pos(ui.bottom, ui.rect_check, 6, 0, &sx, &sy);
  const int w = geometry(ui.bottom->get_glut_window_id(), GLUT_WINDOW_WIDTH);
  // The box is checked because the click test left rect_on at 1. Its 13 leftmost columns are
  // searched; the red byte of a pixel is at (y * w + x) * 3, so x 5, y 10 at width 1024 gives
  // 30735.
  int dark = 0;
  for (int y = ui.rect_check->y_abs; y < ui.rect_check->y_abs + ui.rect_check->h; ++y)
    for (int x = ui.rect_check->x_abs; x < ui.rect_check->x_abs + 13; ++x)
      if (bottom[(static_cast<size_t>(y) * w + x) * 3] < 60) ++dark;
  EXPECT_GT(dark, 5);
}

}  // namespace

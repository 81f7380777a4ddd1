/*
 * Creates the launcher's GLUT window, connects its events to the map view and fills GLUI panels
 * docked at its edges. Widgets are bound to shared launcher variables, so an edit lands there
 * directly; those that also need a reaction pass an id to control_changed. Pointers to the widgets
 * are kept in the shared controls object, through which the map code reaches them later. The
 * bottom panel must be built before it can be fitted, and it is fitted again at each reshape.
 * Small helpers build, size and disable a widget in one nested expression.
 */
#include "LauncherWindow.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "FileBrowser.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "LauncherCallbacks.h"
#include "LauncherState.h"
#include "MapView.h"
#include "ToolCommand.h"
#include "WindowMessages.h"

using namespace launcher_tables;

namespace {
// A list box filled with a table: item i is the table's i-th text.
GLUI_Listbox* table_box(GLUI_Node* parent, const char* label, int* live, Texts texts, int id = -1,
                        GLUI_CB cb = GLUI_CB()) {
  // The item id is the table index, so the live int holds the chosen row and can index the same
  // table.
  auto* box = new GLUI_Listbox(parent, label, live, id, std::move(cb));
  for (size_t i = 0; i < texts.size(); ++i) box->add_item(static_cast<int>(i), texts[i]);
  return box;
}

// Returns its argument with its own type, so calls can be nested around a constructor. An
// alignment of 0 leaves the control's alignment as it was.
template <class C>
C* sized(C* control, int w, int alignment = 0) {
  control->set_w(w);
  if (alignment) control->set_alignment(alignment);
  return control;
}

template <class C>
C* disabled(C* control) {
  control->disable();
  return control;
}

// The field has no callback: an accepted value only changes the live double. It comes out
// disabled, so it takes no typing until something enables it.
GLUI_EditText* float_field(GLUI_Node* parent, const char* label, double* live, int w) {
  return disabled(sized(new GLUI_EditText(parent, label, live), w, GLUI_ALIGN_RIGHT));
}

GLUI_Rollout* left_rollout(GLUI* panel, const char* label) {
  return sized(new GLUI_Rollout(panel, label, false), 195, GLUI_ALIGN_LEFT);
}
// An option-list builder: a captioned list box per table (ids from
// first_id on), the value field, the add button and the list of the options
// added (the two ids after the boxes').
void option_builder(GLUI_Rollout* r, Texts captions, std::span<int* const> choices, std::span<const Texts> tables,
                    int first_id, double* value, GLUI_Listbox** boxes, GLUI_EditText** value_field, GLUI_Button** add,
                    GLUI_List** list) {
  // Only tables sets the count, so captions, choices and boxes must each hold at least n entries.
  // The ids run on from first_id: with 10 and three tables the boxes get 10 to 12, the button 13
  // and the list 14. Another table in a builder shifts the ids of its button and list, which
  // control_changed receives.
  const int n = static_cast<int>(tables.size());
  for (int i = 0; i < n; ++i) {
    new GLUI_StaticText(r, captions[size_t(i)]);
    boxes[i] = sized(table_box(r, "", choices[size_t(i)], tables[size_t(i)], first_id + i, control_changed), 50,
                     GLUI_ALIGN_LEFT);
  }
  *value_field = float_field(r, option_value_label, value, 177);
  *add = disabled(sized(new GLUI_Button(r, option_add_label, first_id + n, control_changed), 120));
  *list = new GLUI_List(r, false, first_id + n + 1, control_changed);
  (*list)->set_keep_last_word(true);
  (*list)->set_h(90);
  sized(*list, 177, GLUI_ALIGN_LEFT);
}
}  // namespace

// Needs glutInit to have run. The handlers are registered before the panels exist, and the reshape
// handler uses the bottom panel's controls, so GLUT's main loop, which delivers the events, must
// start only after this returns.
void build_window() {
  // Double buffering and depth are both used by the map: pick_file draws with the depth test on
  // and reads its pixel from the back buffer, which is not swapped to the screen.
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(1024, 768);
  main_window = glutCreateWindow(window_title);
  GLUI_Master.set_glutDisplayFunc(display_map);
  GLUI_Master.set_glutReshapeFunc([](int w, int h) {
    // The panel is fitted first, because reshape_map ignores its arguments and asks GLUI for the
    // area the panels leave free.
    fit_bottom_panel(w);
    reshape_map(w, h);
  });
  GLUI_Master.set_glutKeyboardFunc(key_pressed);
  GLUI_Master.set_glutSpecialFunc(nullptr);
  GLUI_Master.set_glutMouseFunc(mouse_button);
  // Motion is registered with GLUT itself and applies to the current window, which
  // glutCreateWindow has just made main_window.
  glutMotionFunc(mouse_motion);
  // A refused input says why, naming its field and the value it keeps.
  GLUI_Master.on_input_refused = [](GLUI_EditText& field, const std::string& why) {
    const std::string name = field.get_name();
    // A field named Zone is quoted as 'Zone'; one without a name appears as a field, with no
    // quotes.
    show_message("ERROR: %s%s%s: %s; the field keeps %s", name.empty() ? "" : "'", name.empty() ? "a field" : name.c_str(),
                 name.empty() ? "" : "'", why.c_str(), field.displayed_text().c_str());
  };
  // A value past a field's limits is clamped, and says so: the tools get the
  // value the field shows, not the one typed.
  GLUI_Master.on_input_clamped = [](GLUI_EditText& field, const std::string& typed) {
    const std::string name = field.get_name();
    show_message("WARNING: %s%s%s: %s lies beyond its limits; the field takes %s", name.empty() ? "" : "'",
                 name.empty() ? "a field" : name.c_str(), name.empty() ? "" : "'", typed.c_str(),
                 field.get_text());
  };
  build_bottom_panel();
  build_left_panel();
  build_right_panel();
}

// Controls are stacked in the order they are created, and each GLUI_Column starts a new column in
// its parent, so moving a line here moves the control on screen. The controls that
// fit_bottom_panel resizes must all be created before the call at the end.
void build_bottom_panel() {
  GLUI* p = controls.bottom_panel = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_BOTTOM);
  p->set_main_gfx_window(main_window);
  // Id 10 is also used by the first filter box in the left panel. They do not clash, because this
  // button calls show_tool_help and not control_changed.
  controls.help = sized(new GLUI_Button(p, help_label, 10, show_tool_help), 102);
  new GLUI_StaticText(p, title_text);
  new GLUI_StaticText(p, subtitle_text);
  char build_line[64];
  std::snprintf(build_line, sizeof build_line, build_format, kBuildNumber);
  new GLUI_StaticText(p, build_line);
  new GLUI_Column(p, false);

  auto* nav = new GLUI_Panel(p, "");
  // This control has no axis and no live value; it serves only to send id 2 to control_changed.
  controls.reset = new GLUI_Translation(nav, reset_label, GLUI_TRANSLATION_NONE, nullptr, 2, control_changed);
  new GLUI_Column(nav, false);
  // Rotation, pan and zoom start on the overview's variables. attach_view_controls points them at
  // the picked file's own set when that view is switched on, and back again.
  controls.rotation = new GLUI_Rotation(nav, rotate_label, view_rotation);
  controls.rotation->set_spin(1.0f);
  new GLUI_Column(nav, false);
  controls.pan = new GLUI_Translation(nav, pan_label, GLUI_TRANSLATION_XY, view_pan);
  controls.pan->set_speed(0.005f);
  new GLUI_Column(nav, false);
  controls.zoom = new GLUI_Translation(nav, zoom_label, GLUI_TRANSLATION_Z, &view_zoom);
  controls.zoom->set_speed(0.005f);
  new GLUI_Column(p, false);

  auto* rect = new GLUI_Panel(p, rect_panel_label);
  rect->set_alignment(GLUI_ALIGN_RIGHT);
  controls.rect_pick = sized(new GLUI_Button(rect, rect_pick_label, 21, control_changed), 60);
  controls.rect_switch = disabled(sized(new GLUI_Button(rect, rect_off_label, 20, control_changed), 60));
  new GLUI_Column(rect, false);
  // A typed corner is drawn as typed (the pairs are ordered when a command
  // is built, once both corners are set); a refused input changes nothing
  // (the field keeps its value and its mark).
  const GLUI_CB corner_typed([](GLUI_Control* field) {
    // The callback receives the control and not its id, so it passes 22 on itself. The cast holds
    // only while this callback is attached to edit texts alone.
    if (static_cast<GLUI_EditText*>(field)->input_state() != GLUI_EditText::INPUT_REFUSED) control_changed(22);
  });
  controls.rect_min_x = disabled(new GLUI_EditText(rect, rect_min_x_label, &rect_min_x, 22, corner_typed));
  controls.rect_min_y = disabled(new GLUI_EditText(rect, rect_min_y_label, &rect_min_y, 22, corner_typed));
  new GLUI_Column(rect, false);
  controls.rect_max_x = disabled(new GLUI_EditText(rect, rect_max_x_label, &rect_max_x, 22, corner_typed));
  controls.rect_max_y = disabled(new GLUI_EditText(rect, rect_max_y_label, &rect_max_y, 22, corner_typed));
  new GLUI_Column(rect, false);
  controls.tile_switch = disabled(new GLUI_Button(rect, tile_label, 23, control_changed));
  controls.tile_size = new GLUI_EditText(rect, tile_size_label, &tile_size, 24, control_changed);
  // mouse_button adds tile_size to the min corner to get the max corner, so the lower limit of 0
  // keeps the pair in order.
  controls.tile_size->set_float_limits(0, 10000000, GLUI_LIMIT_CLAMP);
  controls.tile_size->set_check(tile_size_refusal);
  controls.tile_size->disable();
  controls.status = new GLUI_StaticText(p, status_initial);
  std::vector<GLUI_StaticText*> message_lines;
  for (int i = 0; i < kMessageLines; ++i) message_lines.push_back(new GLUI_StaticText(p, ""));
  set_message_lines(message_lines);
  fit_bottom_panel(1 << 20);   // the default widths until the window has its size
}

// Each call starts again from the default widths, so the result depends on window_w and not on
// earlier fits, and a widened window gets its full widths back.
void fit_bottom_panel(int window_w) {
  // The widths at the default size (max fields, min fields, the tile
  // column), given up in this order down to the least that still shows a
  // coordinate such as 5420037.12 whole and the tile button's text.
  constexpr int default_w[3] = {160, 150, 115}, least_w[3] = {110, 110, 77}, line_least = 280;
  // The entries of w follow the order in which width is given up: max fields, min fields, tile
  // column.
  const auto set_widths = [](const int (&w)[3], int line) {
    for (GLUI_EditText* f : {controls.rect_max_x, controls.rect_max_y}) f->set_w(w[0]);
    for (GLUI_EditText* f : {controls.rect_min_x, controls.rect_min_y}) f->set_w(w[1]);
    controls.tile_switch->set_w(w[2]);
    controls.tile_size->set_w(w[2]);
    controls.status->set_w(line);
    // On a narrow window the line width changes twice per fit, to the default and back down, and
    // the info panel is shown again each time.
    if (line != message_line_width()) {
      set_message_line_width(line);
      show_info_panel();   // the picked file's path fitted again
    }
  };
  GLUI* p = controls.bottom_panel;
  set_widths(default_w, kMessageLineWidth);
  // The panel is laid out at the default widths before content_w() is read, so lack is measured
  // against them.
  p->layout();
  // The rectangle panel and the message lines share the last column: both
  // give up what the panel lacks.
  const int lack = p->content_w() - window_w;
  if (lack > 0) {
    // Each column gives up what it can and passes the rest on. With lack 80 the max fields drop
    // from 160 to 110, leaving 30; the min fields drop from 150 to 120, leaving 0; the tile column
    // stays at 115. Together they can give up 50 + 40 + 38 = 128; beyond that all stay at their
    // least widths.
    int w[3], left = lack;
    for (int i = 0; i < 3; ++i) {
      w[i] = std::max(least_w[i], default_w[i] - left);
      left -= default_w[i] - w[i];
    }
    set_widths(w, std::max(line_least, kMessageLineWidth - lack));
    p->layout();
  }
  p->refresh();
}

// The order of creation is the order from top to bottom. The ids given with control_changed must
// stay distinct from those of the bottom panel, since both panels share that callback.
void build_left_panel() {
  GLUI* p = controls.left_panel = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_LEFT);
  p->set_main_gfx_window(main_window);
  // An item's number must equal the file's index in summaries: mouse_button passes the index of a
  // picked file to set_current_item.
  controls.file_list = new GLUI_List(p, true, 1, control_changed);
  controls.file_list->set_h(120);
  sized(controls.file_list, 175, GLUI_ALIGN_LEFT);

  controls.browser_rollout = left_rollout(p, browser_label);
  controls.browser = new FileBrowser(controls.browser_rollout, "", 3, control_changed);
  controls.browser->set_list_height(150);
  controls.browser->set_list_width(139);
  controls.browser->set_alignment(GLUI_ALIGN_LEFT);
  for (const char* ending : browser_endings) controls.browser->add_extension(ending);
  // The endings are added before this refresh, so that they are in place when the list is read.
  controls.browser->refresh();
  controls.pattern = sized(new GLUI_EditText(controls.browser_rollout, pattern_label, pattern_text, 4, control_changed), 177);
  controls.directory =
      sized(new GLUI_EditText(controls.browser_rollout, directory_label, directory_text, 5, control_changed), 177);

  // The two option-list builders.
  controls.filter_rollout = left_rollout(p, filter_rollout_label);
  // The arrays of pointers and tables may be local, as option_builder reads them only during the
  // call. The ints they point to stay bound to the boxes and must outlive them.
  int* choices_1[] = {&option_choice_1a, &option_choice_1b, &option_choice_1c};
  const Texts tables_1[] = {filter_options_a, filter_options_b, filter_options_c};
  option_builder(controls.filter_rollout, option_captions_1, choices_1, tables_1, 10, &option_value_1,
                 controls.option_1, &controls.option_value_1, &controls.option_add_1, &controls.option_list_1);
  controls.transform_rollout = left_rollout(p, transform_rollout_label);
  int* choices_2[] = {&option_choice_2a, &option_choice_2b};
  const Texts tables_2[] = {transform_options_a, transform_options_b};
  option_builder(controls.transform_rollout, option_captions_2, choices_2, tables_2, 31, &option_value_2,
                 controls.option_2, &controls.option_value_2, &controls.option_add_2, &controls.option_list_2);

  // Projection settings.
  GLUI_Rollout* r = controls.projection_rollout = left_rollout(p, projection_rollout_label);
  controls.projection_kind = new GLUI_Listbox(r, projection_kind_label, &projection_kind, 40, control_changed);
  // table_box is not used because one kind is left out. The others keep their table index as id,
  // so projection_kind still indexes projection_kinds; if kind 2 were hidden, the ids would run 0,
  // 1, 3.
  for (int i = 0; i < static_cast<int>(std::size(projection_kinds)); ++i)
    if (i != kHiddenProjectionKind) controls.projection_kind->add_item(i, projection_kinds[i]);
  sized(controls.projection_kind, 50, GLUI_ALIGN_RIGHT);
  controls.projection_zone =
      disabled(sized(new GLUI_Listbox(r, projection_zone_label, &projection_zone, 41, control_changed), 50, GLUI_ALIGN_RIGHT));
  controls.projection_flag =
      disabled(sized(new GLUI_Checkbox(r, projection_flag_label, &projection_flag), 50, GLUI_ALIGN_LEFT));
  controls.projection_value[0] = float_field(r, projection_value_labels[0], &projection_value[0], 190);
  controls.projection_value[1] = float_field(r, projection_value_labels[1], &projection_value[1], 190);
  controls.projection_unit_1 =
      disabled(sized(table_box(r, projection_unit_1_label, &projection_unit_1, unit_items), 50, GLUI_ALIGN_RIGHT));
  // The seven values are created in two runs so that the first unit box stands between values 1
  // and 2.
  for (int i = 2; i < 7; ++i)
    controls.projection_value[i] = float_field(r, projection_value_labels[i], &projection_value[i], 190);
  controls.projection_choice =
      disabled(sized(table_box(r, projection_choice_label, &projection_choice, datum_texts), 50, GLUI_ALIGN_RIGHT));
  controls.projection_unit_2 =
      disabled(sized(table_box(r, projection_unit_2_label, &projection_unit_2, unit_items), 50, GLUI_ALIGN_RIGHT));

  // Information fields.
  new GLUI_Separator(p);
  // k runs on through all three tables, so controls.info needs room for their total. With three
  // texts in the first table, the second would start at info[3]; adding a text shifts the index of
  // every later one.
  int k = 0;
  for (const char* text : info_initial_1) controls.info[k++] = new GLUI_StaticText(p, text);
  new GLUI_Separator(p);
  for (const char* text : info_initial_2) controls.info[k++] = new GLUI_StaticText(p, text);
  new GLUI_Separator(p);
  for (const char* text : info_initial_3) controls.info[k++] = new GLUI_StaticText(p, text);
}

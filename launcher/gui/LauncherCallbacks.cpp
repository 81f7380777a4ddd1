// The control callback of the panels and the help-text windows.
#include "LauncherCallbacks.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "CoordinateProjector.h"
#include "FileBrowser.h"
#include "FileSummary.h"
#include "GLUI.h"
#include "InputFileOpen.h"
#include "LauncherState.h"
#include "MapView.h"
#include "NumberText.h"
#include "ToolCommand.h"
#include "ToolRunner.h"
#include "WindowMessages.h"

using namespace launcher_tables;

GLUI* help_window = nullptr;

namespace {

// Callbacks run in any window: the map is asked to draw by its id.
void redisplay() {
  if (main_window > 0) glutPostWindowRedisplay(main_window);
}

void enable_if(GLUI_Control* c, bool on) {
  if (!c) return;
  if (on)
    c->enable();
  else
    c->disable();
}

// One option-list builder: its list boxes (with their tables), value field,
// add button, list control and items.
struct OptionGroup {
  std::vector<GLUI_Listbox*> boxes;
  std::vector<Texts> tables;
  std::vector<int> valued;   // entries 1..valued of each table take a value
  GLUI_EditText* value;
  GLUI_Button* add;
  GLUI_List* list;
  std::vector<std::vector<std::string>>& items;
  int& clicked;
};

int clicked_1 = -1, clicked_2 = -1, clicked_104 = -1;

OptionGroup group(int which) {
  if (which == 1)
    return {{controls.option_1[0], controls.option_1[1], controls.option_1[2]},
            {filter_options_a, filter_options_b, filter_options_c},
            {int(std::size(filter_options_a)), filter_b_valued, int(std::size(filter_options_c))},
            controls.option_value_1, controls.option_add_1, controls.option_list_1, option_items_1, clicked_1};
  if (which == 2)
    return {{controls.option_2[0], controls.option_2[1]},
            {transform_options_a, transform_options_b},
            {int(std::size(transform_options_a)), transform_b_valued},
            controls.option_value_2, controls.option_add_2, controls.option_list_2, option_items_2, clicked_2};
  return {{controls.t104_2}, {choice_104}, {kChoice104Valued}, controls.t104_3, controls.t104_4, controls.t104_5,
          tool104_items, clicked_104};
}

void fill_list(const OptionGroup& g) {
  g.list->delete_all();
  for (size_t i = 0; i < g.items.size(); ++i) {
    std::string text;
    for (const std::string& part : g.items[i]) text += (text.empty() ? "" : " ") + part;
    g.list->add_item(int(i), text.c_str());
  }
}

// A list box of a group of the left panel changed: the others go back to
// their first entry.
void option_chosen(const OptionGroup& g, size_t box) {
  const int choice = g.boxes[box]->get_int_val();
  for (size_t i = 0; i < g.boxes.size(); ++i)
    if (i != box) g.boxes[i]->set_int_val(0);
  enable_if(g.value, choice > 0);
  enable_if(g.add, choice > 0);
}

// Why an option cannot take the value (its range), or empty when it can.
std::string option_value_refusal(const char* option, double value) {
  if (!std::isfinite(value)) return "it is no number";
  for (const OptionRange& r : option_ranges) {
    if (std::strcmp(r.name, option) != 0) continue;
    const bool low_ok = r.above_low ? value > r.low : value >= r.low;
    if (low_ok && value <= r.high && (!r.whole || value == std::floor(value))) return {};
    std::string range = r.whole ? "a whole number" : "a number";
    if (r.high >= kAnyValue)
      range += std::string(r.above_low ? " above " : " of at least ") + numtext::whole_number_text(r.low);
    else
      range += " from " + numtext::whole_number_text(r.low) + " to " + numtext::whole_number_text(r.high);
    return "it takes " + range;
  }
  return {};
}

void option_added(const OptionGroup& g) {
  for (size_t i = 0; i < g.boxes.size(); ++i) {
    const int choice = g.boxes[i]->get_int_val();
    if (choice == 0) continue;
    const char* option = g.tables[i][size_t(choice)];
    std::vector<std::string> item = {option};
    if (choice <= g.valued[i]) {
      // A refused input leaves the field's old value: nothing is added.
      if (g.value->input_state() == GLUI_EditText::INPUT_REFUSED) {
        show_message("ERROR: '%s' is not added: its value was refused (%s)", option, g.value->refusal().c_str());
        return;
      }
      const double value = g.value->get_double_val();
      if (const std::string why = option_value_refusal(option, value); !why.empty()) {
        show_message("ERROR: '%s %s' is not added: %s", option, numtext::whole_number_text(value).c_str(),
                     why.c_str());
        return;
      }
      item.push_back(numtext::whole_number_text(value));
    }
    g.items.push_back(item);
    fill_list(g);
    g.list->set_start_line(int(g.items.size()));
    break;
  }
  for (GLUI_Listbox* b : g.boxes) b->set_int_val(0);
  enable_if(g.value, false);
  enable_if(g.add, false);
}

// A first click remembers an item, a second click on it removes it.
void option_clicked(const OptionGroup& g) {
  const int line = g.list->get_current_item();
  if (line < 0) return;
  if (line != g.clicked) {
    g.clicked = line;
    return;
  }
  g.items.erase(g.items.begin() + line);
  g.clicked = -1;
  fill_list(g);
}

void rebuild_parse_string() {
  parse_string_text.clear();
  for (int i = 0; i < 16; ++i)
    if (tool.t105_box[i]) parse_string_text += parse_codes[i];
  if (tool.t105_21) parse_string_text += parse_extra_code;
  if (controls.t105_17) controls.t105_17->set_text(parse_string_text);
}

void parse_string_edited() {
  for (int i = 0; i < 16; ++i)
    if (controls.t105_box[i]) controls.t105_box[i]->set_int_val(parse_string_text.find(parse_codes[i]) < 10000);
  const bool extra = parse_string_text.find(parse_extra_code) < 10000;
  if (controls.t105_21) controls.t105_21->set_int_val(extra);
  enable_if(controls.t105_22, extra);
}

void set_rectangle_fields() {
  const bool on = rectangle_mode;
  enable_if(controls.rect_min_x, on);
  enable_if(controls.rect_min_y, on);
  enable_if(controls.tile_switch, on);
  enable_if(controls.tile_size, on && tile_mode);
  enable_if(controls.rect_max_x, on && !tile_mode);
  enable_if(controls.rect_max_y, on && !tile_mode);
  if (controls.rect_switch) controls.rect_switch->set_name(on ? rect_on_label : rect_off_label);
}

void place_tile() {
  rect_max_x = rect_min_x + tile_size;
  rect_max_y = rect_min_y + tile_size;
}

void fill_zones(bool nad83) {
  GLUI_Listbox* zone = controls.projection_zone;
  zone->delete_all();
  for (int i = 0;; ++i) {
    const char* name = nad83 ? CoordinateProjector::lcc_zone_name_nad83(i) : CoordinateProjector::lcc_zone_name_nad27(i);
    if (!name) break;
    zone->add_item(i, name);
  }
  for (int i = 0;; ++i) {
    const char* name = nad83 ? CoordinateProjector::tm_zone_name_nad83(i) : CoordinateProjector::tm_zone_name_nad27(i);
    if (!name) break;
    zone->add_item(100 + i, name);
  }
  zone->set_int_val(0);
  zone->enable();
  controls.projection_unit_1->set_int_val(nad83 ? 0 : 1);
  controls.projection_unit_1->enable();
  controls.projection_unit_2->enable();
}

void projection_chosen() {
  LauncherControls& c = controls;
  for (GLUI_Control* x : {static_cast<GLUI_Control*>(c.projection_zone), static_cast<GLUI_Control*>(c.projection_flag),
                          static_cast<GLUI_Control*>(c.projection_unit_1),
                          static_cast<GLUI_Control*>(c.projection_choice),
                          static_cast<GLUI_Control*>(c.projection_unit_2)})
    x->disable();
  for (GLUI_EditText* f : c.projection_value) f->disable();
  switch (projection_kind) {
    case 1:
      c.projection_zone->delete_all();
      for (int z = 1; z <= 60; ++z) c.projection_zone->add_item(z, std::to_string(z).c_str());
      c.projection_zone->set_int_val(1);
      c.projection_zone->enable();
      c.projection_flag->enable();
      break;
    case 2:
    case 3:
      fill_zones(projection_kind == 2);
      break;
    case 4:
    case 5:
      c.projection_choice->set_int_val(1);
      c.projection_choice->enable();
      c.projection_unit_2->enable();
      break;
    case 6:
    case 7:
      for (int i = 0; i < 4; ++i) c.projection_value[i]->enable();
      if (projection_kind == 6) {
        c.projection_value[4]->enable();
        c.projection_value[5]->enable();
      } else {
        c.projection_value[6]->enable();
      }
      c.projection_unit_1->enable();
      c.projection_choice->set_int_val(2);
      c.projection_choice->enable();
      c.projection_unit_2->enable();
      break;
    default:
      break;
  }
}

bool has_any_ending(const std::string& name) {
  for (const char* e : browser_endings)
    if (name.find(e) != std::string::npos) return true;
  for (const char* e : text_endings)
    if (name.find(e) != std::string::npos) return true;
  return false;
}

void add_files(const std::string& pattern) {
  // Read from the folder the window shows, by its whole path, so that a file
  // named twice (relative and absolute) is listed once.
  const std::string full = absolute_name(pattern);
  if (full.empty()) return;
  reader_factory.add_input(full.c_str(), true);
  load_summaries();
  redisplay();
}
}  // namespace

void control_changed(int id) {
  LauncherControls& c = controls;
  ToolValues& t = tool;
  switch (id) {
    case 1: {
      const int line = c.file_list->get_current_item();
      if (line == picked_file) {
        picked_view = !picked_view;
        attach_view_controls();
      } else {
        if (!set_picked_file(line)) break;
        if (picked_view) {
          picked_view = false;
          attach_view_controls();
        }
      }
      redisplay();
      break;
    }
    case 2: {
      float* rotation = picked_view ? picked_rotation : view_rotation;
      float* pan = picked_view ? picked_pan : view_pan;
      for (int i = 0; i < 16; ++i) rotation[i] = i % 5 == 0 ? 1.0f : 0.0f;
      pan[0] = pan[1] = 0;
      (picked_view ? picked_zoom : view_zoom) = 0;
      attach_view_controls();
      redisplay();
      break;
    }
    case 3: {
      const std::string& name = c.browser->file;
      if (!has_any_ending(name)) {
        show_message("ERROR: '%s' is no point file the launcher reads", name.c_str());
        break;
      }
      add_files(name);
      break;
    }
    case 4:
      add_files(pattern_text);
      break;
    case 5:
      if (directory_text.empty()) break;
      c.browser->enter_folder(directory_text);
      break;
    case 10: case 11: case 12:
      option_chosen(group(1), size_t(id - 10));
      break;
    case 13:
      option_added(group(1));
      break;
    case 14:
      option_clicked(group(1));
      break;
    case 31: case 32:
      option_chosen(group(2), size_t(id - 31));
      break;
    case 33:
      option_added(group(2));
      break;
    case 34:
      option_clicked(group(2));
      break;
    case 130: {
      const int choice = t.t104_2;
      enable_if(c.t104_3, choice >= 1 && choice <= kChoice104Valued);
      enable_if(c.t104_4, choice >= 1);
      break;
    }
    case 131:
      option_added(group(104));
      break;
    case 132:
      option_clicked(group(104));
      break;
    case 21:
      mouse_mode = 1;
      if (!rectangle_mode) {
        c.rect_switch->enable();
        control_changed(20);
      }
      if (main_window > 0) {
        const int was = glutGetWindow();
        glutSetWindow(main_window);
        glutSetCursor(GLUT_CURSOR_CROSSHAIR);
        if (was) glutSetWindow(was);
      }
      redisplay();
      break;
    case 20:
      rectangle_mode = !rectangle_mode;
      set_rectangle_fields();
      redisplay();
      break;
    case 22:
      // A typed corner is not ordered against the other yet: that one may
      // be typed next. The command orders the pairs (both corners set).
      if (tile_mode) place_tile();
      redisplay();
      break;
    case 23:
      tile_mode = !tile_mode;
      if (tile_mode) place_tile();
      set_rectangle_fields();
      redisplay();
      break;
    case 24:
      place_tile();
      break;
    case 40:
      projection_chosen();
      break;
    case 94:
      if (input_mode == 1) {
        c.output_switch->enable();
        control_changed(95);
      } else {
        c.output_switch->disable();
        if (run_text == command::run_text_default) run_text.clear();
        c.output_text->enable();
      }
      break;
    case 95:
      if (output_switch) {
        if (run_text.empty()) run_text = command::run_text_default;
        c.output_text->enable();
      } else {
        if (run_text == command::run_text_default) run_text.clear();
        c.output_text->disable();
      }
      break;
    case 111:
      rebuild_parse_string();
      break;
    case 112:
      parse_string_edited();
      break;
    case 115:
      enable_if(c.t105_20, t.t105_19);
      break;
    case 116:
      enable_if(c.t105_22, t.t105_21);
      rebuild_parse_string();
      break;
    case 117:
    case 119:
      // "nearest" sends a whole count of 1 or more: the field shows the one
      // sent.
      if (t.t108_1 == 2 && c.t108_2 && double(std::max(1, nearest_count(t.t108_2))) != t.t108_2) {
        const int count = std::max(1, nearest_count(t.t108_2));
        show_message(nearest_whole_format, tool_name(108), numtext::whole_number_text(t.t108_2).c_str(), count);
        c.t108_2->set_double_val(count);
      }
      break;
    case 118:
      enable_if(c.t108_6, t.t108_5);
      break;
    case 120:
      enable_if(c.t108_8, t.t108_7);
      break;
    case 217:
      enable_if(c.t108_4, t.t108_3);
      break;
    case 121:
      enable_if(c.t98_7, t.t98_6 != 0);
      enable_if(c.t98_8, t.t98_6 != 0 && t.t98_7);
      enable_if(c.t98_9, t.t98_6 != 0 && t.t98_7);
      break;
    case 122:
      enable_if(c.t98_8, t.t98_7);
      enable_if(c.t98_9, t.t98_7);
      break;
    case 123:
      enable_if(c.t98_3, t.t98_2 < kChoice98SecondOff);
      break;
    case 140:
      enable_if(c.t103_2, t.t103_1);
      enable_if(c.t103_3, t.t103_1);
      break;
    case 145:
      for (GLUI_Control* x : {c.t101_3, c.t101_4, c.t101_5}) enable_if(x, !t.t101_1 && !t.t101_2);
      break;
    case 150:
      load_overlay(overlay_file_text.c_str());
      redisplay();
      break;
    case 170:
      load_markers(tool117_text_a.c_str(), false);
      redisplay();
      break;
    case 172:   // the markers' parse string
      check_markers();
      redisplay();
      break;
    case 151:
      enable_if(c.t110_4, t.t110_3);
      break;
    case 160:
      enable_if(c.t112_3, !t.t112_2);
      enable_if(c.t112_4, !t.t112_2 && t.t112_3);
      enable_if(c.t112_5, !t.t112_2 && t.t112_3);
      break;
    case 161:
      enable_if(c.t112_2, !t.t112_3);
      enable_if(c.t112_4, t.t112_3);
      enable_if(c.t112_5, t.t112_3);
      break;
    case 171:
      enable_if(c.t117_7, t.t117_6 == 2);
      if (t.t117_6 == 0) c.t117_7->set_double_val(5.0);
      if (t.t117_6 == 1) c.t117_7->set_double_val(0.5);
      break;
    case 180:
      enable_if(c.t107_6, t.t107_5 >= 2);
      enable_if(c.t107_7, t.t107_5 >= 2 && t.t107_6);
      enable_if(c.t107_8, t.t107_5 >= 2 && t.t107_6);
      break;
    case 181:
      enable_if(c.t107_7, t.t107_6);
      enable_if(c.t107_8, t.t107_6);
      break;
    case 300:
      enable_if(c.t106_2, t.t106_1 == 0);
      break;
    default:
      break;
  }
}

void show_tool_help(int id) {
  if (id == 2) {
    if (help_window) help_window->close();
    help_window = nullptr;
    return;
  }
  if (help_window) {
    show_message("ERROR: a help text is open already");
    return;
  }
  std::string name;
  if (id == 10)
    name = command::launcher_help;
  else if (id >= kFirstTool && id < kFirstTool + kToolCount)
    name = std::string(tool_name(id)) + command::help_ending;
  else
    return;
  const std::string file = locate_suite_file(name, "help text", false);
  if (file.empty()) return;
  std::string error;
  std::FILE* f = posixplat::fopen_input_file(file.c_str(), nullptr, &error);
  if (!f) {
    show_message("ERROR: cannot open the help text: %s", error.c_str());
    return;
  }
  help_window = GLUI_Master.create_glui(name.c_str(), 0, 0, 50);
  auto* lines = new GLUI_List(help_window, true);
  lines->set_w(996);
  lines->set_h(300);
  std::string line;
  int n = 0;
  for (int ch; (ch = std::fgetc(f)) != EOF || !line.empty();) {
    if (ch != '\n' && ch != EOF) {
      if (ch != '\r') line += char(ch);
      continue;
    }
    lines->add_item(n++, line.c_str());
    line.clear();
    if (ch == EOF) break;
  }
  std::fclose(f);
  (new GLUI_Button(help_window, command::help_close, 2, show_tool_help))->set_w(150);
  help_window->set_main_gfx_window(main_window);
  help_window->on_window_close = [] { help_window = nullptr; };
}

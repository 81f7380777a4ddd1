// The launcher's program-wide objects: the projector, the reader opener, the
// text variables the panels edit, the live variables of every value control,
// and the handles of the controls that callbacks reach again.
#pragma once

#include <string>

#include "CoordinateProjector.h"
#include "LauncherTables.h"
#include "PointReaderFactory.h"

class FileBrowser;
class GLUI;
class GLUI_Button;
class GLUI_Checkbox;
class GLUI_Control;
class GLUI_EditText;
class GLUI_List;
class GLUI_Listbox;
class GLUI_RadioGroup;
class GLUI_Rollout;
class GLUI_Rotation;
class GLUI_StaticText;
class GLUI_Translation;

extern CoordinateProjector projector;
extern PointReaderFactory reader_factory;

// The text variables, each edited in place by one text field.
extern std::string pattern_text, directory_text, run_text, tool98_text, tool100_text, tool103_text,
    parse_string_text, tool105_text, overlay_file_text, tool117_text_a, tool117_text_b, tool117_text_c,
    tool112_text_b, tool112_text_a;

extern std::string start_directory;     // current folder when the launcher started; tools run there
extern std::string program_directory;   // the launcher's own folder, without a trailing '/'
extern int extra_option_flag;           // 1: tools get the suite's verbose option
extern int main_window;

// The folder that names typed or chosen in the panels are read from: the one
// the file browser lists, the start folder before it exists. The process's
// own current folder stays the start folder.
std::string window_folder();
// A name as the window reads it, as an absolute path without "." and ".."
// parts (an absolute name is only tidied so). Empty for an empty name, and
// after a message for a path too long to open.
std::string absolute_name(const std::string& name);

// Live variables of the bottom and left panels.
extern float view_rotation[16], view_pan[2], view_zoom;
extern double rect_min_x, rect_min_y, rect_max_x, rect_max_y, tile_size;
extern int option_choice_1a, option_choice_1b, option_choice_1c, option_choice_2a, option_choice_2b;
extern double option_value_1, option_value_2;
extern int projection_kind, projection_zone, projection_flag, projection_unit_1, projection_choice,
    projection_unit_2;
extern double projection_value[7];   // projection_value_1 to projection_value_7

// Live variables of the right panel: the run settings and every tool's own
// controls, named after their rows.
extern int input_mode, output_switch;
struct ToolValues {
  int t97_1;
  int t96_1, t96_2_5[4];
  int t105_box[16], t105_18, t105_19, t105_20, t105_21;
  double t98_1;
  int t98_2, t98_3, t98_4, t98_6, t98_7;
  double t98_8, t98_9;
  int t98_11, t98_13;
  double t99_1;
  int t99_2, t99_3;
  int t100_1;
  double t100_2, t100_3;
  int t100_5, t100_6, t100_7;
  int t101_1, t101_2;
  double t101_3;
  int t101_4, t101_5, t101_6;
  double t102_1;
  int t102_2, t102_3, t102_4;
  int t103_1, t103_2, t103_4;
  int t104_2;
  double t104_3;
  int t104_6;
  double t107_1, t107_2;
  int t107_3, t107_5, t107_6;
  double t107_7, t107_8;
  int t107_9, t107_10;
  int t108_1;
  double t108_2;
  int t108_3, t108_4, t108_5;
  double t108_6;
  int t108_7;
  double t108_8;
  int t108_9, t108_10, t108_11;
  int t110_1, t110_3, t110_4, t110_5;
  int t117_3, t117_4, t117_5, t117_6;
  double t117_7;
  int t111_1, t111_2, t111_3, t111_4, t111_5;
  int t112_1, t112_2, t112_3, t112_6, t112_7;
  int t113_1, t113_2;
  double t113_3, t113_4;
  int t113_5, t113_6, t113_7, t113_8;
  int t114_1, t114_2;
  double t109_1;
  int t109_2, t109_3;
  int t106_1, t106_2;
  int t115_1, t115_2, t115_3, t115_4;
};
extern ToolValues tool;
// Sets every tool value to its initial value.
void reset_tool_values();

// The controls that callbacks and other parts of the launcher reach again.
struct LauncherControls {
  GLUI *bottom_panel = nullptr, *left_panel = nullptr, *right_panel = nullptr;
  // Bottom panel.
  GLUI_Button* help = nullptr;
  GLUI_Translation* reset = nullptr;
  GLUI_Rotation* rotation = nullptr;
  GLUI_Translation *pan = nullptr, *zoom = nullptr;
  GLUI_Button *rect_pick = nullptr, *rect_switch = nullptr, *tile_switch = nullptr;
  GLUI_EditText *rect_min_x = nullptr, *rect_min_y = nullptr, *rect_max_x = nullptr, *rect_max_y = nullptr;
  GLUI_EditText* tile_size = nullptr;
  GLUI_StaticText* status = nullptr;
  // Left panel.
  GLUI_List* file_list = nullptr;
  GLUI_Rollout *browser_rollout = nullptr, *filter_rollout = nullptr, *transform_rollout = nullptr,
               *projection_rollout = nullptr;
  FileBrowser* browser = nullptr;
  GLUI_EditText *pattern = nullptr, *directory = nullptr;
  GLUI_Listbox *option_1[3] = {}, *option_2[2] = {};
  GLUI_EditText *option_value_1 = nullptr, *option_value_2 = nullptr;
  GLUI_Button *option_add_1 = nullptr, *option_add_2 = nullptr;
  GLUI_List *option_list_1 = nullptr, *option_list_2 = nullptr;
  GLUI_Listbox *projection_kind = nullptr, *projection_zone = nullptr, *projection_unit_1 = nullptr,
               *projection_choice = nullptr, *projection_unit_2 = nullptr;
  GLUI_Checkbox* projection_flag = nullptr;
  GLUI_EditText* projection_value[7] = {};
  GLUI_StaticText* info[27] = {};   // L39-L49, L51-L61, L63-L65
  // Right panel.
  GLUI_RadioGroup* input_mode = nullptr;
  GLUI_Checkbox *output_switch = nullptr, *extra_option = nullptr;
  GLUI_EditText* output_text = nullptr;
  GLUI_Rollout* tool_rollout[launcher_tables::kToolCount] = {};   // by id - 96
  GLUI_Button *tool_help[launcher_tables::kToolCount] = {}, *tool_run[launcher_tables::kToolCount] = {};
  GLUI_Button* quit = nullptr;
  // Tool controls that change state.
  GLUI_Checkbox* t105_box[16] = {};
  GLUI_EditText* t105_17 = nullptr;
  GLUI_Listbox* t105_20 = nullptr;
  GLUI_Checkbox* t105_21 = nullptr;
  GLUI_EditText* t105_22 = nullptr;
  GLUI_Listbox *t98_2 = nullptr, *t98_3 = nullptr;
  GLUI_Checkbox* t98_7 = nullptr;
  GLUI_EditText *t98_8 = nullptr, *t98_9 = nullptr;
  GLUI_Listbox* t100_7 = nullptr;
  GLUI_EditText *t101_3 = nullptr, *t101_4 = nullptr, *t101_5 = nullptr;
  GLUI_Checkbox* t103_1 = nullptr;
  GLUI_EditText *t103_2 = nullptr, *t103_3 = nullptr;
  GLUI_Listbox* t104_2 = nullptr;
  GLUI_EditText* t104_3 = nullptr;
  GLUI_Button* t104_4 = nullptr;
  GLUI_List* t104_5 = nullptr;
  GLUI_Checkbox* t107_6 = nullptr;
  GLUI_EditText *t107_7 = nullptr, *t107_8 = nullptr;
  GLUI_EditText *t108_2 = nullptr, *t108_4 = nullptr, *t108_6 = nullptr, *t108_8 = nullptr;
  GLUI_EditText* t110_4 = nullptr;
  GLUI_EditText* t117_7 = nullptr;
  GLUI_Checkbox *t112_2 = nullptr, *t112_3 = nullptr;
  GLUI_EditText *t112_4 = nullptr, *t112_5 = nullptr;
  GLUI_EditText* t106_2 = nullptr;
};
extern LauncherControls controls;

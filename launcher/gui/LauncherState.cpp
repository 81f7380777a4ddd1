#include "LauncherState.h"

#include <limits.h>

#include <cstring>
#include <filesystem>

#include "FileBrowser.h"
#include "WindowMessages.h"

// Built in this order before main() and released in the reverse order.
CoordinateProjector projector;
PointReaderFactory reader_factory;

std::string pattern_text = launcher_tables::pattern_initial;
std::string directory_text = launcher_tables::directory_initial;
std::string run_text;
std::string tool98_text;
std::string tool100_text = launcher_tables::tool100_initial;
std::string tool103_text = launcher_tables::tool103_initial;
std::string parse_string_text = launcher_tables::parse_string_initial;
std::string tool105_text;
std::string overlay_file_text = launcher_tables::overlay_initial;
std::string tool117_text_a = launcher_tables::tool117_a_initial;
std::string tool117_text_b = launcher_tables::tool117_b_initial;
std::string tool117_text_c;
std::string tool112_text_b;
std::string tool112_text_a;

std::string start_directory;
std::string program_directory;
int extra_option_flag = 0;
int main_window = 0;

std::string window_folder() {
  if (controls.browser) return controls.browser->current_dir;
  return start_directory;
}

std::string absolute_name(const std::string& name) {
  if (name.empty()) return {};
  std::string full = name[0] == '/' ? name : window_folder() + "/" + name;
  full = std::filesystem::path(full).lexically_normal().string();
  if (full.size() >= PATH_MAX) {
    show_message("ERROR: a path of %zu bytes is too long to be read: '%s'", full.size(), name.c_str());
    return {};
  }
  return full;
}

float view_rotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
float view_pan[2] = {0, 0}, view_zoom = 0;
double rect_min_x = 0, rect_min_y = 0, rect_max_x = 0, rect_max_y = 0;
double tile_size = launcher_tables::kTileSizeInitial;
int option_choice_1a = 0, option_choice_1b = 0, option_choice_1c = 0, option_choice_2a = 0, option_choice_2b = 0;
double option_value_1 = 0, option_value_2 = 0;
int projection_kind = 0, projection_zone = 0, projection_flag = launcher_tables::kProjectionFlagInitial,
    projection_unit_1 = 0, projection_choice = 0, projection_unit_2 = 0;
double projection_value[7] = {0, 0, 0, 0, 0, 0, launcher_tables::kScaleFactorInitial};

int input_mode = launcher_tables::kInputModeInitial, output_switch = 0;
namespace {
ToolValues initial_tool_values() {
  using I = launcher_tables::Initial;
  ToolValues tool;
  std::memset(&tool, 0, sizeof tool);
  tool.t97_1 = I::t97_1;
  for (int i = 0; i < 3; ++i) tool.t105_box[i] = I::t105_xyz;
  tool.t98_1 = I::t98_1;
  tool.t98_11 = I::t98_11;
  tool.t99_1 = I::t99_1;
  tool.t99_3 = I::t99_3;
  tool.t100_2 = I::t100_2;
  tool.t101_3 = I::t101_3;
  tool.t101_6 = I::t101_6;
  tool.t102_1 = I::t102_1;
  tool.t103_2 = I::t103_2;
  tool.t103_4 = I::t103_4;
  tool.t104_6 = I::t104_6;
  tool.t107_1 = I::t107_1;
  tool.t107_2 = I::t107_2;
  tool.t108_2 = I::t108_2;
  tool.t108_4 = I::t108_4;
  tool.t108_6 = I::t108_6;
  tool.t108_8 = I::t108_8;
  tool.t110_4 = I::t110_4;
  tool.t117_3 = I::t117_3;
  tool.t117_4 = I::t117_4;
  tool.t117_7 = I::t117_7;
  tool.t111_5 = I::t111_5;
  tool.t112_1 = I::t112_1;
  tool.t112_7 = I::t112_7;
  tool.t113_3 = I::t113_3;
  tool.t113_4 = I::t113_4;
  tool.t113_5 = I::t113_5;
  tool.t113_6 = I::t113_6;
  tool.t113_7 = I::t113_7;
  tool.t113_8 = I::t113_8;
  tool.t114_2 = I::t114_2;
  tool.t109_1 = I::t109_1;
  tool.t106_2 = I::t106_2;
  tool.t115_1 = I::t115_1;
  return tool;
}
}  // namespace

ToolValues tool = initial_tool_values();
LauncherControls controls;

void reset_tool_values() { tool = initial_tool_values(); }

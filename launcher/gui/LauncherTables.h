// The launcher's fixed data: labels, option tables, tool names, output and
// choice tables, the codes of the parse-string boxes and the initial values
// of the panels. The callbacks and the tool runner read the same tables, so
// what a control shows is what goes into a command.
#pragma once

#include <iterator>
#include <span>

namespace launcher_tables {

// A table of texts whose index is the item id of the list box showing it.
using Texts = std::span<const char* const>;

inline constexpr int kBuildNumber = 251223;
inline constexpr const char* version_format = "launcher (build %d)\n";
inline constexpr const char* window_title = "launcher";
inline constexpr const char* usage_lines[] = {
    "usage:\n",
    "launcher\n",
    "launcher *.laz\n",
    "launcher -i tiles/*.las -v\n",
    "launcher -list file_list.txt\n",
    "launcher -i points.txt -iparse xyz\n",
    "  -v, -verbose : tools run from the tool panel get -v\n",
    "  -version     : prints the version line\n",
    "  -h, -help    : prints this text\n",
};
static_assert(std::size(usage_lines) == 9);
inline constexpr const char* unknown_option_format = "ERROR: unknown option '%s'\n";
// The launcher lists point files and reads their headers by name: it has no
// use for points on standard input.
inline constexpr const char* stdin_refused_text =
    "ERROR: '-stdin': the launcher reads files by their names, not points from standard input\n";
inline constexpr const char* wait_prompt = "<press ENTER>\n";

// The options of the launcher's own command line.
inline constexpr const char* help_options[] = {"-h", "-help"};
inline constexpr const char* flag_options[] = {"-v", "-verbose"};
inline constexpr const char* version_option = "-version";

// Initial texts of the text variables.
inline constexpr const char* pattern_initial = "*.laz";
inline constexpr const char* directory_initial = "..";
inline constexpr const char* tool100_initial = "grid";
inline constexpr const char* tool103_initial = "tiles";
inline constexpr const char* parse_string_initial = "xyz";
inline constexpr const char* overlay_initial = "clip.shp";
inline constexpr const char* tool117_a_initial = "marks.txt";
inline constexpr const char* tool117_b_initial = "xyz";

// Bottom panel.
inline constexpr const char* help_label = "help";
inline constexpr const char* title_text = "point file launcher";
inline constexpr const char* subtitle_text = "click a file in the map to pick it";
inline constexpr const char* build_format = "build %d";
inline constexpr const char* status_initial = "no file picked";
inline constexpr const char* reset_label = "reset";
inline constexpr const char* rotate_label = "rotate";
inline constexpr const char* pan_label = "pan";
inline constexpr const char* zoom_label = "zoom";
inline constexpr const char* rect_panel_label = "rectangle";
inline constexpr const char* rect_pick_label = "pick";
inline constexpr const char* rect_on_label = "off";    // B17 while the rectangle is used
inline constexpr const char* rect_off_label = "on";    // B17 while it is not
inline constexpr const char* rect_min_x_label = "min x";
inline constexpr const char* rect_min_y_label = "min y";
inline constexpr const char* rect_max_x_label = "max x";
inline constexpr const char* rect_max_y_label = "max y";
inline constexpr const char* tile_label = "square tile";
inline constexpr const char* tile_size_label = "size";
inline constexpr double kTileSizeInitial = 1000.0;
// The projection's scale factor (L35) starts at 1: a transverse Mercator
// chosen without typing one is a projection that works.
inline constexpr double kScaleFactorInitial = 1.0;

// Left panel.
inline constexpr const char* browser_label = "browse";
// The endings the browser lists: LAS and LAZ in both cases, then two of the
// text point format.
inline constexpr const char* browser_endings[] = {".las", ".LAS", ".laz", ".LAZ", ".txt", ".TXT"};
inline constexpr const char* pattern_label = "add";
inline constexpr const char* directory_label = "folder";
inline constexpr const char* filter_rollout_label = "filter";
inline constexpr const char* transform_rollout_label = "transform";
inline constexpr const char* option_captions_1[] = {"keep or drop by value", "keep or drop by return",
                                                    "thin or cut"};
inline constexpr const char* option_captions_2[] = {"change coordinates or fields", "change returns"};
inline constexpr const char* option_value_label = "value";
inline constexpr const char* option_add_label = "add";
// The option tables: entry 0 is the neutral entry; the texts are option names
// without their leading '-' (the item form adds it). Every entry of tables
// a and c takes a value; of table b the first filter_b_valued (or
// transform_b_valued) entries after entry 0.
inline constexpr const char* filter_options_a[] = {
    "-", "only_class", "omit_class", "only_return_number", "omit_return_number", "only_point_source",
    "omit_point_source", "only_user_data", "omit_user_data", "only_every_nth", "only_random_fraction"};
inline constexpr const char* filter_options_b[] = {
    "-", "only_intensity_over", "only_intensity_under", "only_z_at_least", "only_z_under",
    "only_first_return", "only_last_return", "only_single_returns", "omit_withheld", "omit_synthetic",
    "only_keypoint"};
inline constexpr int filter_b_valued = 4;
inline constexpr const char* filter_options_c[] = {
    "-", "sift_points_by_grid", "omit_scan_angle_over", "omit_abs_scan_angle_over", "only_gps_time_at_least",
    "only_gps_time_at_most", "omit_z_under", "omit_z_at_least"};
inline constexpr const char* transform_options_a[] = {
    "-", "shift_x", "shift_y", "shift_z", "multiply_x", "multiply_y", "multiply_z", "set_classification",
    "set_user_data", "set_point_source", "set_intensity", "multiply_intensity", "shift_gps_time"};
inline constexpr const char* transform_options_b[] = {
    "-", "set_scan_angle", "multiply_scan_angle", "shift_scan_angle", "set_return_number",
    "set_number_of_returns", "swap_x_y", "classification_from_user_data", "fix_zero_return_numbers",
    "convert_rgb_to_8_bit", "gps_time_adjusted_to_week"};
inline constexpr int transform_b_valued = 5;

// The values the option lists take, by option name: between low and high
// (both included), whole numbers only where `whole` is set, and above low
// (not at it) where `above_low` is set. An option not listed takes any
// number.
struct OptionRange {
  const char* name;
  double low, high;
  bool whole, above_low;
};
inline constexpr double kAnyValue = 1e300;
inline constexpr OptionRange option_ranges[] = {
    {"only_class", 0, 255, true, false},
    {"omit_class", 0, 255, true, false},
    {"only_return_number", 0, 15, true, false},
    {"omit_return_number", 0, 15, true, false},
    {"only_point_source", 0, 65535, true, false},
    {"omit_point_source", 0, 65535, true, false},
    {"only_user_data", 0, 255, true, false},
    {"omit_user_data", 0, 255, true, false},
    {"only_every_nth", 1, 4294967295.0, true, false},
    {"only_random_fraction", 0, 1, false, false},
    {"only_intensity_over", 0, 65535, false, false},
    {"only_intensity_under", 0, 65535, false, false},
    {"sift_points_by_grid", 0, kAnyValue, false, true},
    {"omit_scan_angle_over", -180, 180, false, false},
    {"omit_abs_scan_angle_over", 0, 180, false, false},
    {"set_classification", 0, 255, true, false},
    {"set_user_data", 0, 255, true, false},
    {"set_point_source", 0, 65535, true, false},
    {"set_intensity", 0, 65535, true, false},
    {"multiply_intensity", 0, kAnyValue, false, false},
    {"set_scan_angle", -180, 180, false, false},
    {"set_return_number", 0, 7, true, false},
    {"set_number_of_returns", 0, 7, true, false},
    {"set_version_minor", 0, 4, true, false},
    {"set_file_source_id", 0, 65535, true, false},
    {"set_global_encoding", 0, 65535, true, false},
    {"set_creation_day", 1, 366, true, false},
    {"set_creation_year", 0, 65535, true, false},
    {"set_point_type", 0, 10, true, false},
};

inline constexpr const char* projection_rollout_label = "projection";
inline constexpr const char* projection_kind_label = "kind";
inline constexpr const char* projection_zone_label = "zone";
inline constexpr const char* projection_flag_label = "north";
inline constexpr const char* projection_value_labels[] = {
    "false easting", "false northing", "latitude of origin", "longitude of meridian", "first parallel",
    "second parallel", "scale factor"};
inline constexpr const char* projection_unit_1_label = "unit";
inline constexpr const char* projection_unit_2_label = "elevation";
inline constexpr const char* projection_choice_label = "datum";
// L25: entry 5 is never offered.
inline constexpr const char* projection_kinds[] = {
    "none", "UTM", "state plane 83", "state plane 27", "longitude/latitude", "earth-centred", "Lambert conic",
    "transverse Mercator"};
inline constexpr int kHiddenProjectionKind = 5;
// L30 and L37.
inline constexpr const char* unit_items[] = {"meter", "feet", "US survey feet"};
// The words of the command line for the units 0, 1 and 2: the first two are
// the first two texts of unit_items.
inline constexpr const char* unit_words[] = {"meter", "feet", "survey_feet"};
// L36, the seventh option table: datum options.
inline constexpr const char* datum_texts[] = {"-", "wgs84", "nad83", "nad27", "wgs72"};
inline constexpr int kProjectionFlagInitial = 1;

// The information fields L39-L49, L51-L61 and L63-L65: their first texts,
// which are also what they show when no file is picked.
inline constexpr const char* info_initial_1[] = {
    "version", "source ID", "", "", "created", "points", "point format", "x range", "y range", "z range",
    "compression"};
inline constexpr const char* info_initial_2[] = {
    "records", "encoding", "header size", "point offset", "returns 1", "returns 2", "returns 3",
    "returns 4", "returns 5", "offsets", "scales"};
inline constexpr const char* info_initial_3[] = {"projection", "", ""};
static_assert(std::size(info_initial_1) == 11 && std::size(info_initial_2) == 11);
inline constexpr const char* info_no_points = "no file picked";   // L44 without a file
inline constexpr const char* info_no_records = "";               // L51 without a file
// Formats of the fields of a picked file, in the order of the fields.
inline constexpr const char* info_version_format = "version %u.%u";
inline constexpr const char* info_source_format = "source ID %u";
inline constexpr const char* info_text_format = "%.32s";          // system and software
inline constexpr const char* info_created_format = "created day %u of %u";
inline constexpr const char* info_points_format = "%llu points";
inline constexpr const char* info_points_cut_format = "%llu points, %llu in the file";   // a file cut short
inline constexpr const char* file_cut_short_format = "WARNING: '%s' ends early: it holds %llu of its %llu points";
inline constexpr const char* file_cut_short_laz_format = "WARNING: '%s' ends early: its chunk table is missing";
inline constexpr const char* info_format_format = "point format %u, %u bytes";
// Coordinates, offsets and scale factors come as whole texts (every digit the
// value holds).
inline constexpr const char* info_range_format[] = {"x %s to %s", "y %s to %s", "z %s to %s"};
inline constexpr const char* info_compression_format = "compressed %u.%u r%u, chunk %u";
inline constexpr const char* info_uncompressed = "not compressed";
inline constexpr const char* info_records_format = "%u records";
inline constexpr const char* info_encoding_format = "encoding %u";
inline constexpr const char* info_header_size_format = "header size %u";
inline constexpr const char* info_offset_format = "points at byte %u";
inline constexpr const char* info_returns_format = "returns %d: %llu";
inline constexpr const char* info_offsets_format = "offset %s %s %s";
inline constexpr const char* info_scales_format = "scale %s %s %s";
inline constexpr const char* info_horizontal_unit_format = "units: %s";
inline constexpr const char* info_vertical_unit_format = "elevation in %s";

// Header summaries: the projection texts of files without keys and with keys
// that the projector cannot use, the grid of the view origin in scale-factor
// steps, and the message when the table is full.
inline constexpr const char* no_projection_text = "no projection keys";
inline constexpr const char* unknown_projection_text = "unknown projection";
inline constexpr float kOriginGridSteps = 10000.0f;
// Coordinates beyond this are taken for a damaged header: not drawn.
inline constexpr double kMaxDrawnCoordinate = 1e12;
inline constexpr const char* nearest_whole_format = "%s's nearest takes a whole count of 1 or more: %s is sent as %d";
inline constexpr const char* rect_swapped_format = "the rectangle's min and max %s were swapped: min is not above max";
// A rectangle's corner picked where the view draws no map: %s is "pressed" or
// "released".
inline constexpr const char* corner_off_map_format =
    "ERROR: the rectangle is kept as it was: no map is drawn where the mouse was %s (over a panel, outside the "
    "window, above the horizon, beyond the far plane or nearer than the near plane); pick it again on the drawn map";
inline constexpr const char* bounds_not_drawn_format =
    "WARNING: '%s' has bounds that are no map coordinates: listed, but not drawn";
inline constexpr int kMaxSummaries = 4096;
inline constexpr const char* too_many_files_format =
    "WARNING: only %d files can be loaded; %u further files are not\n";

// Overlay files by their endings.
inline constexpr const char* shapefile_endings[] = {".shp", ".SHP"};
inline constexpr const char* text_endings[] = {".txt", ".TXT"};

// Right panel.
inline constexpr const char* input_label = "run on";
inline constexpr const char* input_mode_items[] = {"picked file", "all files"};
inline constexpr int kInputModeInitial = 1;
inline constexpr const char* output_switch_label = "output folder";
inline constexpr const char* output_text_label = "output";
inline constexpr const char* extra_option_label = "verbose";
inline constexpr const char* quit_label = "quit";
inline constexpr const char* tool_help_label = "help";
inline constexpr const char* tool_run_label = "run";

inline constexpr int kFirstTool = 96, kToolCount = 22;
// Tool names by id - 96; the tool rollouts carry them as labels and the
// runner writes them as the program of a command.
inline constexpr const char* tool_names[kToolCount] = {
    "quistal",  // 96
    "brenvik",  // 97
    "morvane",  // 98
    "skelding", // 99
    "gridhal",  // 100
    "dunmere",  // 101
    "velhaut",  // 102
    "quistor",  // 103
    "ramsel",   // 104
    "tarrow",   // 105
    "pellam",   // 106
    "corvane",  // 107
    "tilbrek",  // 108
    "harwick",  // 109
    "halvorn",  // 110
    "ostrand",  // 111
    "vellor",   // 112
    "fennick",  // 113
    "gaulden",  // 114
    "trevisk",  // 115
    "odmark",   // 116
    "markest",  // 117
};
inline constexpr const char* tool_name(int id) {
  return id >= kFirstTool && id < kFirstTool + kToolCount ? tool_names[id - kFirstTool] : "";
}
// The order of the rollouts in the panel.
inline constexpr int tool_order[kToolCount] = {97,  96,  105, 98,  99,  100, 101, 102, 103, 104, 107,
                                               108, 110, 117, 111, 112, 113, 114, 109, 106, 115, 116};

// Output tables: the texts are the output options the runner writes.
inline constexpr const char* output_table_1[] = {"-otxt", "-obin", "-olas", "-olaz"};
inline constexpr const char* output_table_2[] = {"-olas", "-olaz", "-otxt"};
inline constexpr const char* output_table_3[] = {"-olaz", "-olas"};
inline constexpr const char* output_table_4[] = {"-oshp", "-okml", "-otxt"};
inline constexpr int kTool105Output = 3;   // tool 105 always writes entry 3 of table 1

// Choice tables.
inline constexpr const char* choice_98a[] = {"town", "city", "metro", "nature", "wilderness", "mountains",
                                             "hills", "flat", "custom"};
inline constexpr int kChoice98SecondOff = 7;   // entries from here on disable T98.3
inline constexpr const char* choice_98b[] = {"default", "fine", "extra fine", "ultra fine"};
inline constexpr const char* choice_99[] = {"lowest", "highest", "average", "median"};
inline constexpr const char* choice_104[] = {
    "-", "set_version_minor", "set_file_source_id", "set_global_encoding", "set_creation_day",
    "set_creation_year", "set_point_type", "remove_vlrs", "remove_extra_bytes", "auto_date",
    "move_evlrs_to_vlrs"};
inline constexpr int kChoice104Valued = 6;   // entries 1 to 6 take a value
inline constexpr const char* choice_105a[] = {"-", "set_version_1_0", "set_version_1_1", "set_version_1_2",
                                              "set_version_1_3", "set_version_1_4"};
inline constexpr const char* choice_105b[] = {"0", "1", "2", "3", "6", "7", "8"};
inline constexpr const char* choice_107[] = {"lowest", "highest", "average"};

// Tool 105: the parse-string codes of the sixteen boxes and of the extra box.
inline constexpr const char* parse_codes[16] = {"x", "y", "z", "t", "i", "a", "n", "r",
                                                "c", "u", "p", "e", "d", "R", "G", "B"};
inline constexpr const char* parse_extra_code = "0";
inline constexpr const char* parse_box_labels[16] = {
    "x", "y", "z", "gps time", "intensity", "scan angle", "number of returns", "return number",
    "classification", "user data", "point source", "edge of flight line", "scan direction", "red",
    "green", "blue"};

// Initial values of the fields marked as fixed.
struct Initial {
  static constexpr int t97_1 = 5000000;
  static constexpr double t98_1 = 1.0;
  static constexpr int t98_11 = 500;
  static constexpr double t99_1 = 2.0;
  static constexpr int t99_3 = 3;
  static constexpr double t100_2 = 10.0;
  static constexpr double t101_3 = 1.0;
  static constexpr int t101_6 = 3;
  static constexpr double t102_1 = 0.01;
  static constexpr int t103_2 = 1000000;
  static constexpr int t103_4 = 3;
  static constexpr int t104_6 = 3;
  static constexpr int t105_xyz = 1;   // the first three parse boxes
  static constexpr double t107_1 = 5.0, t107_2 = 1.0;
  static constexpr int t108_4 = 4;
  static constexpr double t108_2 = 1.0, t108_6 = 10.0, t108_8 = 100.0;
  static constexpr int t110_4 = 2;
  static constexpr int t117_3 = 1, t117_4 = 1;
  static constexpr double t117_7 = 1.0;   // replaced by 5.0 right after construction
  static constexpr int t111_5 = 3;
  static constexpr int t112_1 = 2;
  static constexpr int t112_7 = 3;
  static constexpr double t113_3 = 0.5, t113_4 = 2.0;
  static constexpr int t113_5 = 1, t113_6 = 1, t113_7 = 1;
  static constexpr int t113_8 = 3;
  static constexpr int t114_2 = 3;
  static constexpr double t109_1 = 0.01;
  static constexpr int t106_2 = 1024;
  static constexpr int t115_1 = 50000;
};
inline constexpr double kTool117Start = 5.0;

// Labels of the tool controls, by row.
namespace labels {
inline constexpr const char* t97_1 = "points per cell";
inline constexpr const char* t96_1[] = {"header only", "with points", "with histograms"};
inline constexpr const char* t96_2_5[] = {"repair bounds", "repair counts", "no vlrs", "check"};
inline constexpr const char* t105_17 = "parse";
inline constexpr const char* t105_18 = "version";
inline constexpr const char* t105_19 = "point type";
inline constexpr const char* t105_21 = "attribute";
inline constexpr const char* t105_22 = "description";
inline constexpr const char* t98_1 = "step";
inline constexpr const char* t98_2 = "terrain";
inline constexpr const char* t98_3 = "granularity";
inline constexpr const char* t98_4 = "spike";
inline constexpr const char* t98_5 = "height";
inline constexpr const char* t98_6[] = {"none", "compute", "replace"};
inline constexpr const char* t98_7 = "range";
inline constexpr const char* t98_8 = "below";
inline constexpr const char* t98_9 = "above";
inline constexpr const char* t98_10 = "more";
inline constexpr const char* t98_11 = "step size";
inline constexpr const char* t98_12 = "extra";
inline constexpr const char* output = "output";
inline constexpr const char* t99_1 = "step";
inline constexpr const char* t99_2 = "keep";
inline constexpr const char* t100_1 = "show grid";
inline constexpr const char* t100_2 = "step";
inline constexpr const char* t100_3 = "buffer";
inline constexpr const char* t100_4 = "name";
inline constexpr const char* t100_5_6[] = {"flat", "extra pass"};
inline constexpr const char* t101_1_2[] = {"by bounds", "by index"};
inline constexpr const char* t101_3 = "size";
inline constexpr const char* t101_4 = "levels";
inline constexpr const char* t101_5 = "threshold";
inline constexpr const char* t102_1 = "tolerance";
inline constexpr const char* t102_2_3[] = {"drop", "report"};
inline constexpr const char* t103_1 = "split";
inline constexpr const char* t103_2 = "points";
inline constexpr const char* t103_3 = "folder";
inline constexpr const char* t104_1 = "header change";
inline constexpr const char* t104_3 = "value";
inline constexpr const char* t104_4 = "add";
inline constexpr const char* t107_1_2[] = {"step", "spike"};
inline constexpr const char* t107_3 = "keep";
inline constexpr const char* t107_4 = "height";
inline constexpr const char* t107_5[] = {"none", "normalise", "compute", "replace"};
inline constexpr const char* t107_6 = "range";
inline constexpr const char* t107_7_8[] = {"below", "above"};
inline constexpr const char* t107_9 = "extra pass";
inline constexpr const char* t108_1[] = {"step", "subcircle", "nearest"};
inline constexpr const char* t108_2 = "value";
inline constexpr const char* t108_3 = "kill";
inline constexpr const char* t108_5 = "max edge";
inline constexpr const char* t108_7 = "max height";
inline constexpr const char* t108_9_10[] = {"ground only", "extra pass"};
inline constexpr const char* t110_1 = "interior";
inline constexpr const char* t110_2 = "polygons";
inline constexpr const char* t110_3 = "classify as";
inline constexpr const char* t117_1 = "points";
inline constexpr const char* t117_2 = "parse";
inline constexpr const char* t117_3_5[] = {"mark ground", "mark objects", "keep all"};
inline constexpr const char* t117_6[] = {"large", "small", "custom"};
inline constexpr const char* t117_7 = "radius";
inline constexpr const char* t117_8 = "name";
inline constexpr const char* t111_1_2[] = {"first", "last"};
inline constexpr const char* t111_3[] = {"all", "x", "y", "z"};
inline constexpr const char* t111_4[] = {"all", "min", "max", "mean"};
inline constexpr const char* t112_1 = "class";
inline constexpr const char* t112_2 = "all";
inline constexpr const char* t112_3 = "between";
inline constexpr const char* t112_4_5[] = {"from", "to"};
inline constexpr const char* t112_6 = "extra pass";
inline constexpr const char* t113_1_2[] = {"first", "last"};
inline constexpr const char* t113_3_4[] = {"ratio", "distance"};
inline constexpr const char* t113_5_7[] = {"keep x", "keep y", "keep z"};
inline constexpr const char* t114_1[] = {"all", "first", "last"};
inline constexpr const char* t109_1 = "tolerance";
inline constexpr const char* t109_2 = "extra pass";
inline constexpr const char* t106_1[] = {"split by size", "one file"};
inline constexpr const char* t106_2 = "size";
inline constexpr const char* t115_1 = "points";
inline constexpr const char* t115_2_3[] = {"sort", "keep order"};
}  // namespace labels

// ----- Tool commands.
// Options of the suite's tools and the forms the runner builds commands
// with. A form is a fixed option followed by its values, each value one
// argument of the command.
namespace command {
inline constexpr const char* extra_option = "-v";          // the suite's verbose option
inline constexpr const char* list_option = "-lof";         // followed by the list file
// The list file of a run: prefix, six random characters, suffix; a new
// file for every run, so that launchers side by side never share one: in
// the start folder, or in the temporary folder where the start folder
// takes no new file.
inline constexpr const char* list_file_prefix = "launcher_tool_inputs.";
inline constexpr const char* list_file_suffix = ".txt";
inline constexpr const char* input_option = "-i";
inline constexpr const char* multiple_output = "-each";    // one output per input
inline constexpr const char* output_directory = "-odir";   // followed by the folder, then the output option
inline constexpr const char* second_output = "-merged";    // before the output option
inline constexpr const char* third_output = "-split";      // before the output option
inline constexpr const char* utm = "-utm";                 // zone number and N or M
inline constexpr const char* state_plane_83 = "-sp83";
inline constexpr const char* state_plane_27 = "-sp27";
inline constexpr const char* elevation_prefix = "-elevation_";   // + unit word
inline constexpr const char* longlat = "-longlat";         // projection kind 4
inline constexpr const char* ecef = "-ecef";               // projection kind 5
inline constexpr const char* lcc = "-lcc";
inline constexpr const char* tm = "-tm";
inline constexpr const char* tile = "-inside_tile";        // min x, min y, size
inline constexpr const char* rectangle = "-inside";        // min x, min y, max x, max y
inline constexpr const char* path = "-points";             // tools 97 and 117: a file in the current folder
inline constexpr const char* run_text_default = "output";  // R3 when the output switch is set
// Messages of the runner.
inline constexpr const char* no_files = "ERROR: no file is loaded\n";
inline constexpr const char* dialog_open = "ERROR: a command is waiting for confirmation\n";
inline constexpr const char* no_file_in_rectangle = "ERROR: no file lies in the rectangle\n";
inline constexpr const char* picked_outside = "ERROR: the picked file lies outside the rectangle\n";
inline constexpr const char* name_not_carried =
    "ERROR: the file name '%s' cannot reach the tool: a list file cannot hold it (a line break, or a blank, tab or "
    "carriage return at its end) and as an argument the tool reads its '*' or '?' as a pattern\n";
// The folders tried and the reason of the last.
inline constexpr const char* list_not_written = "ERROR: cannot write a list file in '%s' nor in '%s': %s\n";
inline constexpr const char* edited_command = "running the edited command: %s\n";
inline constexpr const char* tool_failed = "ERROR: '%s' ended with status %d\n";
inline constexpr const char* tool_finished = "'%s' ended with status 0\n";
inline constexpr const char* tool_not_started = "ERROR: cannot start '%s': %s\n";
inline constexpr const char* empty_command = "ERROR: the command is empty: nothing is run";
inline constexpr const char* input_gone = "ERROR: '%s' is gone since it was loaded: nothing is run";
inline constexpr const char* quit_with_dialog =
    "a command is waiting for confirmation: press q or Esc again to quit without running it";
inline constexpr const char* pick_with_dialog =
    "a command is waiting for confirmation: run or cancel it before picking another file";
inline constexpr const char* dialog_title = "run";
inline constexpr const char* dialog_run = "run";
inline constexpr const char* dialog_cancel = "cancel";
inline constexpr const char* help_close = "close";
inline constexpr const char* help_ending = "_README.md";
inline constexpr const char* launcher_help = "launcher_README.md";
}  // namespace command

// The options of each tool (texts a to f and forms, as the runner uses them),
// the shared ones S1 to S11 and the defaults D1 to D5.
namespace tool_options {
inline constexpr const char* s1 = "-step_terrain_granularity";   // value, terrain, granularity
inline constexpr const char* s2 = "-step_choice";                // value, choice
inline constexpr const char* s3 = "-compute_height";
inline constexpr const char* s4 = "-replace_z";
inline constexpr const char* s5 = "-height_range";               // below, above
inline constexpr const char* s6 = "-extra_pass";
inline constexpr const char* s7 = "-tolerance";
inline constexpr const char* s8 = "-parse";
inline constexpr const char* s9 = "-step";
inline constexpr const char* s10 = "-first_only";
inline constexpr const char* s11 = "-last_only";
inline constexpr double d1 = 0.01, d2 = 1.0, d3 = 0.5, d4 = 2.0, d5 = 5.0;
inline constexpr const char* t96[] = {"-repair_bounds", "-repair_counts", "-no_vlrs", "-check", "-points",
                                      "-histograms"};
inline constexpr const char* t97_points = "-cell_points";
inline constexpr const char* t98_spike = "-spike";
inline constexpr const char* t98_step = "-step_size";
inline constexpr const char* t98_text = "-extra";
inline constexpr const char* t100_name = "-grid";        // name, step
inline constexpr const char* t100_buffer = "-buffer";
inline constexpr const char* t100_a = "-flat";
inline constexpr const char* t101[] = {"-by_bounds", "-by_index"};
inline constexpr const char* t101_levels = "-levels";
inline constexpr const char* t101_size = "-size";
inline constexpr const char* t101_threshold = "-threshold";
inline constexpr const char* t102[] = {"-drop", "-report"};
inline constexpr const char* t103_points = "-split_points";
inline constexpr const char* t105_a = "-parse_default";
inline constexpr const char* t105_version = "-version_set";
inline constexpr const char* t105_type = "-point_type";
inline constexpr const char* t105_description = "-attribute";
inline constexpr const char* t105_b = "-attribute_unnamed";
inline constexpr const char* t106_a = "-one_file";
inline constexpr const char* t106_size = "-tile_size";
inline constexpr const char* t107_spike = "-spike";
inline constexpr const char* t107_a = "-normalise";
inline constexpr const char* t108_forms[] = {"-step", "-subcircle", "-nearest"};
inline constexpr const char* t108_kill = "-kill";
inline constexpr const char* t108_edge = "-max_edge";
inline constexpr const char* t108_height = "-max_height";
inline constexpr const char* t108_d = "-ground_only";
inline constexpr const char* t110_polygons = "-polygons";
inline constexpr const char* t110_a = "-interior";
inline constexpr const char* t110_class = "-classify_as";
inline constexpr const char* t111_3[] = {"-by_x", "-by_y", "-by_z"};
inline constexpr const char* t111_4[] = {"-min", "-max", "-mean"};
inline constexpr const char* t112_class = "-class";
inline constexpr const char* t112_a = "-all";
inline constexpr const char* t112_from = "-from";
inline constexpr const char* t112_to = "-to";
inline constexpr const char* t113_ratio = "-ratio";
inline constexpr const char* t113_distance = "-distance";
inline constexpr const char* t113_clear[] = {"-drop_x", "-drop_y", "-drop_z"};
inline constexpr const char* t114[] = {"-first", "-last"};
inline constexpr const char* t115_points = "-buffer_points";
inline constexpr const char* t115[] = {"-sort", "-keep_order"};
inline constexpr const char* t117_both = "-mark_all";
inline constexpr const char* t117_b = "-mark_ground";
inline constexpr const char* t117_c = "-mark_objects";
inline constexpr const char* t117_d = "-keep_all";
inline constexpr const char* t117_name = "-name";
}  // namespace tool_options

}  // namespace launcher_tables

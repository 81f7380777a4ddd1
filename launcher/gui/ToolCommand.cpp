/*
 * Turns the state of the window into the command that runs a tool. build_tool_command checks the
 * values, finds the program, and then adds inputs, output, projection, the tool's own options and
 * the rectangle in that order. ToolCommand keeps the command twice, as quoted text and as plain
 * arguments. When many files are the input, their names go through a list file on disk; one such
 * file exists at a time, remembered in list_file and deleted before the next command is built. The
 * refusal functions return the reason as text, empty when there is no objection.
 */
#include "ToolCommand.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <tuple>
#include <utility>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "CoordinateProjector.h"
#include "FileSummary.h"
#include "LauncherState.h"
#include "MapView.h"
#include "NumberText.h"
#include "PointReaderFactory.h"
#include "WindowMessages.h"

using namespace launcher_tables;
namespace O = launcher_tables::tool_options;
namespace C = launcher_tables::command;

// An item is an option's name without its dash, followed by its arguments, as add_item sends it.
std::vector<std::vector<std::string>> option_items_1, option_items_2, tool104_items;

// Words made of the listed characters stay readable as they are; everything else, the empty word
// included, goes into single quotes. The word it's becomes 'it'\''s'.
std::string shell_quote(std::string_view arg) {
  const bool plain = !arg.empty() && arg.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789_./,:=+-@%") == std::string_view::npos;
  if (plain) return std::string(arg);
  std::string out = "'";
  for (char c : arg) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one is
    // written, and a new one is opened.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// `text` gets the quoted form and `argv` the argument as it is. Arguments must be added here and
// not to one of the two alone, or the command shown and the arguments differ.
void ToolCommand::add(std::string_view arg) {
  if (!text.empty()) text += ' ';
  text += shell_quote(arg);
  argv.emplace_back(arg);
}

void ToolCommand::add(double value) { add(numtext::whole_number_text(value)); }

// Cuts towards zero and holds the result within int: 2.9 gives 2, 1e12 gives 2147483647. The clamp
// comes before the conversion because converting a double beyond int's range is undefined.
int nearest_count(double value) {
  // Only NaN is unequal to itself; the clamp would let it through.
  if (!(value == value)) return 0;
  return int(std::trunc(std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

std::string tile_size_refusal(double size) {
  // Written as a negated test so that NaN, for which every comparison is false, is refused as
  // well.
  if (!(size > 0 && std::isfinite(size)))
    return "the tile size " + numtext::whole_number_text(size) + " makes no tile: it must be above 0";
  // Below the step in which the picked file stores coordinates a tile holds
  // at most one of its positions across.
  if (picked_file >= 0 && picked_file < summary_count) {
    // Only the x scale is compared: with a scale of 0.01 a size of 0.001 is refused and 0.01
    // passes. Without a picked file this check is left out.
    const double scale = summaries[size_t(picked_file)].header.x_scale_factor;
    if (scale > 0 && size < scale)
      return "the tile size " + numtext::whole_number_text(size) + " is below the picked file's precision " +
             numtext::whole_number_text(scale);
  }
  return {};
}

// Form 2 takes a count and form 0 a step; other forms pass any value. The negated comparisons
// refuse NaN too.
std::string tool108_value_refusal(int form, double value) {
  if (form == 2 && !(value >= 1))
    return "nearest takes a count of 1 or more, not " + numtext::whole_number_text(value);
  if (form == 0 && !(value > 0 && std::isfinite(value)))
    return "the step must be above 0, not " + numtext::whole_number_text(value);
  return {};
}

namespace {
// Why the angle cannot be one, or empty.
std::string angle_refusal(int field, double low, double high, bool open_ends) {
  // NaN satisfies neither comparison and is therefore reported as lying outside.
  const double v = projection_value[field];
  const bool inside = open_ends ? v > low && v < high : v >= low && v <= high;
  if (inside) return {};
  return std::string("the ") + launcher_tables::projection_value_labels[field] + " " +
         numtext::whole_number_text(v) + " lies outside " + numtext::whole_number_text(low) + " to " +
         numtext::whole_number_text(high) + (open_ends ? " (both excluded)" : "");
}
}  // namespace

// Checks the typed numbers of kinds 6 and 7 and returns the first objection. Both use fields 2 and
// 3; kind 7 adds field 6, kind 6 adds fields 4 and 5.
std::string projection_refusal() {
  const double* v = projection_value;
  if (projection_kind != 6 && projection_kind != 7) return {};
  for (const auto& [field, low, high, open] : {std::tuple{2, -90.0, 90.0, false}, std::tuple{3, -180.0, 180.0, false}})
    if (std::string why = angle_refusal(field, low, high, open); !why.empty()) return why;
  if (projection_kind == 7) {
    if (v[6] > 0 && std::isfinite(v[6])) return {};
    return std::string("the ") + launcher_tables::projection_value_labels[6] + " " + numtext::whole_number_text(v[6]) +
           " makes no projection: it must be above 0";
  }
  // Here the ends are excluded: 90 is refused for a parallel, although field 2 above may be 90.
  for (int field : {4, 5})
    if (std::string why = angle_refusal(field, -90, 90, true); !why.empty()) return why;
  // Refuses 30 with -30, and also 0 with 0, since 0 equals -0.
  if (v[4] == -v[5])
    return "the parallels " + numtext::whole_number_text(v[4]) + " and " + numtext::whole_number_text(v[5]) +
           " make no cone: they must not lie at equal distances on both sides of the equator";
  return {};
}

namespace {
std::string list_file;   // the list file of the command last built, empty when none
}  // namespace

std::string list_file_path() { return list_file; }

// list_file only ever names a file that write_names created, so no file of the user is deleted
// here. Clearing the name turns a second call into a no-op.
void discard_list_file() {
  if (!list_file.empty()) ::unlink(list_file.c_str());
  list_file.clear();
}

namespace {

// A name the tool is to read or write in the start folder, where it runs, as
// an absolute path: a name that begins with '-' is no option to it.
std::string start_folder_path(const std::string& name) {
  // An empty name stays empty instead of becoming the start folder itself.
  if (name.empty()) return name;
  // Works on the text alone, so the file need not exist: "-x" in the start folder "/data" becomes
  // "/data/-x", and "../a" becomes "/a".
  return std::filesystem::path(name[0] == '/' ? name : start_directory + "/" + name).lexically_normal().string();
}

// The summary's bounds are relative to the view origin, which is added back to compare them with
// the rectangle. Touching edges count as overlap. The rectangle's min must not be above its max.
bool overlaps(const FileSummary& f) {
  return f.view_min_x + double(view_origin_x) <= rect_max_x && f.view_min_y + double(view_origin_y) <= rect_max_y &&
         f.view_max_x + double(view_origin_x) >= rect_min_x && f.view_max_y + double(view_origin_y) >= rect_min_y;
}

// A new list file in `folder`, created by this call alone (never an
// existing file or a link), holding the names; its path, or empty with
// errno set.
std::string write_names(const std::string& folder, const std::vector<std::string>& names) {
  const std::string suffix = C::list_file_suffix;
  std::string name = folder + "/" + C::list_file_prefix + "XXXXXX" + suffix;
  // mkstemps replaces the six X in `name` by characters that make it unique; the suffix length
  // tells it where they end.
  const int fd = ::mkstemps(name.data(), int(suffix.size()));
  if (fd < 0) return {};
  std::FILE* f = ::fdopen(fd, "w");
  if (!f) {
    // close and unlink may change errno, which the caller turns into its message.
    const int error = errno;
    ::close(fd);
    ::unlink(name.c_str());
    errno = error;
    return {};
  }
  bool ok = true;
  for (size_t i = 0; ok && i < names.size(); ++i) ok = std::fprintf(f, "%s\n", names[i].c_str()) > 0;
  const int error = ok ? 0 : errno;
  // Text still in the buffer is written only by fclose, so a full disk may show up just here. An
  // incomplete list is deleted, and errno is that of the first failure.
  if (std::fclose(f) != 0 || !ok) {
    ::unlink(name.c_str());
    errno = ok ? errno : error;
    return {};
  }
  return name;
}

// The inputs of an all-files run, as the tool gets them: the names a list
// file carries through the list file, and the names it cannot carry as
// arguments, before it. False after a message when there is none or a name
// can go neither way.
bool add_listed_inputs(ToolCommand& c) {
  discard_list_file();
  std::vector<std::string> listed, direct;
  for (int i = 0; i < summary_count; ++i) {
    FileSummary& f = summaries[size_t(i)];
    // Without a rectangle every file takes part. The choice is also noted in the summary table.
    f.listed = !rectangle_mode || overlaps(f);
    if (!f.listed) continue;
    const char* name = reader_factory.name_at(uint32_t(i));
    const std::string path = name[0] == '/' ? name : start_directory + "/" + name;
    // A name goes into the list when the list can carry it, else onto the command line; one that
    // the list cannot carry and that holds '*' or '?' ends the build.
    if (PointReaderFactory::list_line_carries(path)) {
      listed.push_back(path);
    } else if (path.find_first_of("*?") == std::string::npos) {
      direct.push_back(path);
    } else {
      show_message(C::name_not_carried, name);
      return false;
    }
  }
  if (listed.empty() && direct.empty()) {
    show_message("%s", C::no_file_in_rectangle);
    return false;
  }
  if (!direct.empty()) {
    c.add(C::input_option);
    for (const std::string& path : direct) c.add(path);
  }
  if (listed.empty()) return true;
  // The start folder first; where it takes no new file (read-only, full),
  // the temporary folder.
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  const std::string temporary = tmp && *tmp ? tmp : "/tmp";
  // If both folders fail, the message gives the reason for the second, since errno is then from
  // the last attempt.
  std::string written = write_names(start_directory, listed);
  if (written.empty()) written = write_names(temporary, listed);
  if (written.empty()) {
    show_message(C::list_not_written, start_directory.c_str(), temporary.c_str(), std::strerror(errno));
    return false;
  }
  // Remembered only once it is completely written, so that discard_list_file can remove it later.
  list_file = written;
  c.add(C::list_option);
  c.add(list_file);
  return true;
}

// The number from output_choice has a meaning only in the table this returns for the same tool.
Texts output_table(int id) {
  switch (id) {
    case 98:
    case 107:
      return output_table_2;
    case 102:
    case 108:
      return output_table_3;
    case 109:
      return output_table_4;
    default:
      return output_table_1;
  }
}

// The id of the chosen output entry, or -1 for tools without an output option.
int output_choice(int id) {
  const ToolValues& t = tool;
  switch (id) {
    case 98: return t.t98_13;
    case 99: return t.t99_3;
    case 100: return t.t100_7;
    case 101: return t.t101_6;
    case 102: return t.t102_4;
    case 103: return t.t103_4;
    case 104: return t.t104_6;
    case 105: return kTool105Output;
    case 107: return t.t107_10;
    case 108: return t.t108_11;
    case 109: return t.t109_3;
    case 110: return t.t110_5;
    case 111: return t.t111_5;
    case 112: return t.t112_7;
    case 113: return t.t113_8;
    case 114: return t.t114_2;
    case 115: return t.t115_4;
    default: return -1;
  }
}

// Decides both whether the projection is checked and whether it is sent, so a tool that does not
// get it is never refused because of it.
bool takes_projection(int id) {
  switch (id) {
    case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 107: case 108:
    case 110: case 111: case 112: case 113: case 114: case 115:
      return true;
    default:
      return false;
  }
}

// An index outside the table, negative ones included, gives an empty text.
const char* entry(Texts table, int index) {
  return index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : "";
}

// A null `form` sends the output entry alone.
void add_output(ToolCommand& c, const char* form, const char* output) {
  if (form) c.add(form);
  c.add(output);
}

void add_output_directory(ToolCommand& c, const std::string& dir, const char* output) {
  c.add(C::output_directory);
  c.add(start_folder_path(dir));
  c.add(output);
}

// The item {"a", "1", "2"} sends -a 1 2; an empty item sends nothing.
void add_item(ToolCommand& c, const std::vector<std::string>& item) {
  if (item.empty()) return;
  c.add("-" + item[0]);
  for (size_t i = 1; i < item.size(); ++i) c.add(item[i]);
}

// Units 1 and 2 are sent as words, any other choice sends nothing. The horizontal unit is left to
// callers that have not already sent it as a plain argument.
void add_units(ToolCommand& c, bool horizontal) {
  if (horizontal && (projection_unit_1 == 1 || projection_unit_1 == 2))
    c.add(std::string("-") + unit_words[projection_unit_1]);
  if (projection_unit_2 == 1 || projection_unit_2 == 2) c.add(std::string(C::elevation_prefix) + unit_words[projection_unit_2]);
}

void add_datum_and_elevation(ToolCommand& c) {
  if (projection_choice != 0) c.add(std::string("-") + entry(datum_texts, projection_choice));
  add_units(c, false);
}

// Sends the projection by its kind; a kind without a case adds nothing. The tools get the numbers
// by position, so the order of the add calls matters.
void add_projection(ToolCommand& c) {
  const double* v = projection_value;
  switch (projection_kind) {
    case 1:
      c.add(C::utm);
      // Zone 32 is sent as 32N with the flag set and as 32M without it.
      c.add(std::to_string(projection_zone) + (projection_flag ? "N" : "M"));
      break;
    case 2:
    case 3: {
      const bool nad83 = projection_kind == 2;
      // One number covers two tables: below 100 it is an index into the lcc zones, from 100 on
      // into the tm zones, so 103 stands for tm zone 3.
      const char* zone = projection_zone < 100
                             ? (nad83 ? CoordinateProjector::lcc_zone_name_nad83(projection_zone)
                                      : CoordinateProjector::lcc_zone_name_nad27(projection_zone))
                             : (nad83 ? CoordinateProjector::tm_zone_name_nad83(projection_zone - 100)
                                      : CoordinateProjector::tm_zone_name_nad27(projection_zone - 100));
      c.add(nad83 ? C::state_plane_83 : C::state_plane_27);
      // A string_view cannot be built from a null pointer, so a null name is sent as an empty
      // argument.
      c.add(zone ? zone : "");
      add_units(c, true);
      break;
    }
    case 4:
    case 5:
      c.add(projection_kind == 4 ? C::longlat : C::ecef);
      add_datum_and_elevation(c);
      break;
    case 6:
      c.add(C::lcc);
      // The unit is one of the positional arguments here and must be there even for choice 0,
      // unlike in add_units. The clamp keeps the index inside the words.
      c.add(v[0]), c.add(v[1]), c.add(unit_words[std::clamp(projection_unit_1, 0, 2)]);
      // Field 3, which may reach 180, goes before field 2, which ends at 90: the order sent is not
      // the order of the fields.
      c.add(v[3]), c.add(v[2]), c.add(v[4]), c.add(v[5]);
      add_datum_and_elevation(c);
      break;
    case 7:
      c.add(C::tm);
      c.add(v[0]), c.add(v[1]), c.add(unit_words[std::clamp(projection_unit_1, 0, 2)]);
      c.add(v[3]), c.add(v[2]), c.add(v[6]);
      add_datum_and_elevation(c);
      break;
    default:
      break;
  }
}


// False after a message when a value cannot be sent as the panel shows it.
bool add_tool_options(int id, ToolCommand& c) {
  // Many values are sent only when they differ from their initial value or from "off", which keeps
  // the command short. Fields that depend on a switch are sent only while that switch is on.
  const ToolValues& t = tool;
  switch (id) {
    case 96:
      for (int i = 0; i < 4; ++i)
        if (t.t96_2_5[i]) c.add(O::t96[i]);
      if (t.t96_1 == 1) c.add(O::t96[4]);
      if (t.t96_1 == 2) c.add(O::t96[5]);
      break;
    case 97:
      // Only its own field: markest's marks file and parse string are not
      // shown in this panel, so they are not sent with it.
      if (t.t97_1 != Initial::t97_1) c.add(O::t97_points), c.add(std::to_string(t.t97_1));
      break;
    case 98:
      // Choices from kChoice98SecondOff on have no second word, so they use another option with
      // one argument less.
      if (t.t98_2 < kChoice98SecondOff) {
        c.add(O::s1), c.add(t.t98_1), c.add(entry(choice_98a, t.t98_2)), c.add(entry(choice_98b, t.t98_3));
      } else {
        c.add(O::s2), c.add(t.t98_1), c.add(entry(choice_98a, t.t98_2));
      }
      if (t.t98_4 != 0) c.add(O::t98_spike), c.add(std::to_string(t.t98_4));
      if (t.t98_6 == 1) c.add(O::s3);
      if (t.t98_6 == 2) c.add(O::s4);
      // These two values belong to s3 or s4 and go out only together with one of them.
      if (t.t98_6 != 0 && t.t98_7) c.add(O::s5), c.add(t.t98_8), c.add(t.t98_9);
      if (t.t98_11 != Initial::t98_11) c.add(O::t98_step), c.add(std::to_string(t.t98_11));
      if (!tool98_text.empty()) c.add(O::t98_text), c.add(tool98_text);
      break;
    case 99:
      c.add(O::s2), c.add(t.t99_1), c.add(entry(choice_99, t.t99_2));
      break;
    case 100:
      c.add(O::t100_name), c.add(tool100_text), c.add(t.t100_2);
      if (t.t100_3 != 0) c.add(O::t100_buffer), c.add(t.t100_3);
      if (t.t100_5) c.add(O::t100_a);
      if (t.t100_6) c.add(O::s6);
      break;
    case 101:
      if (t.t101_1) c.add(O::t101[0]);
      if (t.t101_2) c.add(O::t101[1]);
      // Either of the two flags replaces the fields below. Among those the levels win over the
      // size: with t101_4 = 3 and t101_3 = 50 only the levels are sent.
      if (!t.t101_1 && !t.t101_2) {
        if (t.t101_4 != 0)
          c.add(O::t101_levels), c.add(std::to_string(t.t101_4));
        else if (t.t101_3 != 0)
          c.add(O::t101_size), c.add(t.t101_3);
        if (t.t101_5 != 0) c.add(O::t101_threshold), c.add(std::to_string(t.t101_5));
      }
      break;
    case 102:
      if (t.t102_1 != O::d1) c.add(O::s7), c.add(t.t102_1);
      if (t.t102_2) c.add(O::t102[0]);
      if (t.t102_3) c.add(O::t102[1]);
      break;
    case 103:
      if (t.t103_1) c.add(O::t103_points), c.add(std::to_string(t.t103_2));
      break;
    case 104:
      for (const auto& item : tool104_items) add_item(c, item);
      break;
    case 105:
      // An empty parse string does not stop the command: the user is warned and t105_a is sent in
      // its place.
      if (!parse_string_text.empty()) {
        c.add(O::s8), c.add(parse_string_text);
      } else {
        show_message("WARNING: no parse string; the tool's default is used");
        c.add(O::t105_a);
      }
      if (t.t105_18 != 0) c.add(O::t105_version), c.add(entry(choice_105a, t.t105_18));
      if (t.t105_19) c.add(O::t105_type), c.add(entry(choice_105b, t.t105_20));
      if (t.t105_21) {
        if (!tool105_text.empty()) {
          c.add(O::t105_description), c.add(tool105_text);
        } else {
          show_message("WARNING: the attribute has no description");
          c.add(O::t105_b);
        }
      }
      break;
    case 106:
      // The flag wins over the size, which is sent only when it was changed.
      if (t.t106_1 != 0)
        c.add(O::t106_a);
      else if (t.t106_2 != Initial::t106_2)
        c.add(O::t106_size), c.add(std::to_string(t.t106_2));
      break;
    case 107:
      c.add(O::s9), c.add(t.t107_1);
      if (t.t107_2 != O::d2) c.add(O::t107_spike), c.add(t.t107_2);
      // Mode 1 takes the place of the word from choice_107. The other modes send that word, and 2
      // and 3 add an option to it, to which t107_7 and t107_8 belong.
      if (t.t107_5 == 1) {
        c.add(O::t107_a);
      } else {
        c.add(std::string("-") + entry(choice_107, t.t107_3));
        if (t.t107_5 == 2) c.add(O::s3);
        if (t.t107_5 == 3) c.add(O::s4);
        if (t.t107_5 >= 2 && t.t107_6) c.add(O::s5), c.add(t.t107_7), c.add(t.t107_8);
      }
      if (t.t107_9) c.add(O::s6);
      break;
    case 108:
      c.add(O::t108_forms[std::clamp(t.t108_1, 0, 2)]);
      // Form 2 is a count and must be written without decimals, so 7.9 is sent as 7. Values below
      // 1 were already refused by values_work.
      if (t.t108_1 == 2)
        c.add(std::to_string(nearest_count(t.t108_2)));
      else
        c.add(t.t108_2);
      if (t.t108_3) c.add(O::t108_kill), c.add(std::to_string(t.t108_4));
      if (t.t108_5) c.add(O::t108_edge), c.add(t.t108_6);
      if (t.t108_7) c.add(O::t108_height), c.add(t.t108_8);
      if (t.t108_9) c.add(O::t108_d);
      if (t.t108_10) c.add(O::s6);
      break;
    case 109:
      if (t.t109_1 != O::d1) c.add(O::s7), c.add(t.t109_1);
      if (t.t109_2) c.add(O::s6);
      break;
    case 110: {
      // The file drawn over the map, by the path it was read from.
      const std::string polygons = file_for_tool(overlay_file, overlay_file_text);
      // An empty path for a text that is not empty means that the file was refused; file_for_tool
      // has already told the user.
      if (polygons.empty() && !overlay_file_text.empty()) return false;
      c.add(O::t110_polygons), c.add(polygons);
      if (t.t110_1) c.add(O::t110_a);
      if (t.t110_3) c.add(O::t110_class), c.add(std::to_string(t.t110_4));
      break;
    }
    case 111:
      if (t.t111_1) c.add(O::s10);
      if (t.t111_2) c.add(O::s11);
      // Choice 0 sends nothing; 1 to 3 pick entries 0 to 2.
      if (t.t111_3 >= 1 && t.t111_3 <= 3) c.add(O::t111_3[t.t111_3 - 1]);
      if (t.t111_4 >= 1 && t.t111_4 <= 3) c.add(O::t111_4[t.t111_4 - 1]);
      break;
    case 112:
      if (t.t112_1 != Initial::t112_1) c.add(O::t112_class), c.add(std::to_string(t.t112_1));
      if (t.t112_2) c.add(O::t112_a);
      if (t.t112_3) {
        // Ties each text field to its option. The index also picks the field's label for the
        // message, so the order must match that of the labels.
        const std::pair<const std::string*, const char*> between[] = {{&tool112_text_a, O::t112_from},
                                                                      {&tool112_text_b, O::t112_to}};
        for (size_t i = 0; i < 2; ++i) {
          const std::string& text = *between[i].first;
          // An empty field is no error: its option is left out and that end stays open.
          if (text.empty()) continue;
          double value = 0;
          // Text that is no number ends the build with the field's name instead of being sent or
          // read as 0.
          if (!numtext::read_whole_number(text, value)) {
            show_message("ERROR: '%s' in the field '%s' of %s is no number", text.c_str(), labels::t112_4_5[i],
                         tool_name(id));
            return false;
          }
          c.add(between[i].second), c.add(value);
        }
      }
      if (t.t112_6) c.add(O::s6);
      break;
    case 113:
      if (t.t113_1) c.add(O::s10);
      if (t.t113_2) c.add(O::s11);
      if (t.t113_3 != O::d3) c.add(O::t113_ratio), c.add(t.t113_3);
      if (t.t113_4 != O::d4) c.add(O::t113_distance), c.add(t.t113_4);
      // These three work the other way round: an option is sent when its box is off.
      if (!t.t113_5) c.add(O::t113_clear[0]);
      if (!t.t113_6) c.add(O::t113_clear[1]);
      if (!t.t113_7) c.add(O::t113_clear[2]);
      break;
    case 114:
      if (t.t114_1 == 1) c.add(O::t114[0]);
      if (t.t114_1 == 2) c.add(O::t114[1]);
      break;
    case 115:
      if (t.t115_1 != Initial::t115_1) c.add(O::t115_points), c.add(std::to_string(t.t115_1));
      if (t.t115_2) c.add(O::t115[0]);
      if (t.t115_3) c.add(O::t115[1]);
      break;
    case 117: {
      const std::string marks = file_for_tool(marker_file, tool117_text_a);
      // As for tool 110: the user has already been told why the file cannot be used.
      if (marks.empty() && !tool117_text_a.empty()) return false;
      c.add(C::path), c.add(marks);
      if (t.t117_7 != O::d5) c.add(O::s9), c.add(t.t117_7);
      // Both switches together have an option of their own, so it is tested first and only one of
      // the three is sent.
      if (t.t117_3 && t.t117_4)
        c.add(O::t117_both);
      else if (t.t117_3)
        c.add(O::t117_b);
      else if (t.t117_4)
        c.add(O::t117_c);
      if (t.t117_5) c.add(O::t117_d);
      if (!tool117_text_b.empty()) c.add(O::s8), c.add(tool117_text_b);
      if (!tool117_text_c.empty()) c.add(O::t117_name), c.add(tool117_text_c);
      break;
    }
    default:
      break;
  }
  return true;
}
// False after a message naming the value and the reason when a value the
// command would send cannot work.
bool values_work(int id) {
  // Only the first reason found is shown; each later check runs while `why` is still empty.
  std::string why;
  if (id == 108) why = tool108_value_refusal(tool.t108_1, tool.t108_2);
  if (why.empty() && takes_projection(id)) why = projection_refusal();
  // Tool 116 gets no rectangle options, so a bad tile size does not hold it up.
  if (why.empty() && id != 116 && rectangle_mode && tile_mode) why = tile_size_refusal(tile_size);
  if (why.empty()) return true;
  show_message("ERROR: %s is not run: %s", tool_name(id), why.c_str());
  return false;
}
}  // namespace

// Returns the first usable file: beside the launcher, then in the PATH folders in their order.
// Empty after a message that names the places searched.
std::string locate_suite_file(const std::string& name, const char* what, bool executable) {
  auto usable = [executable](const std::string& file) {
    struct stat st;
    // The test for a regular file is needed because folders usually pass the X_OK test too.
    return ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), executable ? X_OK : R_OK) == 0;
  };
  if (!program_directory.empty() && usable(program_directory + "/" + name)) return program_directory + "/" + name;
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "";
  // The <= lets an empty last entry be tried: in "/a:/b:" the third round starts at 6, the text's
  // length, and looks in the current folder. An empty PATH gives that one round as well.
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry is the current folder, as for the shell.
    const std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
    const std::string file = folder + "/" + name;
    if (usable(file)) return file;
    start = end + 1;
  }
  show_message("ERROR: cannot find the %s '%s': looked beside the launcher in '%s' and on PATH (%s)", what,
               name.c_str(), program_directory.c_str(), folders.c_str());
  return {};
}

// Fills `c` from scratch; after false it may be half built and must not be run. The checks that
// need no list file come first, so a refused value leaves no file behind.
bool build_tool_command(int id, ToolCommand& c) {
  c = ToolCommand();
  // Deletes the list file of the command built before, which cannot be run again as it stands
  // after this.
  discard_list_file();
  if (summary_count == 0) {
    show_message("%s", C::no_files);
    return false;
  }
  if (!values_work(id)) return false;
  // The program: beside the launcher or on PATH. Started in the launcher's
  // own folder, a tool there is named alone.
  const std::string name = tool_name(id);
  const std::string program = locate_suite_file(name, "tool", true);
  if (program.empty()) return false;
  c.add(start_directory == program_directory && program == program_directory + "/" + name ? name : program);
  if (extra_option_flag) c.add(C::extra_option);

  // The rectangle as typed is ordered now that both corners are set.
  if (rectangle_mode && !tile_mode) order_rectangle(true);
  // A single file never goes through a list, even in the all-files mode; it is then taken from
  // picked_file.
  c.list_mode = input_mode == 1 && summary_count > 1;
  const int out = output_choice(id);
  // Null for tools without an output option, which skips the output blocks below.
  const char* output = out >= 0 ? entry(output_table(id), out) : nullptr;
  if (c.list_mode) {
    if (!add_listed_inputs(c)) return false;
    if (output) {
      // Tool 103 has two folder fields: with t103_1 set its own text counts, else the common one.
      // Without a folder a form word takes the place of the folder.
      if (id == 103) {
        c.add(C::multiple_output);
        const std::string& dir = tool.t103_1 ? tool103_text : run_text;
        if (!dir.empty())
          add_output_directory(c, dir, output);
        else
          add_output(c, tool.t103_1 ? C::third_output : C::second_output, output);
      } else if (id == 100) {
        c.add(C::multiple_output);
        add_output(c, nullptr, output);
      } else if (output_switch) {
        c.add(C::multiple_output);
        add_output_directory(c, run_text, output);
      }
    }
  } else {
    // The single-file way needs a valid pick, as picked_file is used as an index here and in the
    // overlap test below.
    if (picked_file < 0 || picked_file >= summary_count) {
      show_message("%s", C::no_files);
      return false;
    }
    c.add(C::input_option);
    c.add(start_folder_path(reader_factory.name_at(uint32_t(picked_file))));
    if (output) {
      if (id == 103 && tool.t103_1) {
        if (!tool103_text.empty())
          add_output_directory(c, tool103_text, output);
        else
          add_output(c, C::third_output, output);
      } else if (!run_text.empty()) {
        add_output_directory(c, run_text, output);
      } else {
        add_output(c, nullptr, output);
      }
    }
  }
  // In list mode add_listed_inputs has already left out files beyond the rectangle; the single
  // file is tested here instead.
  if (!c.list_mode && rectangle_mode && !overlaps(summaries[size_t(picked_file)])) {
    show_message("%s", C::picked_outside);
    return false;
  }
  if (takes_projection(id)) add_projection(c);
  if (!add_tool_options(id, c)) {
    // The list file may already be written at this point, and no command will use it.
    discard_list_file();
    return false;
  }
  // Tool 116 gets neither the two sets of option items nor the rectangle.
  if (id != 116) {
    for (const auto& item : option_items_1) add_item(c, item);
    for (const auto& item : option_items_2) add_item(c, item);
    if (rectangle_mode) {
      // A tile is sent as its lower corner and one size, three values in all; a free rectangle as
      // both corners, four values.
      if (tile_mode) {
        c.add(C::tile), c.add(rect_min_x), c.add(rect_min_y), c.add(tile_size);
      } else {
        c.add(C::rectangle), c.add(rect_min_x), c.add(rect_min_y), c.add(rect_max_x), c.add(rect_max_y);
      }
    }
  }
  return true;
}

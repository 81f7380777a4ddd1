// The opener's command-line options. Each option the parser knows is
// emptied with its values; the filter and the transform parsers then take
// theirs from what is left.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Messages.h"
#include "OptionArguments.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointTransform.h"

namespace {

bool is(const char* argument, const char* name) { return std::strcmp(argument, name) == 0; }
// A text also starts with itself, so "-i" passes the test for the prefix "-i". parse() therefore
// compares whole names inside each prefix branch.
bool starts(const char* argument, const char* prefix) {
  return std::strncmp(argument, prefix, std::strlen(prefix)) == 0;
}

// The names after the option at index i, up to the end, an empty argument
// or an option; they count as the option's values.
std::vector<const char*> names_after(OptionArguments& args, int argc, char* argv[], int i) {
  std::vector<const char*> names;
  // k counts from the option, so its first value is 1. For "-i a.las b.las -unique" the loop takes
  // two names and stops at the dash. If the first value already begins with a dash, the list is
  // empty.
  for (int k = 1; i + k < argc && argv[i + k][0] != '\0' && argv[i + k][0] != '-'; k++)
    names.push_back(args.text(k));
  return names;
}

// The largest read buffer an option may ask for (a larger one only costs memory).
constexpr int32_t max_io_buffer = 1 << 30;

// Numbers a scale can be: finite and not 0.
bool finite_non_zero(const double* values, int n) {
  for (int k = 0; k < n; k++)
    if (values[k] == 0 || !std::isfinite(values[k])) return false;
  return true;
}

// Texts that an optional attribute number may take to say 0 explicitly.
bool is_zero_text(const char* text) { return is(text, "0") || is(text, "0.0"); }

}  // namespace

// Reads the options in one pass, checks the combinations that do not depend on their order, then
// lets the filter and the transform parse the rest. Returns false at the first error, and whatever
// was set before it stays set. Arguments that nobody here knows are left in argv for the caller.
bool PointReaderFactory::parse(int argc, char* argv[], bool accept_option_set) {
  OptionArguments args(argc, argv);
  for (int i = 1; i < argc; i++) {
    const char* a = argv[i];
    // Arguments that have already been used are empty texts, so they are passed over here.
    if (a[0] == '\0') continue;
    args.start(i);
    // Help ends the parsing with true at once: later arguments are not read, and the filter and
    // the transform are not parsed.
    if (is_help_option(a)) {
      PointFilter::usage();
      PointTransform::usage();
      InputOptionSet::usage();
      usage();
      return true;
    }
    bool known = true;
    // The prefix only narrows the search. An option starting with "-i" that matches nothing below
    // is left for the filter and transform parsers, except those starting with "-inside", which
    // are reported as errors.
    if (starts(a, "-i")) {
      if (is(a, "-i")) {
        if (!args.need(1, "at least one file name")) return false;
        for (const char* name : names_after(args, argc, argv, i)) add_names(name, unique);
      } else if (starts(a, InputOptionSet::option_prefix)) {
        if (!accept_option_set) return args.fail("input option '%s' is not accepted here", a);
        if (!option_set) option_set = std::make_unique<InputOptionSet>();
        // The set gets i by reference and moves it past its own arguments. When it fails it is
        // dropped, so no half-filled set can reach a reader.
        if (!option_set->parse(argc, argv, i)) {
          option_set.reset();
          return false;
        }
        continue;  // the set has emptied its arguments and moved i
      } else if (starts(a, "-inside")) {
        if (is(a, "-inside_tile")) {
          float x, y, size;
          if (!args.values(x, y, size)) return false;
          // Written as a negated comparison so that NaN is refused too, since every comparison
          // with NaN is false. The radius, rectangle and margin tests work the same way.
          if (!(size > 0)) return args.fail("'%s' needs a size above 0", a);
          set_tile(x, y, size);
        } else if (is(a, "-inside_circle")) {
          double x, y, radius;
          if (!args.values(x, y, radius)) return false;
          if (!(radius > 0)) return args.fail("'%s' needs a radius above 0", a);
          set_circle(x, y, radius);
        } else if (is(a, "-inside") || is(a, "-inside_rectangle")) {
          double min_x, min_y, max_x, max_y;
          if (!args.values(min_x, min_y, max_x, max_y)) return false;
          // Equal edges are refused as well, so a rectangle without width or height is an error.
          if (!(min_x < max_x && min_y < max_y))
            return args.fail("'%s' needs min x below max x and min y below max y", a);
          set_rectangle(min_x, min_y, max_x, max_y);
        } else {
          return args.fail("unknown area option '%s'", a);
        }
      } else if (is(a, "-iadd_attribute") || is(a, "-iadd_extra")) {
        if (!args.need(3, "type, name and description")) return false;
        int32_t type;
        if (!args.get(1, type)) return false;
        const char* name = args.text(2);
        const char* description = args.text(3);
        // scale, offset, second scale, second offset, no-data value
        double numbers[5] = {1.0, 0.0, 1.0, 0.0, 2e+307};
        // Up to five optional numbers follow the description, and reading stops at the first
        // argument that does not fit. After "0.01 0 -itxt" the scale is 0.01 and the offset 0,
        // while the second scale, second offset and no-data value keep their defaults.
        for (int n = 0; n < 5 && i + 4 + n < argc; n++) {
          const char* text = argv[i + 4 + n];
          double value = 0;
          std::sscanf(text, "%lf", &value);
          // value stays 0 when the text is not a number, so 0 alone cannot tell a real zero from
          // the next option. A written zero is accepted for the offsets and the no-data value, but
          // never for the scales at n = 0 and n = 2.
          bool take = value != 0 || (n != 0 && n != 2 && is_zero_text(text));
          if (!take) break;
          numbers[n] = value;
          // Called for its effect: it counts the number among the option's values, so that it is
          // emptied with them.
          args.text(4 + n);
        }
        if (!add_attribute(type, name, description, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]))
          return false;
      } else if (is(a, "-iparse")) {
        if (!args.need(1, "a parse string")) return false;
        set_parse_string(args.text(1));
      } else if (is(a, "-iskip")) {
        int32_t lines;
        if (!args.get(1, lines)) return false;
        if (lines < 1) return args.fail("'%s' needs a number of lines above 0, not %d", a, lines);
        set_skip_lines(lines);
      } else if (is(a, "-io_ibuffer")) {
        int32_t size;
        if (!args.get(1, size)) return false;
        // The range is checked while the size is still signed; the cast below would turn -1 into
        // 4294967295.
        if (size < 1 || size > max_io_buffer)
          return args.fail("'%s' needs a size from 1 to %d bytes, not %d", a, max_io_buffer, size);
        set_io_buffer_size(uint32_t(size));
      } else if (is(a, "-itranslate_intensity") || is(a, "-iscale_intensity") ||
                 is(a, "-itranslate_scan_angle") || is(a, "-iscale_scan_angle")) {
        float value;
        if (!args.get(1, value)) return false;
        // 0 is refused for the offsets as well as the scales. For an offset it would mean the same
        // as leaving the option out.
        if (value == 0 || !std::isfinite(value)) return args.fail("'%s' needs a number other than 0", a);
        if (is(a, "-itranslate_intensity")) set_intensity_offset(value);
        if (is(a, "-iscale_intensity")) set_intensity_scale(value);
        if (is(a, "-itranslate_scan_angle")) set_scan_angle_offset(value);
        if (is(a, "-iscale_scan_angle")) set_scan_angle_scale(value);
      } else if (is(a, "-itxt_list")) {
        // text_input makes open() read standard input as text. The preset flag has a wider reach,
        // since new_text_reader() also uses it for text files opened by name.
        text_input = text_mode_1 = true;
      } else if (is(a, "-itxt_grid")) {
        text_input = text_mode_2 = true;
      } else if (is(a, "-itxt_grid_matrix")) {
        text_input = text_mode_3 = true;
      } else if (is(a, "-itxt")) {
        text_input = true;
      } else {
        known = false;  // a filter or transform option, perhaps
      }
    } else if (starts(a, "-re")) {
      if (is(a, "-rescale")) {
        double s[3];
        if (!args.values(s[0], s[1], s[2])) return false;
        if (!finite_non_zero(s, 3)) return args.fail("'%s' needs scale factors other than 0", a);
        set_new_scale(s);
      } else if (is(a, "-rescale_xy")) {
        // The axis that is not named goes on as 0. Only the two values given are checked, as the 0
        // for z would fail the test; "-rescale_z" does the same with x and y.
        double s[3] = {0, 0, 0};
        if (!args.values(s[0], s[1])) return false;
        if (!finite_non_zero(s, 2)) return args.fail("'%s' needs scale factors other than 0", a);
        set_new_scale(s);
      } else if (is(a, "-rescale_z")) {
        double s[3] = {0, 0, 0};
        if (!args.get(1, s[2])) return false;
        if (!finite_non_zero(s + 2, 1)) return args.fail("'%s' needs a scale factor other than 0", a);
        set_new_scale(s);
      } else if (is(a, "-reoffset")) {
        double o[3];
        if (!args.values(o[0], o[1], o[2])) return false;
        if (!(std::isfinite(o[0]) && std::isfinite(o[1]) && std::isfinite(o[2])))
          return args.fail("'%s' needs offsets that are numbers", a);
        set_new_offset(o);
      } else {
        known = false;
      }
    } else if (is(a, "-unique")) {
      // The flag is passed along as each name or list is added, so it affects only the options
      // that come after it.
      unique = true;
    } else if (is(a, "-comma_not_point")) {
      grid_comma = true;
    } else if (is(a, "-stdin")) {
      // Only a request: open() turns to standard input when no file is listed and no name is
      // given.
      stdin_pending = true;
    } else if (is(a, "-stored")) {
      set_stored(true);
    } else if (is(a, "-list")) {
      if (!args.need(1, "a list file")) return false;
      if (!add_list_file(args.text(1), unique)) return false;
    } else if (is(a, "-auto_reoffset")) {
      set_auto_offset(true);
    } else if (is(a, "-source_from_header")) {
      set_source_from_header(true);
    } else if (starts(a, "-files_")) {
      if (is(a, "-files_are_sources") || is(a, "-files_source")) {
        // The number is optional, so the next argument is looked at before it is taken. Only one
        // starting with 1 to 9 counts as the number; otherwise numbering starts with 1. A start of
        // 0 would not work as a value, since open() reads source_start 0 as no numbering.
        const char* next = i + 1 < argc ? argv[i + 1] : "";
        if (next[0] >= '1' && next[0] <= '9') {
          int32_t n;
          if (!args.get(1, n)) return false;
          set_source_start(n);
        } else {
          set_source_start(1);
        }
      } else if (is(a, "-files_source_shift")) {
        int32_t n;
        if (!args.get(1, n)) return false;
        set_source_shift(n);
      } else if (is(a, "-files_merged")) {
        set_merge(true);
      } else if (is(a, "-files_margin")) {
        float margin;
        if (!args.get(1, margin)) return false;
        if (!(margin > 0)) return args.fail("'%s' needs a margin above 0", a);
        set_neighbour_margin(margin);
      } else if (is(a, "-files_note")) {
        if (!args.need(1, "a text")) return false;
        kept_text = args.text(1);
      } else {
        known = false;
      }
    } else if (is(a, "-neighbours")) {
      if (!args.need(1, "at least one file name")) return false;
      for (const char* name : names_after(args, argc, argv, i)) add_neighbour_names(name, false);
    } else if (is(a, "-neighbour_list")) {
      if (!args.need(1, "a list file")) return false;
      if (!add_neighbour_list_file(args.text(1), unique)) return false;
    } else if (is(a, "-pipe_on")) {
      set_pipe_on(true);
    } else if (is(a, "-populate")) {
      set_populate_header(true);
    } else if (is(a, "-dont_populate")) {
      set_populate_header(false);
    } else {
      known = false;
    }
    // An unknown argument stays in argv untouched, which is how the filter and transform parsers
    // get to see it.
    if (!known) continue;
    // Moves to the last value of the option, and the loop's own step then goes to the next
    // argument. For "-iskip 2" at index 4, i becomes 5 and the loop continues at 6.
    int last = i + args.used();
    args.consume();
    i = last;
  }

  // Checked after the loop because the options may come in any order. No main file at all is
  // accepted, as open() can still be given a name.
  if (neighbour_count() > 0) {
    if (file_count() > 1) {
      report_error(sink_, "neighbouring files need one main file, not %u", file_count());
      return false;
    }
    // open() takes the neighbour path only for a margin above 0, so without this check the
    // neighbours would be ignored without a word.
    if (neighbour_margin == 0) {
      report_error(sink_, "neighbouring files need a margin ('-files_margin')");
      return false;
    }
  }

  // A second parse starts from an empty filter instead of adding to the criteria of the first.
  if (filter)
    filter->clear();
  else
    filter = std::make_unique<PointFilter>();
  if (!filter->parse(argc, argv)) {
    filter.reset();
    return false;
  }
  // An empty filter is dropped, so a null pointer means "no filter" in every test made while
  // opening.
  if (filter->criteria_count() == 0) filter.reset();

  if (transform)
    transform->clear();
  else
    transform = std::make_unique<PointTransform>();
  if (!transform->parse(argc, argv)) {
    transform.reset();
    return false;
  }
  // A transform without operations is dropped in the same way. The source number is set further
  // down for this reason: set before, it would be lost to the clearing or dropping here.
  if (transform->operation_count() == 0) {
    if (transform->filtered()) report_warning(sink_, "a transform of selected points without operations");
    transform.reset();
  } else if (transform->filtered()) {
    // Moves the filter into the transform. The factory's own pointer is then null, so the readers
    // get no filter: points that fail it are still delivered, just not transformed.
    if (filter)
      transform->set_filter(filter.release());
    else
      report_warning(sink_, "the transform is for selected points, but no filter selects them");
  }

  // Makes sure a transform exists that can set the source of every point. The 0 is only a start
  // value, replaced by open() with the file's number or by open_las() with the ID from the header.
  if (source_start != 0 || source_from_header) {
    if (!transform) transform = std::make_unique<PointTransform>();
    transform->set_point_source(0);
  }
  return true;
}

// The list is kept by hand, apart from the comparisons in parse(), so an option added there needs
// its line here too.
void PointReaderFactory::usage() {
  const char* lines[] = {
      "Input options:",
      "  -i name [name ...]          input files (wildcards allowed)",
      "  -list file                  input files listed in a text file",
      "  -unique                     a file listed twice is read once",
      "  -stdin                      read from standard input",
      "  -files_merged               read all input files as one",
      "  -neighbours name [...]      files whose points near the main file are read too",
      "  -neighbour_list file        the same from a list file; -files_margin m sets the margin",
      "  -inside x y x2 y2           only points in the rectangle (also -inside_rectangle)",
      "  -inside_tile x y size       only points in the square tile",
      "  -inside_circle x y radius   only points in the circle",
      "  -rescale sx sy sz           new scale factors (-rescale_xy sx sy, -rescale_z sz)",
      "  -reoffset ox oy oz          new offsets; -auto_reoffset lets the reader choose",
      "  -files_are_sources [n]      number the files' point sources from n (-files_source_shift s)",
      "  -source_from_header         every point gets its file's source ID",
      "  -iparse xyz -iskip n        parse string and lines to skip of text input",
      "  -itxt, -itxt_list, -itxt_grid, -itxt_grid_matrix   text on standard input, presets",
      "  -iadd_attribute t name description [scale offset scale2 offset2 no_data]",
      "  -stored, -pipe_on           keep a compressed copy in memory, copy the points to stdout",
      "  -populate, -dont_populate, -io_ibuffer n, -comma_not_point, -iscale_intensity f ...",
  };
  // The help goes to stderr because stdout may be carrying points, as it does with "-pipe_on".
  for (const char* line : lines) std::fprintf(stderr, "%s\n", line);
}

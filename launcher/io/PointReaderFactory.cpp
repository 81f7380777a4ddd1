// The opener's file lists and settings.
#include "PointReaderFactory.h"

#include <glob.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "BoundedLine.h"
#include "InputFile.h"
#include "Messages.h"
#include "PointFilter.h"
#include "PointTransform.h"

PointReaderFactory::PointReaderFactory() = default;
// Defined here and not in the header, where PointFilter and PointTransform are only declared: the
// unique_ptr members need the full types to delete them.
PointReaderFactory::~PointReaderFactory() = default;

bool PointReaderFactory::FileList::contains(const std::string& name) const {
  // Names are compared as text, so "a.las" and "./a.las" count as two files.
  for (const std::string& listed : names)
    if (listed == name) return true;
  return false;
}

// All four vectors share one index, so each must lose the same entry. An index past the end is
// ignored.
void PointReaderFactory::FileList::remove(uint32_t index) {
  if (index >= names.size()) return;
  names.erase(names.begin() + index);
  ids.erase(ids.begin() + index);
  counts.erase(counts.begin() + index);
  // Must be read before the erase, after which this index names the next file's extent.
  bool had_extent = extents[index].has_value();
  extents.erase(extents.begin() + index);
  // The tree numbers its rectangles in the order they were added: rebuild it
  // from the entries that are left so that the numbers stay the list's.
  if (had_extent && tree) {
    tree->clear();
    for (const auto& extent : extents)
      if (extent) tree->add(extent->min_x, extent->min_y, extent->max_x, extent->max_y);
  }
}

// Every way of listing a file ends here, which keeps the per-file vectors equally long. Returns
// false, with nothing added, when unique is set and the name is already listed.
bool PointReaderFactory::add_to(FileList& list, const char* name, bool unique, const int32_t* id,
                                int64_t count, const Rectangle* extent) {
  if (unique && list.contains(name)) return false;
  // The tree exists only once a file with an extent is listed, so other code has to allow for a
  // null tree.
  if (extent && !list.tree) {
    list.tree = std::make_unique<RectangleKdTree>();
    list.tree->clear();
  }
  list.names.emplace_back(name);
  // A file without an ID still takes a slot, holding 0, so that later IDs stay beside their names.
  list.ids.push_back(id ? *id : 0);
  list.counts.push_back(count);
  list.extents.push_back(extent ? std::optional<Rectangle>(*extent) : std::nullopt);
  if (id) list.have_ids = true;
  if (extent) list.tree->add(extent->min_x, extent->min_y, extent->max_x, extent->max_y);
  return true;
}

bool PointReaderFactory::add_name(const char* name, bool unique) { return add_to(main_, name, unique); }

bool PointReaderFactory::add_name_with_id(const char* name, int32_t id, bool unique) {
  return add_to(main_, name, unique, &id);
}

bool PointReaderFactory::add_name_with_extent(const char* name, int32_t id, int64_t count, double min_x,
                                              double min_y, double max_x, double max_y, bool unique) {
  Rectangle extent{min_x, min_y, max_x, max_y};
  return add_to(main_, name, unique, &id, count, &extent);
}

bool PointReaderFactory::add_neighbour_name(const char* name, bool unique) {
  return add_to(neighbours_, name, unique);
}

bool PointReaderFactory::add_neighbour_name_with_extent(const char* name, int64_t count, double min_x,
                                                        double min_y, double max_x, double max_y,
                                                        bool unique) {
  Rectangle extent{min_x, min_y, max_x, max_y};
  return add_to(neighbours_, name, unique, nullptr, count, &extent);
}

bool PointReaderFactory::add_names(const char* pattern, bool unique) {
  return add_names_to(main_, pattern, unique);
}

bool PointReaderFactory::add_neighbour_names(const char* pattern, bool unique) {
  return add_names_to(neighbours_, pattern, unique);
}

bool PointReaderFactory::add_list_file(const char* list_file_name, bool unique) {
  return add_list_file_to(main_, list_file_name, unique);
}

bool PointReaderFactory::add_neighbour_list_file(const char* list_file_name, bool unique) {
  return add_list_file_to(neighbours_, list_file_name, unique);
}

// A name that exists is taken as it stands, brackets and all. Otherwise '*'
// and '?' are the only wildcards: matched case-sensitively, sorted, with the
// pattern's directory part in front. A name or pattern that finds nothing is
// reported.
bool PointReaderFactory::add_names_to(FileList& list, const char* pattern, bool unique) {
  struct stat st;
  // lstat does not follow links, so even a symbolic link whose target is gone counts as an
  // existing name.
  if (lstat(pattern, &st) == 0) return add_to(list, pattern, unique);
  std::string escaped;
  for (const char* p = pattern; *p; ++p) {
    // Brackets and backslashes are special to glob, so they are escaped to match themselves:
    // "a[1]*.las" becomes "a\[1\]*.las", leaving only the star active.
    if (*p == '[' || *p == ']' || *p == '\\') escaped += '\\';
    escaped += *p;
  }
  glob_t found{};
  // glob runs only when the pattern has a wildcard. found starts zeroed because globfree is called
  // below even when glob was not.
  const bool any = std::strpbrk(pattern, "*?") && glob(escaped.c_str(), 0, nullptr, &found) == 0;
  if (!any) {
    globfree(&found);
    report_error(sink_, "cannot find '%s'", pattern);
    return false;
  }
  // Stays false when every match was already listed and unique is set; no message is given in that
  // case.
  bool added = false;
  for (size_t i = 0; i < found.gl_pathc; i++)
    if (add_to(list, found.gl_pathv[i], unique)) added = true;
  globfree(&found);
  return added;
}

namespace {

const char* skip_blanks(const char* text) {
  while (*text == ' ' || *text == '\t') text++;
  return text;
}

}  // namespace

namespace {

// One line of a list file as the reader takes it: an ID, a count and an
// extent before the name; an ID before it; or the name (or pattern) alone.
struct ListLine {
  enum Form { kEmpty, kExtent, kId, kPlain } form = kEmpty;
  int32_t id = 0;
  int64_t count = 0;
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  std::string name;
};

// Tries the most specific form first, since a line with an extent would also pass as an ID and a
// name. "7,1200,0,0,10,10,a.las" gives ID 7, count 1200, the extent and "a.las"; "7,a.las" gives
// ID 7 and the name; "a.las" is plain.
ListLine read_list_line(std::string line) {
  ListLine l;
  // Trailing line ends, blanks and tabs go, the first character stays.
  size_t keep = line.size();
  while (keep > 1 && std::strchr("\r\n \t", line[keep - 1])) keep--;
  line.resize(keep);
  // sscanf does not count %n in its result, and stores it only if the comma before it matched. A
  // positive value therefore proves that last comma was there and tells where the name starts.
  int used = 0;
  if (std::sscanf(line.c_str(), "%d ,%" SCNd64 " ,%lf ,%lf ,%lf ,%lf ,%n", &l.id, &l.count, &l.min_x, &l.min_y,
                  &l.max_x, &l.max_y, &used) == 6 &&
      used > 0 && *skip_blanks(line.c_str() + used)) {
    l.form = ListLine::kExtent;
    // The failed attempt above may have filled some fields, so the caller must go by form and read
    // only what that form provides.
    l.name = skip_blanks(line.c_str() + used);
  } else if (used = 0; std::sscanf(line.c_str(), "%d ,%n", &l.id, &used) == 1 && used > 0 &&
                       *skip_blanks(line.c_str() + used)) {
    l.form = ListLine::kId;
    l.name = skip_blanks(line.c_str() + used);
  } else if (!line.empty()) {
    l.form = ListLine::kPlain;
    // Unlike the two forms above, a plain name keeps its leading blanks.
    l.name = line;
  }
  return l;
}

}  // namespace

bool PointReaderFactory::list_line_carries(const std::string& name) {
  if (name.find('\n') != std::string::npos) return false;
  // Runs the real line parser instead of repeating its rules, so the two cannot drift apart.
  // "12,a.las" comes back as an ID form, and "a.las " comes back shortened; both give false.
  const ListLine l = read_list_line(name);
  return l.form == ListLine::kPlain && l.name == name;
}

// The list is read as every input is (InputFile.h): a FIFO, a device or this
// program's own error file is refused, and a list that grows while it is
// read (the messages about its names written into it) ends where it ended
// when it was opened.
bool PointReaderFactory::add_list_file_to(FileList& list, const char* list_file_name, bool unique) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(fopen_input_file(list_file_name, sink_), &std::fclose);
  if (!in) {
    report_error(sink_, "cannot open the list file '%s'", list_file_name);
    return false;
  }
  char* line = nullptr;
  size_t capacity = 0;
  bool cut = false;
  // The same buffer serves every line and is freed once after the loop; a negative length ends the
  // reading.
  for (ssize_t length; (length = read_bounded_line(in.get(), line, capacity, &cut)) >= 0;) {
    // An overlong line is reported and skipped whole, so that its beginning is not taken for a
    // name; the lines after it are still read.
    if (cut) {
      report_error(sink_, "a line of the list file '%s' is longer than %zu bytes: not read", list_file_name,
                   kMaxTextLine);
      continue;
    }
    std::string text(line, size_t(length));
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const ListLine l = read_list_line(text);
    int32_t id = l.id;
    if (l.form == ListLine::kExtent) {
      Rectangle extent{l.min_x, l.min_y, l.max_x, l.max_y};
      // Only the main list records IDs; for neighbours the ID is parsed but dropped. A name in
      // this form or the ID form is listed as written, without wildcard expansion or a check that
      // it exists.
      add_to(list, l.name.c_str(), unique, &list == &main_ ? &id : nullptr, l.count, &extent);
    } else if (l.form == ListLine::kId) {
      add_to(list, l.name.c_str(), unique, &list == &main_ ? &id : nullptr);
    } else if (l.form == ListLine::kPlain) {
      add_names_to(list, l.name.c_str(), unique);
    }
  }
  std::free(line);
  // True means the list could be opened and read, not that every name in it was found or added.
  return true;
}

const char* PointReaderFactory::current_file_name() const {
  // Before any file is chosen, the first listed name stands in; the result is null only when there
  // is none either.
  if (!file_name.empty()) return file_name.c_str();
  return main_.names.empty() ? nullptr : main_.names.front().c_str();
}

bool PointReaderFactory::select_file(uint32_t index) {
  if (index >= file_count()) return false;
  file_index = index;
  file_name = main_.names[index];
  return true;
}

void PointReaderFactory::remove_name(uint32_t index) { main_.remove(index); }

const int32_t* PointReaderFactory::file_id_at(uint32_t index) const {
  // Once one file has an ID, files listed without one report a pointer to 0 and not null. The
  // pointer leads into the vector, so adding or removing names can invalidate it.
  return main_.have_ids && index < file_count() ? &main_.ids[index] : nullptr;
}

bool PointReaderFactory::file_extent_at(uint32_t index, Rectangle& extent) const {
  if (index >= file_count() || !main_.extents[index]) return false;
  extent = *main_.extents[index];
  return true;
}

void PointReaderFactory::set_parse_string(const char* text) {
  // Null removes the parse string, while an empty text counts as one that was given.
  parse_string = text ? std::optional<std::string>(text) : std::nullopt;
}

// The filter held before is deleted, so no reader may still be using it.
void PointReaderFactory::set_filter(PointFilter* new_filter) { filter.reset(new_filter); }

void PointReaderFactory::set_transform(PointTransform* new_transform) { transform.reset(new_transform); }

void PointReaderFactory::set_new_scale(const double* scale) {
  // Copies three values, so the caller's array need not outlive the call; null goes back to having
  // no new scale.
  new_scale = scale ? std::optional<std::vector<double>>({scale[0], scale[1], scale[2]}) : std::nullopt;
}

void PointReaderFactory::set_new_offset(const double* offset) {
  new_offset = offset ? std::optional<std::vector<double>>({offset[0], offset[1], offset[2]}) : std::nullopt;
}

void PointReaderFactory::set_source_start(int32_t n) {
  source_start = n;
  // The value is stored whatever the outcome; this only warns. The sum is taken in 64 bits so that
  // it cannot overflow: start 65000 with a stored shift of 999 makes 65999, which is above 65535.
  if (n < 65536 && int64_t(n) + source_shift > 65535)
    report_warning(sink_, "numbering files from %d with shift %d gives point sources above 65535", n,
                   source_shift);
  else if (n >= 65536)
    report_warning(sink_, "file numbering start %d is above 65535", n);
}

void PointReaderFactory::set_source_shift(int32_t n) {
  // The stored shift is one less than the given number: 1 stores 0, and the default of -1
  // corresponds to a given 0.
  source_shift = n - 1;
  if (n < 65536 && int64_t(n) + source_start > 65535)
    report_warning(sink_, "file numbering shift %d with start %d gives point sources above 65535", n,
                   source_start);
  else if (n >= 65536)
    report_warning(sink_, "file numbering shift %d is above 65535", n);
}

bool PointReaderFactory::add_attribute(int32_t type, const char* name, const char* description,
                                       double scale, double offset, double second_scale,
                                       double second_offset, double no_data) {
  if (type < 1 || type > 10) {
    report_error(sink_, "attribute '%s' has type %d, only 1 to 10 are supported", name ? name : "", type);
    return false;
  }
  // The attribute count is checked before anything is built, so a refused attribute leaves the
  // list unchanged: with 32 present, the next one fails.
  if (attributes.size() >= max_attributes) {
    report_error(sink_, "attribute '%s' is one too many, at most %d are supported", name ? name : "",
                 max_attributes);
    return false;
  }
  Attribute a;
  a.type = type;
  // A null name or description stays unset, which remains distinct from an empty one.
  if (name) a.name = name;
  if (description) a.description = description;
  a.scale = scale;
  a.offset = offset;
  a.second_scale = second_scale;
  a.second_offset = second_offset;
  a.no_data = no_data;
  attributes.push_back(std::move(a));
  return true;
}

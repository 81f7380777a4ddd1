#include "LasPointDataCheck.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "LazDescription.h"

namespace {

std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string text(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return line;
}

using Table = LasPointDataFacts::Table;

// No point format has shorter records (format 0).
constexpr uint64_t shortest_record = 20;

// What the header says and what its point data admits, each computed once;
// the rules below only compare these.
struct Check {
  const LasPointDataFacts& f;
  uint32_t base = 0;         // the format's fields
  uint32_t wanted = 0;       // with the extra bytes the extra-bytes record describes; 0 without one
  uint32_t own = 0;          // the length the format and the extra-bytes record make
  uint16_t length = 0;       // the header's
  bool length_fits = false;  // the header's length holds the format's fields (and the described bytes)
  uint64_t count = 0;        // the header's (of its two, the one taken)
  std::vector<std::string> count_notes;  // how it was taken
  uint64_t sum = 0;                      // its counts by return
  bool sized = false;                    // the data's size is known
  uint64_t bytes = 0;                    // the data's size
  uint64_t stated_bytes = 0;             // count × length
  uint64_t held = 0;                     // whole records of the header's length the data holds
  uint64_t data_length = 0;  // the length of `count` records that fill the data exactly; 0 when none does
  // Where the header's records begin when the offset to the point data was
  // moved: where its variable-length records end, when from there (and not
  // from where it says) they fill the data and lie within its bounds; else 0.
  int64_t moved = 0;
  // With the point count 0: the length whole records would have (0 when
  // none fits) and how many of them the data holds.
  uint32_t uncounted_length = 0;
  uint64_t uncounted = 0;
  // How many records of the format's own length the data holds, and whether
  // they fill it.
  uint64_t own_held = 0;
  bool own_whole = false;

  explicit Check(const LasPointDataFacts& facts) : f(facts) {
    // Points of another format are laid out by a compression description,
    // which gives their length.
    base = f.point_format <= 10 ? laz_point_format_size(f.point_format) : f.record_length;
    if (f.extra_record) wanted = base + f.extra_bytes;
    own = wanted ? wanted : base;
    length = f.record_length;
    length_fits = fits(length);
    sum = f.by_return_sum;
    sized = f.data_size >= 0;
    bytes = sized ? uint64_t(f.data_size) : 0;
    count = stated_count();
    stated_bytes = las_saturating_mul(count, length);
    if (length_fits) held = bytes / length;
    if (count > 0 && bytes % count == 0) data_length = bytes / count;
    uncounted_length = length_fits ? length : fits(wanted) ? wanted : 0;
    if (uncounted_length) uncounted = bytes / uncounted_length;
    if (fits(own)) own_held = bytes / own, own_whole = own_held * own == bytes;
    const int64_t end = f.records_end;
    if (sized && length_fits && count > 0 && stated_bytes != bytes && f.records_end_known && end != 0 &&
        end <= int64_t(bytes) && bytes - end == stated_bytes && in_bounds(end, count, length))
      moved = end;
  }

  // A length whose records hold the format's fields and, with an
  // extra-bytes record, exactly the bytes it describes; never 0.
  bool fits(uint64_t l) const { return l > 0 && l >= base && l <= UINT16_MAX && (!wanted || l == wanted); }

  std::string format_text() const {
    if (!wanted) return text("point format %u of %u bytes", f.point_format, base);
    return text("point format %u of %u bytes with the %u extra bytes its extra-bytes record describes",
                f.point_format, base, f.extra_bytes);
  }

  // Whether `n` records of `l` bytes from `start` lie within the header's
  // bounds, told by the first and the last; the caller knows they lie in the data.
  bool in_bounds(int64_t start, uint64_t n, uint64_t l) const {
    if (n == 0 || !f.record_in_bounds) return true;
    return f.record_in_bounds(start) && f.record_in_bounds(start + int64_t((n - 1) * l));
  }

  // Whether the point data holds this many points.
  bool agrees(uint64_t n) const {
    if (f.compressed) return f.held_least >= 0 && n >= uint64_t(f.held_least) && n <= uint64_t(f.held_most);
    if (!sized || n == 0) return false;
    return (length_fits && las_saturating_mul(n, length) == bytes) ||
           (fits(own) && las_saturating_mul(n, own) == bytes);
  }

  // The count the header gives. In LAS 1.4 the 64-bit count is the one;
  // the 32-bit one stands in when the 64-bit one is 0, and where both are
  // set and differ, the one the data agrees with is taken.
  uint64_t stated_count() {
    if (!f.las14) return f.count32;
    if (f.count64 == 0) {
      if (f.count32)
        count_notes.push_back(
            text("the 64-bit point count is 0; its 32-bit count of %u points is used", f.count32));
      return f.count32;
    }
    if (f.count32 == 0 || f.count32 == f.count64) return f.count64;
    const bool agrees32 = agrees(f.count32), agrees64 = agrees(f.count64);
    const uint64_t taken = agrees32 && !agrees64 ? f.count32 : f.count64;
    count_notes.push_back(text("its 32-bit point count of %u and its 64-bit point count of %" PRIu64
                               " differ; %" PRIu64 " points%s are read",
                               f.count32, f.count64, taken,
                               agrees32 != agrees64 ? ", as its point data holds," : ""));
    return taken;
  }

  std::string length_note(uint32_t l) const {
    return text("point record length %u does not fit %s; records of %u bytes are read", length,
                format_text().c_str(), l);
  }
};

// What a rule decides: the records to read, or why none can be.
struct Pick {
  bool readable = true;
  uint64_t count = 0;
  uint32_t length = 0;                // 0: the header's
  int64_t start = 0;                  // bytes after where the header says the records begin
  std::vector<std::string> messages;  // the warnings, or the error
};

Pick reads(uint64_t count, std::vector<std::string> warnings = {}, uint32_t length = 0, int64_t start = 0) {
  return {true, count, length, start, std::move(warnings)};
}
Pick refuse(std::string why) {
  return {false, 0, 0, 0, {std::move(why)}};
}

struct Rule {
  const char* name;
  bool (*applies)(const Check&);
  Pick (*pick)(const Check&);
};

// The rules in the order they are asked; the first that applies decides.
// None reads more points than the header counts (but for records its count
// of 0 leaves uncounted) or than the data holds.
const Rule rules[] = {
    {"count beyond any file",
     [](const Check& c) {
       return las_saturating_mul(c.count, c.f.compressed ? 1 : std::max<uint16_t>(c.length, 1)) > INT64_MAX;
     },
     [](const Check& c) {
       return refuse(
           text("point count %" PRIu64 " is more than any file can hold: the header is damaged", c.count));
     }},
    {"format without a layout", [](const Check& c) { return c.f.point_format > 10 && !c.f.described; },
     [](const Check& c) {
       return refuse(
           text("point format %u is none whose records this reader knows, and no compression description "
                "lays them out: the points cannot be read",
                c.f.point_format));
     }},

    // Compressed: the chunks tell how many points there are.
    {"chunk table unproven", [](const Check& c) { return c.f.compressed && c.f.table == Table::unproven; },
     [](const Check& c) {
       return refuse(
           text("its chunk table is not where its header says (%s): its compressed points cannot be told "
                "from other bytes",
                c.f.table_text.c_str()));
     }},
    {"first chunk short", [](const Check& c) { return c.f.compressed && !c.f.chunk_size_fits; },
     [](const Check& c) {
       return refuse(
           text("its first chunk does not hold the %u points its compression record gives each chunk: its "
                "compressed points cannot be told apart",
                c.f.chunk_size));
     }},
    {"first points off the bounds", [](const Check& c) { return c.f.compressed && !c.f.first_points_in_bounds; },
     [](const Check&) {
       return refuse(
           "its first compressed point, or the first of its last chunk, does not lie within its bounds: its "
           "compressed points cannot be told from other bytes");
     }},
    {"chunk table missing", [](const Check& c) { return c.f.compressed && c.f.table == Table::missing; },
     [](const Check& c) {
       const uint64_t whole = uint64_t(std::max<int64_t>(c.f.held_most, 0));
       const char* what = c.f.table_text.c_str();
       if (c.count == 0) return reads(0, {text("%s; its point count is 0: no points are read", what)});
       if (c.f.held_most < 0)  // known only once the chunks are read
         return reads(c.count, {text("%s; of its %" PRIu64 " points those that lie in whole chunks are read",
                                     what, c.count)});
       if (c.count <= whole)
         return reads(c.count,
                      {text("%s; its %" PRIu64 " points lie in whole chunks and are read", what, c.count)});
       return reads(whole,
                    {text("%s; the %" PRIu64 " of its %" PRIu64 " points that lie in whole chunks are read",
                          what, whole, c.count)});
     }},
    {"chunks uncounted", [](const Check& c) { return c.f.compressed && c.f.held_least < 0; },
     [](const Check& c) {
       if (c.count == 0 && c.f.data_size > 0)
         return reads(
             0, {"the point count is 0 and the compressed point data that follows does not tell how many "
                 "points it holds: no points are read"});
       if (c.count > 0 && c.f.data_size >= 0)
         return refuse(text("its compressed point data does not tell how many points it holds, and its %" PRIu64
                            " points are more than it holds: the points cannot be read",
                            c.count));
       return reads(c.count);
     }},
    {"compressed, count 0", [](const Check& c) { return c.f.compressed && c.count == 0; },
     [](const Check& c) {
       if (c.f.held_most == 0) return reads(0);
       if (c.f.held_least == c.f.held_most)
         return reads(uint64_t(c.f.held_least),
                      {text("the point count is 0 but its compressed point data holds %" PRId64
                            " points, which are read",
                            c.f.held_least)});
       return reads(0,
                    {"the point count is 0 and the compressed point data that follows does not tell how many "
                     "points it holds: no points are read"});
     }},
    {"compressed, count above the chunks' points",
     [](const Check& c) { return c.f.compressed && c.count > uint64_t(c.f.held_most); },
     [](const Check& c) {
       if (c.f.held_least == c.f.held_most)
         return reads(uint64_t(c.f.held_most),
                      {text("the point count is %" PRIu64 " but its compressed point data "
                            "holds %" PRId64 " points, which are read",
                            c.count, c.f.held_most)});
       // Only the points the chunks surely hold: no point they may not.
       return reads(uint64_t(c.f.held_least), {text("the point count is %" PRIu64
                                                    " but its compressed point data holds at least %" PRId64
                                                    " and at most %" PRId64 " points: %" PRId64 " are read",
                                                    c.count, c.f.held_least, c.f.held_most, c.f.held_least)});
     }},
    {"compressed, count below the chunks' points",
     [](const Check& c) { return c.f.compressed && c.count < uint64_t(c.f.held_least); },
     [](const Check& c) {
       return reads(
           c.count,
           {text("the point count is %" PRIu64 " but its compressed point data holds %s%" PRId64
                 " points: the first %" PRIu64 " are read",
                 c.count, c.f.held_least == c.f.held_most ? "" : "at least ", c.f.held_least, c.count)});
     }},
    {"compressed, bytes after its points", [](const Check& c) { return c.f.compressed && c.f.bytes_after > 0; },
     [](const Check& c) {
       return reads(c.count, {text("%" PRId64 " bytes of its compressed point data follow its %" PRIu64
                                   " points; they are not read",
                                   c.f.bytes_after, c.count)});
     }},
    {"compressed, as counted", [](const Check& c) { return c.f.compressed; },
     [](const Check& c) { return reads(c.count); }},

    // Uncompressed records.
    {"stream", [](const Check& c) { return !c.sized; },
     [](const Check& c) {
       // Nothing to hold the header against but itself.
       if (c.length_fits) return reads(c.count);
       return refuse(text("point record length %u does not fit %s: the points cannot be read", c.length,
                          c.format_text().c_str()));
     }},
    {"count 0, no point data", [](const Check& c) { return c.count == 0 && c.bytes == 0; },
     [](const Check& c) {
       // No records to misread: the point gets its format's fields.
       if (c.length_fits) return reads(0);
       return reads(0,
                    {text("point record length %u does not fit %s; there are no points", c.length,
                          c.format_text().c_str())},
                    c.base);
     }},
    {"count 0, no length", [](const Check& c) { return c.count == 0 && c.uncounted_length == 0; },
     [](const Check& c) {
       return refuse(text("the point count is 0 and point record length %u does not fit %s: the %" PRIu64
                          " bytes of point data that follow cannot be told apart into records",
                          c.length, c.format_text().c_str(), c.bytes));
     }},
    {"count 0, no whole records",
     [](const Check& c) { return c.count == 0 && c.uncounted * c.uncounted_length != c.bytes; },
     [](const Check& c) {
       const uint32_t l = c.uncounted_length;
       std::vector<std::string> said;
       if (l != c.length) said.push_back(c.length_note(l));
       said.push_back(text("the point count is 0 and the %" PRIu64
                           " bytes of point data that follow are no whole "
                           "records of %u bytes: no points are read",
                           c.bytes, l));
       return reads(0, said, l);
     }},
    // Without a count the counts by return tell it, with records of the
    // format's own length: longer ones would be every other record.
    {"count 0, counts by return in records of the format's own length",
     [](const Check& c) {
       return c.count == 0 && c.uncounted_length != c.own && c.own_whole && c.sum == c.own_held &&
              c.in_bounds(0, c.sum, c.own);
     },
     [](const Check& c) {
       return reads(
           c.sum,
           {text("the point count is 0 but its counts by return of %" PRIu64
                 " points fill its point data with records of %u bytes, its format's own length, which "
                 "are read",
                 c.sum, c.own)},
           c.own);
     }},
    // Whole records of the header's length and of the format's own: the
    // longer ones could be two records each.
    {"count 0, records of two lengths",
     [](const Check& c) {
       return c.count == 0 && c.uncounted_length != c.own && c.own_whole && c.sum != c.uncounted;
     },
     [](const Check& c) {
       return reads(0, {text("the point count is 0 and its point data holds %" PRIu64
                             " records of %u bytes or %" PRIu64
                             " of %u bytes, its format's own length: no points are read",
                             c.uncounted, c.uncounted_length, c.own_held, c.own)});
     }},
    {"count 0, records off the bounds",
     [](const Check& c) { return c.count == 0 && !c.in_bounds(0, c.uncounted, c.uncounted_length); },
     [](const Check& c) {
       return reads(
           0,
           {text("the point count is 0 and the first or the last of the %" PRIu64 " records of %u bytes "
                 "its point data holds does not lie within its bounds: no points are read",
                 c.uncounted, c.uncounted_length)},
           c.uncounted_length);
     }},
    // As a writer stopped before it came back to its header leaves a file.
    {"count 0 over whole records", [](const Check& c) { return c.count == 0; },
     [](const Check& c) {
       const uint32_t l = c.uncounted_length;
       std::vector<std::string> said;
       if (l != c.length) said.push_back(c.length_note(l));
       said.push_back(text("the point count is 0 but its point data holds %" PRIu64
                           " records of %u bytes, which are read",
                           c.bytes / l, l));
       return reads(c.bytes / l, said, l);
     }},
    {"length from the data",
     [](const Check& c) {
       return c.fits(c.own) && c.own != c.length && las_saturating_mul(c.count, c.own) == c.bytes;
     },
     [](const Check& c) {
       const std::string why =
           c.length_fits ? std::string("does not fit its point data") : "does not fit " + c.format_text();
       return reads(c.count,
                    {text("point record length %u %s; the point data holds %" PRIu64
                          " records of %u bytes, which are read",
                          c.length, why.c_str(), c.count, c.own)},
                    c.own);
     }},
    // Fewer records of the format's own length, as many as the counts by
    // return count, fill the data: the header's longer ones would be every
    // other record.
    {"counts by return in records of the format's own length",
     [](const Check& c) {
       return c.fits(c.own) && c.own != c.length && c.sum > 0 && c.sum < c.count &&
              las_saturating_mul(c.sum, c.own) == c.bytes;
     },
     [](const Check& c) {
       return reads(
           c.sum,
           {text("its point count of %" PRIu64 " and its point record length of %u do not fit its point data "
                 "but its counts by return of %" PRIu64 " points of %u bytes, its format's own length, do, "
                 "which are read",
                 c.count, c.length, c.sum, c.own)},
           c.own);
     }},
    // A length that does not fit, and whole records of a length nothing
    // describes, exactly as many as the header counts.
    {"records of an undescribed length",
     [](const Check& c) { return !c.length_fits && c.data_length >= std::max<uint32_t>(c.base, 1); },
     [](const Check& c) {
       return refuse(text("point record length %u does not fit its point data, which holds %" PRIu64
                          " records of %" PRIu64 " bytes, and %s: the points cannot be read",
                          c.length, c.count, c.data_length,
                          c.wanted ? "that is not what its extra-bytes record describes"
                                   : "nothing describes their extra bytes"));
     }},
    {"no length", [](const Check& c) { return !c.length_fits; },
     [](const Check& c) {
       return refuse(text("point record length %u does not fit %s, and the point data does not hold %" PRIu64
                          " records of a length that does: the points cannot be read",
                          c.length, c.format_text().c_str(), c.count));
     }},
    // The header's count and length could be every other record of those
    // its counts by return count.
    {"counts by return of other records",
     [](const Check& c) {
       return (c.stated_bytes == c.bytes || c.moved) && c.length != c.own && c.sum > 0 && c.sum != c.count &&
              c.stated_bytes % c.sum == 0 && c.stated_bytes / c.sum >= shortest_record;
     },
     [](const Check& c) {
       return refuse(
           text("its point count of %" PRIu64 " and its point record length of %u fit its point data, and so "
                "do its counts by return of %" PRIu64 " points of %" PRIu64 " bytes: the points cannot be "
                "told apart",
                c.count, c.length, c.sum, c.stated_bytes / c.sum));
     }},
    // The offset to the point data moved: the records begin where the
    // header's variable-length records end, fill the data from there and
    // lie within its bounds.
    {"records where the variable-length records end", [](const Check& c) { return c.moved != 0; },
     [](const Check& c) {
       const int64_t at = c.moved;
       return reads(c.count,
                    {text("its point data holds its %" PRIu64 " records of %u bytes %" PRId64
                          " bytes %s where its header "
                          "says they begin, where its variable-length records end, which are read",
                          c.count, c.length, at < 0 ? -at : at, at < 0 ? "before" : "after")},
                    0, at);
     }},
    // Records appended and counted: the counts by return count the file's.
    {"counts by return, the last record off the bounds",
     [](const Check& c) {
       return c.stated_bytes == c.bytes && c.sum > 0 && c.sum < c.count &&
              !c.in_bounds(0, c.count, c.length) && c.in_bounds(0, c.sum, c.length);
     },
     [](const Check& c) {
       return reads(
           c.sum, {text("its point count of %" PRIu64 " fits its point data but its last record does not lie "
                        "within its bounds; its counts by return of %" PRIu64
                        " points are read and the %" PRIu64 " bytes after them are not",
                        c.count, c.sum, c.bytes - c.sum * c.length)});
     }},
    {"as counted", [](const Check& c) { return c.stated_bytes == c.bytes; },
     [](const Check& c) { return reads(c.count); }},
    // Records of the format's own length, more than the header counts, fill
    // the data as its counts by return count them: the header's would be
    // every other one, and its count is not raised.
    {"counts by return in more records of the format's own length",
     [](const Check& c) {
       return c.own != c.length && c.own_whole && c.sum == c.own_held && c.sum > c.count;
     },
     [](const Check& c) {
       return refuse(
           text("its point count of %" PRIu64 " and its point record length of %u do not fit its point "
                "data, which its counts by return of %" PRIu64 " points of %u bytes, its format's own "
                "length, fill: the points cannot be told apart",
                c.count, c.length, c.sum, c.own));
     }},
    {"bytes after the records",
     [](const Check& c) { return c.stated_bytes < c.bytes && c.in_bounds(0, c.count, c.length); },
     [](const Check& c) {
       return reads(c.count, {text("%" PRIu64 " bytes follow its %" PRIu64
                                   " records of %u bytes in the point data; they "
                                   "are not read",
                                   c.bytes - c.stated_bytes, c.count, c.length)});
     }},
    {"bytes after records off the bounds", [](const Check& c) { return c.stated_bytes < c.bytes; },
     [](const Check& c) {
       return refuse(text("%" PRIu64 " bytes follow its %" PRIu64
                          " records of %u bytes in the point data, and its first "
                          "or its last record does not lie within its bounds: the points cannot be read",
                          c.bytes - c.stated_bytes, c.count, c.length));
     }},
    // Fewer records than the count from here on. Records of the format's
    // own length that hold every point counted: the header's longer ones
    // could take two of them for one.
    {"two records in one",
     [](const Check& c) { return c.length > c.own && las_saturating_mul(c.count, c.own) <= c.bytes; },
     [](const Check& c) {
       return refuse(
           text("the point count is %" PRIu64 " but its point data holds only %" PRIu64
                " records of %u bytes, or all of them as records of %u bytes, its format's own length: the "
                "points cannot be told apart",
                c.count, c.held, c.length, c.own));
     }},
    // A count or a length that only looks like one shows in a record off
    // the bounds.
    {"count above the data, records off the bounds",
     [](const Check& c) { return !c.in_bounds(0, c.held, c.length); },
     [](const Check& c) {
       return refuse(
           text("its first or its last record of %u bytes does not lie within its bounds: the point count or "
                "the record length is damaged",
                c.length));
     }},
    // A file cut short, or a count the data never held.
    {"count above the data", [](const Check&) { return true; },
     [](const Check& c) {
       return reads(c.held, {text("the point count is %" PRIu64 " but its point data holds only %" PRIu64
                                  " records of %u bytes, which are read",
                                  c.count, c.held, c.length)});
     }},
};

// No rule hands out more than the data holds: uncompressed, the records to
// read lie within it; compressed, within what its chunks hold.
std::string beyond_the_data(const Check& c, const Pick& p) {
  const uint32_t l = p.length ? p.length : c.length;
  if (c.f.compressed) {
    if (c.f.held_most < 0 || p.count <= uint64_t(c.f.held_most)) return "";
    return text("%" PRIu64 " points where its compressed point data holds at most %" PRId64, p.count,
                c.f.held_most);
  }
  if (p.count > 0 && l == 0) return text("%" PRIu64 " records of 0 bytes", p.count);
  if (!c.sized) return "";
  const int64_t room = int64_t(c.bytes) - p.start;
  if (room >= 0 && las_saturating_mul(p.count, l) <= uint64_t(room)) return "";
  return text("%" PRIu64 " records of %u bytes where %" PRId64 " bytes of point data follow", p.count, l,
              room);
}

}  // namespace

LasPointDataPlan check_las_point_data(const LasPointDataFacts& facts) {
  const Check c(facts);
  LasPointDataPlan plan;
  const Rule& rule =
      *std::find_if(std::begin(rules), std::end(rules), [&](const Rule& r) { return r.applies(c); });
  Pick pick = rule.pick(c);
  plan.rule = rule.name;
  if (pick.readable) {
    if (const std::string beyond = beyond_the_data(c, pick); !beyond.empty())
      pick =
          refuse(text("the rule '%s' would read %s: the points cannot be read", rule.name, beyond.c_str()));
  }
  plan.warnings = c.count_notes;
  if (!pick.readable) {
    plan.readable = false;
    plan.error = pick.messages.front();
    return plan;
  }
  plan.warnings.insert(plan.warnings.end(), pick.messages.begin(), pick.messages.end());
  plan.count = pick.count;
  plan.record_length = uint16_t(pick.length ? pick.length : c.length);
  plan.start_shift = pick.start;
  return plan;
}

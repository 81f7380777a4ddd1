#include "LasPointDataCheck.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <algorithm>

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

struct Check {
  const LasPointDataFacts& f;
  LasPointDataPlan plan;
  uint16_t base = 0;
  uint32_t wanted = 0;  // the length the extra-bytes record makes, 0 without one

  explicit Check(const LasPointDataFacts& facts) : f(facts) {
    // Points of another format are laid out by a compression description,
    // which gives their length.
    base = f.point_format <= 10 ? laz_point_format_size(f.point_format) : f.record_length;
    if (f.extra_record) wanted = base + f.extra_bytes;
    plan.record_length = f.record_length;
  }

  // A length whose records hold the format's fields and, with an
  // extra-bytes record, exactly the bytes it describes.
  bool fits(uint64_t length) const { return length >= base && length <= UINT16_MAX && (!wanted || length == wanted); }
  // A length taken from the data instead of the header must be the one the
  // format and the extra-bytes record make: bytes nothing describes could be
  // the next record as well.
  bool confirmed(uint64_t length) const { return length == (wanted ? wanted : base); }

  std::string format_text() const {
    if (!wanted) return text("point format %u of %u bytes", f.point_format, base);
    return text("point format %u of %u bytes with the %u extra bytes its extra-bytes record describes",
                f.point_format, base, f.extra_bytes);
  }

  void refuse(std::string why) {
    plan.readable = false;
    plan.error = std::move(why);
  }
  void warn(std::string what) { plan.warnings.push_back(std::move(what)); }

  // The count the header gives. In LAS 1.4 the 64-bit count is the one;
  // the 32-bit one stands in when the 64-bit one is 0, and where both are
  // set and differ, the one the data agrees with is taken.
  // The count the header gives; where it disagrees with the data and the
  // counts by return agree with it, those.
  uint64_t header_count(uint64_t count) {
    const uint64_t sum = f.by_return_sum;
    if (count == 0 || sum == 0 || sum == count || agrees(count) || !agrees(sum)) return count;
    warn(text("its point count of %" PRIu64 " does not fit its point data but its counts by return of %" PRIu64
              " points do, which are read",
              count, sum));
    return sum;
  }

  uint64_t stated_count() {
    if (!f.las14) return f.count32;
    if (f.count64 == 0) {
      if (f.count32) warn(text("the 64-bit point count is 0; its 32-bit count of %u points is used", f.count32));
      return f.count32;
    }
    if (f.count32 == 0 || f.count32 == f.count64) return f.count64;
    const bool agrees32 = agrees(f.count32), agrees64 = agrees(f.count64);
    const uint64_t taken = agrees32 && !agrees64 ? f.count32 : f.count64;
    warn(text("its 32-bit point count of %u and its 64-bit point count of %" PRIu64
              " differ; %" PRIu64 " points%s are read",
              f.count32, f.count64, taken, agrees32 != agrees64 ? ", as its point data holds," : ""));
    return taken;
  }

  // Whether the point data holds this many points.
  bool agrees(uint64_t count) const {
    if (f.compressed) return f.held_least >= 0 && count >= uint64_t(f.held_least) && count <= uint64_t(f.held_most);
    if (f.data_size < 0 || count == 0 || count > uint64_t(INT64_MAX) / std::max<uint16_t>(f.record_length, 1))
      return false;
    const uint64_t bytes = uint64_t(f.data_size);
    return (fits(f.record_length) && count * f.record_length == bytes) ||
           (bytes % count == 0 && confirmed(bytes / count));
  }

  void raw(uint64_t count) {
    const uint16_t length = f.record_length;
    const int64_t size = f.data_size;
    if (size < 0) {
      // A stream: nothing to hold the header against but itself.
      if (!fits(length))
        refuse(text("point record length %u does not fit %s: the points cannot be read", length,
                    format_text().c_str()));
      return;
    }
    uint64_t bytes = uint64_t(size);
    const uint32_t own = wanted ? wanted : base;
    const uint64_t sum = f.by_return_sum;
    if (count == 0 && length > own && sum && sum * own == bytes) {
      // Without a count the counts by return tell it, with records of the
      // format's own length: longer ones would be every other record.
      warn(text("the point count is 0 but its counts by return of %" PRIu64 " points fill its point data with "
                "records of %u bytes, its format's own length, which are read",
                sum, own));
      plan.count = sum;
      plan.record_length = uint16_t(own);
      return;
    }
    if (count == 0) {
      const uint32_t taken = fits(length) ? length : wanted;
      if (taken == 0) {
        if (bytes == 0) {
          // No records to misread: the point gets its format's fields.
          plan.record_length = base;
          warn(text("point record length %u does not fit %s; there are no points", length, format_text().c_str()));
        } else {
          refuse(text("the point count is 0 and point record length %u does not fit %s: the %" PRIu64
                      " bytes of point data that follow cannot be told apart into records",
                      length, format_text().c_str(), bytes));
        }
        return;
      }
      plan.record_length = uint16_t(taken);
      const uint64_t held = bytes / taken;
      if (taken != length)
        warn(text("point record length %u does not fit %s; records of %u bytes are read", length,
                  format_text().c_str(), taken));
      if (bytes % taken != 0)
        warn(text("the point count is 0 and the %" PRIu64 " bytes of point data that follow are no whole records "
                  "of %u bytes: no points are read",
                  bytes, taken));
      else if (held > 0) {
        warn(text("the point count is 0 but its point data holds %" PRIu64 " records of %u bytes, which are read",
                  held, taken));
        plan.count = held;
      }
      return;
    }
    if (fits(length) && f.shift != 0 && int64_t(bytes) - int64_t(count * length) == f.shift &&
        f.shift_to_records_end && f.shifted_in_bounds) {
      // The records begin where the header's variable-length records end,
      // not where it says: they fill the point data from there, and lie
      // within its bounds.
      warn(text("its point data holds its %" PRIu64 " records of %u bytes %" PRId64 " bytes %s where its header "
                "says they begin, where its variable-length records end, which are read",
                count, length, f.shift < 0 ? -f.shift : f.shift, f.shift < 0 ? "before" : "after"));
      plan.start_shift = f.shift;
      bytes = count * length;
    }
    if (fits(length) && count * length == bytes) {
      // Records longer than the format's own, and counts by return that fit
      // the data as well with records of another length: the header's count
      // and length could be every other record of those. The format's own
      // length settles it.
      if (length != own && sum && sum != count && bytes % sum == 0) {
        if (bytes / sum == own) {
          warn(text("its point count of %" PRIu64 " and its point record length of %u fit its point data only "
                    "together; its counts by return of %" PRIu64 " points of %u bytes, its format's own length, "
                    "fit it as well and are read",
                    count, length, sum, own));
          plan.count = sum;
          plan.record_length = uint16_t(own);
        } else {
          refuse(text("its point count of %" PRIu64 " and its point record length of %u fit its point data, and so "
                      "do its counts by return of %" PRIu64 " points of %" PRIu64 " bytes: the points cannot be "
                      "told apart",
                      count, length, sum, bytes / sum));
        }
      }
      if (sum && sum < count && !f.stated_in_bounds) {
        // The last of the records the count adds lies off the bounds: the
        // counts by return count the file's.
        warn(text("its point count of %" PRIu64 " fits its point data but its last record does not lie within its "
                  "bounds; its counts by return of %" PRIu64 " points are read and the %" PRIu64
                  " bytes after them are not",
                  count, sum, bytes - sum * length));
        plan.count = sum;
      }
      return;  // header and data agree
    }
    const uint64_t exact = bytes % count == 0 ? bytes / count : 0;
    if (fits(length) && count * length < bytes) {
      const uint64_t after = bytes - count * length;
      // Exactly as many records of another length (not a multiple of the
      // header's, which would be records the count left out): the length
      // is wrong.
      if (exact && exact % length != 0) {
        if (confirmed(exact))
          take_length_from_data(count, exact);
        else
          refuse(text("point record length %u does not fit its point data, which holds %" PRIu64
                      " records of %" PRIu64 " bytes: the points cannot be read",
                      length, count, exact));
      } else if (after % length == 0 && sum == 0) {
        // More records than the count and no counts by return to say
        // otherwise (counts by return the data agrees with are the count).
        warn(text("the point count is %" PRIu64 " but its point data holds %" PRIu64
                  " records of %u bytes, which are read",
                  count, bytes / length, length));
        plan.count = bytes / length;
      } else if (f.stated_in_bounds) {
        warn(text("%" PRIu64 " bytes follow its %" PRIu64 " records of %u bytes in the point data; they are not read",
                  after, count, length));
      } else {
        // Records that do not begin where the header says.
        refuse(text("%" PRIu64 " bytes follow its %" PRIu64 " records of %u bytes in the point data, and its first "
                    "or its last record does not lie within its bounds: the points cannot be read",
                    after, count, length));
      }
      return;
    }
    if (exact && confirmed(exact)) {
      take_length_from_data(count, exact);
      return;
    }
    if (exact >= base) {
      // Whole records of a length the header does not give, exactly as
      // many as it counts: not a file cut short.
      refuse(text("point record length %u does not fit its point data, which holds %" PRIu64 " records of %" PRIu64
                  " bytes, and %s: the points cannot be read",
                  length, count, exact,
                  wanted ? "that is not what its extra-bytes record describes" : "nothing describes their extra bytes"));
      return;
    }
    if (fits(length) && length > own && count * own <= bytes) {
      // Records of the format's own length hold every point the header
      // counts: its longer records could take two of them for one.
      refuse(text("the point count is %" PRIu64 " but its point data holds only %" PRIu64
                  " records of %u bytes, or all of them as records of %u bytes, its format's own length: the "
                  "points cannot be told apart",
                  count, bytes / length, length, own));
      return;
    }
    if (fits(length)) {
      // A file cut short, or a count the data never held.
      const uint64_t held = bytes / length;
      warn(text("the point count is %" PRIu64 " but its point data holds only %" PRIu64
                " records of %u bytes, which are read",
                count, held, length));
      plan.count = held;
      return;
    }
    refuse(text("point record length %u does not fit %s, and the point data does not hold %" PRIu64
                " records of a length that does: the points cannot be read",
                length, format_text().c_str(), count));
  }

  void take_length_from_data(uint64_t count, uint64_t length) {
    const std::string why = fits(f.record_length) ? std::string("does not fit its point data")
                                                  : "does not fit " + format_text();
    warn(text("point record length %u %s; the point data holds %" PRIu64 " records of %" PRIu64
              " bytes, which are read",
              f.record_length, why.c_str(), count, length));
    plan.record_length = uint16_t(length);
  }

  void compressed(uint64_t count) {
    using Table = LasPointDataFacts::Table;
    if (f.table == Table::unproven) {
      refuse(text("its chunk table is not where its header says (%s): its compressed points cannot be told "
                  "from other bytes",
                  f.table_text.c_str()));
      return;
    }
    if (!f.chunk_size_fits) {
      refuse(text("its first chunk does not hold the %u points its compression record gives each chunk: its "
                  "compressed points cannot be told apart",
                  f.chunk_size));
      return;
    }
    if (!f.first_points_in_bounds) {
      refuse(
          "its first compressed point, or the first of its last chunk, does not lie within its bounds: its "
          "compressed points cannot be told from other bytes");
      return;
    }
    if (f.table == Table::missing) {
      const uint64_t whole = uint64_t(std::max<int64_t>(f.held_most, 0));
      if (count == 0)
        warn(text("%s; its point count is 0: no points are read", f.table_text.c_str()));
      else if (f.held_most < 0)
        warn(text("%s; of its %" PRIu64 " points those that lie in whole chunks are read",
                  f.table_text.c_str(), count));
      else if (count <= whole)
        warn(text("%s; its %" PRIu64 " points lie in whole chunks and are read", f.table_text.c_str(), count));
      else {
        warn(text("%s; the %" PRIu64 " of its %" PRIu64 " points that lie in whole chunks are read",
                  f.table_text.c_str(), whole, count));
        plan.count = whole;
      }
      return;
    }
    const int64_t least = f.held_least, most = f.held_most;
    if (least < 0) {
      if (count == 0 && f.data_size > 0)
        warn("the point count is 0 and the compressed point data that follows does not tell how many points "
             "it holds: no points are read");
      else if (count > 0 && f.data_size >= 0)
        refuse(text("its compressed point data does not tell how many points it holds, and its %" PRIu64
                    " points are more than it holds: the points cannot be read",
                    count));
      return;
    }
    if (f.bytes_after > 0)
      warn(text("%" PRId64 " bytes of its compressed point data follow its %" PRIu64
                " points; they are not read",
                f.bytes_after, count));
    const bool exact = least == most;
    if (count == 0) {
      if (most == 0) return;
      if (exact) {
        warn(text("the point count is 0 but its compressed point data holds %" PRId64 " points, which are read", least));
        plan.count = uint64_t(least);
      } else {
        warn("the point count is 0 and the compressed point data that follows does not tell how many points "
             "it holds: no points are read");
      }
      return;
    }
    if (count > uint64_t(most)) {
      if (exact)
        warn(text("the point count is %" PRIu64 " but its compressed point data holds %" PRId64
                  " points, which are read",
                  count, most));
      else
        warn(text("the point count is %" PRIu64 " but its compressed point data holds at most %" PRId64
                  " points, which are read",
                  count, most));
      plan.count = uint64_t(most);
    } else if (count < uint64_t(least)) {
      warn(text("the point count is %" PRIu64 " but its compressed point data holds %s%" PRId64
                " points, which are read",
                count, exact ? "" : "at least ", least));
      plan.count = uint64_t(least);
    }
  }
};

}  // namespace

LasPointDataPlan check_las_point_data(const LasPointDataFacts& facts) {
  Check c(facts);
  const uint64_t stated = c.stated_count();
  // A count no file can hold: the positions of its records would not fit in
  // a file offset.
  const uint64_t least_length = facts.compressed ? 1 : facts.record_length ? facts.record_length : 1;
  if (stated > uint64_t(INT64_MAX) / least_length) {
    c.refuse(text("point count %" PRIu64 " is more than any file can hold: the header is damaged", stated));
    return c.plan;
  }
  const uint64_t count = c.header_count(stated);
  c.plan.count = count;
  if (facts.compressed)
    c.compressed(count);
  else
    c.raw(count);
  return c.plan;
}

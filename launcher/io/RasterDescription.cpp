/*
 * Turns the raster record's fields into an 80-byte payload and back, and adds the record to a LAS
 * header. Writing and reading walk one shared field list, so both use the same stored order. The
 * first failure ends the walk and is reported with the field's name.
 */
#include "RasterDescription.h"

#include <cstring>

#include "ByteInput.h"
#include "ByteOutput.h"
#include "LasFileHeader.h"
#include "Messages.h"

namespace {

// Calls visit(name, field) for every payload field in stored order until it
// returns false; the fields are uint32_t or double.
template <class Record, class Visit>
bool each_field(Record& r, Visit visit) {
  // The && chain fixes the order and stops at the first false: six 4-byte words, then seven
  // doubles, 24 + 56 = 80 bytes, which payload_size() must match.
  return visit("version", &r.version) && visit("bits", &r.bits) && visit("ncols", &r.ncols) &&
         visit("nrows", &r.nrows) && visit("first reserved word", &r.reserved[0]) &&
         visit("second reserved word", &r.reserved[1]) && visit("cell_size_x", &r.cell_size_x) &&
         visit("reserved x value", &r.reserved_x) && visit("cell_size_y", &r.cell_size_y) &&
         visit("reserved y value", &r.reserved_y) && visit("origin_x", &r.origin_x) &&
         visit("origin_y", &r.origin_y) && visit("reserved z value", &r.reserved_z);
}

}  // namespace

RasterDescription::RasterDescription() {
  // The 15 characters leave the last byte of the zeroed 16-byte array as terminator.
  std::memcpy(user_id_, fixed_user_id, std::strlen(fixed_user_id));
}

bool RasterDescription::write_payload(ByteOutput& out) const {
  return each_field(*this, [&](const char* name, const auto* value) {
    bool ok = sizeof *value == 8 ? out.put_64bits_le(value) : out.put_32bits_le(value);
    if (!ok) report_error(sink_, "cannot write the raster description's %s", name);
    return ok;
  });
}

bool RasterDescription::read_payload(ByteInput& in) {
  // Fields are overwritten as they arrive, so after a short input those before the named one
  // already hold new values.
  return each_field(*this, [&](const char* name, auto* value) {
    try {
      in.get_bytes(value, sizeof *value);
      return true;
    } catch (const EndOfData&) {
      report_error(sink_, "the raster description ends before its %s", name);
      return false;
    }
  });
}

bool RasterDescription::attach_to(LasFileHeader& header) const {
  uint8_t* payload = payload_to_buffer();
  if (!payload) return false;
  return header.add_vlr(fixed_user_id, id, uint16_t(payload_size()), payload);
}

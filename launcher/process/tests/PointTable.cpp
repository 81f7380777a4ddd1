/*
 * Reads, writes and compares point fields as doubles, so that a table can state inputs and results
 * of unlike types in one form. check() parses the line of a case, builds two equal points, puts
 * the inputs into both, transforms one and compares each field with the other point or with the
 * expected value. get() and set() must agree on where a field lies, and their attribute offsets
 * must match the starts in Attributes.
 */
#include "PointTableTest.h"

namespace pointtable {

// clang-format off
double get(const PointRecord& p, Field f) {
  switch (f) {
    case X: return p.X;
    case Y: return p.Y;
    case Z: return p.Z;
    case I: return p.intensity;
    case UD: return p.user_data;
    case PS: return p.point_source_ID;
    case R: return p.rgb[0];
    case G: return p.rgb[1];
    case B: return p.rgb[2];
    case N: return p.rgb[3];
    case CL: return p.classification;
    case EC: return p.extended_classification;
    // Packs the three legacy flags as bits 0 to 2, so keypoint and withheld together read as 6;
    // set() unpacks them in the same order.
    case FL: return p.synthetic_flag | p.keypoint_flag << 1 | p.withheld_flag << 2;
    case EF: return p.extended_classification_flags;
    case RN: return p.return_number;
    case NR: return p.number_of_returns;
    case ERN: return p.extended_return_number;
    case ENR: return p.extended_number_of_returns;
    case SD: return p.scan_direction_flag;
    case EDGE: return p.edge_of_flight_line;
    case CH: return p.extended_scanner_channel;
    case SA: return p.scan_angle_rank;
    case ESA: return p.extended_scan_angle;
    case T: return p.gps_time;
    case RGB_PRESENT: return p.has_rgb;
    // The float starts at byte 17 of the packet, which need not be aligned for a float, so it is
    // copied out rather than read through a cast pointer.
    case WXT: { float v; std::memcpy(&v, p.wave_packet + 17, 4); return v; }
    case A0: return raw<std::uint8_t>(p, 0);
    case A1: return raw<std::int16_t>(p, 1);
    case A2: return raw<double>(p, 3);
    // A double holds integers exactly only up to 2 to the power 53, so larger 64-bit values in a
    // case could compare equal though they differ.
    case A3: return raw<std::uint64_t>(p, 11);
    case A4: return raw<float>(p, 19);
    case A5: return raw<std::uint32_t>(p, 23);
    case kFieldCount: break;
  }
  return 0;
}

void set(PointRecord& p, Field f, double v) {
  // Goes through a signed type because converting a negative double straight to unsigned is
  // undefined. This way -1 wraps, and an 8-bit field receives 255.
  auto u = static_cast<unsigned>(static_cast<long long>(v));
  switch (f) {
    // Signed fields convert from v itself, which drops the fraction; v must lie within the range
    // of the field.
    case X: p.X = static_cast<std::int32_t>(v); break;
    case Y: p.Y = static_cast<std::int32_t>(v); break;
    case Z: p.Z = static_cast<std::int32_t>(v); break;
    case I: p.intensity = static_cast<std::uint16_t>(u); break;
    case UD: p.user_data = static_cast<std::uint8_t>(u); break;
    case PS: p.point_source_ID = static_cast<std::uint16_t>(u); break;
    case R: p.rgb[0] = static_cast<std::uint16_t>(u); break;
    case G: p.rgb[1] = static_cast<std::uint16_t>(u); break;
    case B: p.rgb[2] = static_cast<std::uint16_t>(u); break;
    case N: p.rgb[3] = static_cast<std::uint16_t>(u); break;
    // The masks cut a value to the width of its field: class 33 would be stored here as 1.
    case CL: p.classification = u & 31; break;
    case EC: p.extended_classification = static_cast<std::uint8_t>(u); break;
    case FL:
      p.synthetic_flag = u & 1;
      p.keypoint_flag = (u >> 1) & 1;
      p.withheld_flag = (u >> 2) & 1;
      break;
    case EF: p.extended_classification_flags = u & 15; break;
    case RN: p.return_number = u & 7; break;
    case NR: p.number_of_returns = u & 7; break;
    case ERN: p.extended_return_number = u & 15; break;
    case ENR: p.extended_number_of_returns = u & 15; break;
    case SD: p.scan_direction_flag = u & 1; break;
    case EDGE: p.edge_of_flight_line = u & 1; break;
    case CH: p.extended_scanner_channel = u & 3; break;
    case SA: p.scan_angle_rank = static_cast<std::int8_t>(v); break;
    case ESA: p.extended_scan_angle = static_cast<std::int16_t>(v); break;
    case T: p.gps_time = v; break;
    case RGB_PRESENT: p.has_rgb = static_cast<std::int32_t>(u); break;
    case WXT: { auto w = static_cast<float>(v); std::memcpy(p.wave_packet + 17, &w, 4); break; }
    case A0: set_raw<std::uint8_t>(p, 0, v); break;
    case A1: set_raw<std::int16_t>(p, 1, v); break;
    case A2: set_raw<double>(p, 3, v); break;
    case A3: set_raw<std::uint64_t>(p, 11, v); break;
    case A4: set_raw<float>(p, 19, v); break;
    case A5: set_raw<std::uint32_t>(p, 23, v); break;
    case kFieldCount: break;
  }
}

// clang-format on

void make_point(PointRecord& p, int format, const LasScaleOffset* scale_offset, LasAttributePart* part) {
  auto f = static_cast<std::uint8_t>(format);
  ASSERT_TRUE(
      p.init(scale_offset, f, static_cast<std::uint16_t>(lastest::base_record_size(f) + kExtraBytes), part));
  // A5 takes bytes 23 to 26, so with fewer than 27 extra bytes the writes below would run past the
  // end. A failed assertion leaves only this function; the caller goes on.
  ASSERT_EQ(p.num_extra_bytes, kExtraBytes);
  // Fields not listed, such as the flags and return numbers, keep what init() gave them.
  const std::pair<Field, double> values[] = {{X, 200},    {Y, 400},
                                             {Z, 100},    {I, 200},
                                             {UD, 25},    {PS, 3},
                                             {R, 2000},   {G, 5000},
                                             {B, 7000},   {N, 1000},
                                             {CL, 2},     {EC, format >= 6 ? 2 : 0},
                                             {SA, 10},    {ESA, format >= 6 ? 1000 : 0},
                                             {T, 1000.5}, {CH, 1},
                                             {A0, 7},     {A1, 50},
                                             {A2, 2.5},   {A3, 9},
                                             {A4, 1.25},  {A5, 0xAABBCCDDu}};
  for (const auto& [field, value] : values) set(p, field, value);
  p.has_rgb = 0;
}

void check(const Case& c) {
  SCOPED_TRACE(c.line);
  LasScaleOffset scale_offset;
  // Declared outside the loop because the points of both formats are given a pointer to its part.
  Attributes attributes;
  for (int format : {3, 8}) {
    // A case for one family skips the other format, for fields or options that make sense in only
    // one of them.
    if ((c.formats == kLegacy && format != 3) || (c.formats == kExtended && format != 8)) continue;
    SCOPED_TRACE(format);
    testcloud::Args args(c.line);
    PointTransform transform;
    ASSERT_TRUE(transform.parse(args.argc(), args.argv()));
    EXPECT_EQ(args.rest(), "");
    PointRecord point, original;
    make_point(point, format, &scale_offset, &attributes.part);
    make_point(original, format, &scale_offset, &attributes.part);
    // The inputs go into both points, so a field that is set but not expected to change is
    // compared with its input value, not with the base point.
    for (const auto& [field, value] : c.input) {
      set(point, field, value);
      set(original, field, value);
    }
    transform.transform(point);
    for (int f = 0; f < kFieldCount; ++f) {
      double expected = get(original, static_cast<Field>(f));
      for (const auto& [changed, value] : c.expected)
        if (changed == f) expected = value;
      // Compares exactly, without a tolerance, so an expected attribute value must be the stored
      // raw one: 50 for A1, not the scaled 100.5.
      EXPECT_EQ(get(point, static_cast<Field>(f)), expected) << "field " << f;
    }
    std::uint64_t overflows = 0;
    for (std::uint32_t i = 0; i < transform.operation_count(); ++i)
      overflows += transform.operation(i)->overflow_count;
    EXPECT_EQ(overflows, c.overflows);
  }
}

}  // namespace pointtable

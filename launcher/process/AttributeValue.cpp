#include "AttributeValue.h"

#include <cstring>

#include "PointFields.h"
#include "Quantize.h"

using namespace point_fields;

namespace {
// Element type of a data type: the deprecated two- and three-element types 11 to
// 30 read their first element; type 0 (raw bytes) reads as a double.
int element_type(int data_type) {
  return data_type == 0 ? 9 : (data_type - 1) % 10;
}

constexpr int kElementSize[10] = {1, 1, 2, 2, 4, 4, 8, 8, 4, 8};

template <class T>
double read_as(const std::uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return static_cast<double>(value);
}
}  // namespace

int attribute_element_size(int data_type) {
  return kElementSize[element_type(data_type)];
}

namespace {
// The bytes of attribute index of the point when the point holds a whole element
// of its type there (inside the attribute's declared size and the extra bytes);
// otherwise null.
std::uint8_t* element_bytes(const PointRecord& point, std::int32_t index, int type) {
  if (index < 0 || index >= attribute_count(point)) return nullptr;
  std::int32_t start = attribute_start(point, index);
  const std::int32_t* sizes = point.attribute_part->attribute_sizes;
  if (!point.extra_bytes || start < 0 || start > extra_bytes_size(point) - kElementSize[type]) return nullptr;
  if (sizes && sizes[index] < kElementSize[type]) return nullptr;
  return point.extra_bytes + start;
}

template <class T>
void write_as(double v, std::uint8_t* bytes, std::uint64_t& overflow_count) {
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  store_rounded(v, value, overflow_count);
  std::memcpy(bytes, &value, sizeof(T));
}
}  // namespace

double attribute_value(const PointRecord& point, std::int32_t index) {
  if (index < 0 || index >= attribute_count(point)) return kMissingAttribute;
  const LasAttributeDescriptor& descriptor = attribute_descriptor(point, index);
  int type = element_type(descriptor.data_type);
  const std::uint8_t* bytes = element_bytes(point, index, type);
  if (!bytes) return kMissingAttribute;
  double value;
  switch (type) {
    case 0:
      value = read_as<std::uint8_t>(bytes);
      break;
    case 1:
      value = read_as<std::int8_t>(bytes);
      break;
    case 2:
      value = read_as<std::uint16_t>(bytes);
      break;
    case 3:
      value = read_as<std::int16_t>(bytes);
      break;
    case 4:
      value = read_as<std::uint32_t>(bytes);
      break;
    case 5:
      value = read_as<std::int32_t>(bytes);
      break;
    case 6:
      value = read_as<std::uint64_t>(bytes);
      break;
    case 7:
      value = read_as<std::int64_t>(bytes);
      break;
    case 8:
      value = read_as<float>(bytes);
      break;
    default:
      value = read_as<double>(bytes);
      break;
  }
  if (descriptor.options & 0x08) value *= descriptor.scale[0];
  if (descriptor.options & 0x10) value += descriptor.offset[0];
  return value;
}

bool set_attribute_value(PointRecord& point, std::int32_t index, double v, std::uint64_t& overflow_count) {
  if (index < 0 || index >= attribute_count(point)) return false;
  const LasAttributeDescriptor& descriptor = attribute_descriptor(point, index);
  int type = element_type(descriptor.data_type);
  std::uint8_t* bytes = element_bytes(point, index, type);
  if (!bytes) return false;
  if (descriptor.options & 0x10) v -= descriptor.offset[0];
  if (descriptor.options & 0x08) v /= descriptor.scale[0];
  switch (type) {
    case 0:
      write_as<std::uint8_t>(v, bytes, overflow_count);
      break;
    case 1:
      write_as<std::int8_t>(v, bytes, overflow_count);
      break;
    case 2:
      write_as<std::uint16_t>(v, bytes, overflow_count);
      break;
    case 3:
      write_as<std::int16_t>(v, bytes, overflow_count);
      break;
    case 4:
      write_as<std::uint32_t>(v, bytes, overflow_count);
      break;
    case 5:
      write_as<std::int32_t>(v, bytes, overflow_count);
      break;
    case 6:
      write_as<std::uint64_t>(v, bytes, overflow_count);
      break;
    case 7:
      write_as<std::int64_t>(v, bytes, overflow_count);
      break;
    case 8: {
      float f = static_cast<float>(v);
      std::memcpy(bytes, &f, sizeof(f));
      break;
    }
    default:
      std::memcpy(bytes, &v, sizeof(v));
      break;
  }
  return true;
}

#include "AttributeValue.h"

#include <cstring>

#include "PointFields.h"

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

double attribute_value(const PointRecord& point, std::int32_t index) {
  if (index < 0 || index >= attribute_count(point)) return kMissingAttribute;
  const LasAttributeDescriptor& descriptor = attribute_descriptor(point, index);
  int type = element_type(descriptor.data_type);
  std::int32_t start = attribute_start(point, index);
  const std::uint8_t* bytes = extra_bytes(point);
  if (!bytes || start < 0 || start > extra_bytes_size(point) - kElementSize[type]) return kMissingAttribute;
  bytes += start;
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

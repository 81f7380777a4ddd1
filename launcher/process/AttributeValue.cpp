#include "AttributeValue.h"

#include <cstring>
#include <type_traits>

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

// Calls visit with a value of the element type (0 to 9) that selects it.
template <class Visit>
void visit_type(int type, Visit visit) {
  switch (type) {
    case 0:
      return visit(std::uint8_t{});
    case 1:
      return visit(std::int8_t{});
    case 2:
      return visit(std::uint16_t{});
    case 3:
      return visit(std::int16_t{});
    case 4:
      return visit(std::uint32_t{});
    case 5:
      return visit(std::int32_t{});
    case 6:
      return visit(std::uint64_t{});
    case 7:
      return visit(std::int64_t{});
    case 8:
      return visit(float{});
    default:
      return visit(double{});
  }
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
}  // namespace

double attribute_value(const PointRecord& point, std::int32_t index) {
  if (index < 0 || index >= attribute_count(point)) return kMissingAttribute;
  const LasAttributeDescriptor& descriptor = attribute_descriptor(point, index);
  int type = element_type(descriptor.data_type);
  const std::uint8_t* bytes = element_bytes(point, index, type);
  if (!bytes) return kMissingAttribute;
  double value = 0.0;
  visit_type(type, [&](auto element) {
    std::memcpy(&element, bytes, sizeof(element));
    value = static_cast<double>(element);
  });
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
  visit_type(type, [&](auto element) {
    if constexpr (std::is_integral_v<decltype(element)>) {
      std::memcpy(&element, bytes, sizeof(element));  // a value that is not a number keeps it
      store_rounded(v, element, overflow_count);
    } else {
      element = static_cast<decltype(element)>(v);
    }
    std::memcpy(bytes, &element, sizeof(element));
  });
  return true;
}

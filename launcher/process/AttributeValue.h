#pragma once
// Reads the value of an extra-bytes attribute of a point, by the data type, scale
// and offset of its descriptor. Every read is checked against the point's extra
// bytes: an attribute that the point does not hold reads as kMissingAttribute.
#include <cstdint>

class PointRecord;

// The value of an absent attribute; also the bound that a thinning time step must exceed.
constexpr double kMissingAttribute = 0.0;

double attribute_value(const PointRecord& point, std::int32_t index);

// Size in bytes of one element of an extra-bytes data type (0 to 30).
int attribute_element_size(int data_type);

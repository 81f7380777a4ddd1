#pragma once
// Reads and writes the value of an extra-bytes attribute of a point, by the data
// type, scale and offset of its descriptor. Every access is checked against the
// attribute's size and the point's extra bytes: an attribute that the point does
// not hold reads as kMissingAttribute and is not written.
#include <cstdint>

class PointRecord;

// The value of an absent attribute; also the bound that a thinning time step must exceed.
constexpr double kMissingAttribute = 0.0;

double attribute_value(const PointRecord& point, std::int32_t index);

// Writes v (undoing the descriptor's offset and scale) into attribute index of the
// point, rounded to the nearest integer for the integer types and kept within the
// type's range (a value that does not fit counts in overflow_count). False when
// the point does not hold the attribute; then nothing is written.
bool set_attribute_value(PointRecord& point, std::int32_t index, double v, std::uint64_t& overflow_count);

// Size in bytes of one element of an extra-bytes data type (0 to 30).
int attribute_element_size(int data_type);

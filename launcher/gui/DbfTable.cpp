/*
 * Reads the field descriptions from the head of the dBASE table beside a shapefile. open() first
 * drops what an earlier call left, then finds the table's path, checks its header and hands each
 * description to add_field(), which keeps the list and its totals in step. The file stays open
 * until close(), which the next open() and the destructor run.
 */
#include "DbfTable.h"

#include <cstring>

#include "InputFileOpen.h"

bool DbfTable::open(const char* shapefile_name) {
  if (!shapefile_name) return false;
  const size_t n = std::strlen(shapefile_name);
  if (n < 4 || shapefile_name[n - 4] != '.') {
    std::fprintf(stderr, "ERROR: '%s' has no three-letter ending for its attribute file\n", shapefile_name);
    return false;
  }
  close();
  // Keeps the dot: 'roads.shp' has n = 9, so 'roads.' stays and becomes 'roads.dbf'.
  std::string name(shapefile_name, n - 3);
  name += "dbf";
  // Opened as every input is (InputFileOpen.h): a FIFO or device is refused
  // at once, said when it is there.
  std::string error;
  bool absent = false;
  file_ = posixplat::fopen_input_file_if_there(name.c_str(), nullptr, &error, &absent);
  if (!file_) {
    if (!absent) std::fprintf(stderr, "ERROR: %s\n", error.c_str());
    return false;
  }
  unsigned char header[32];
  if (std::fread(header, 1, 32, file_) != 32) return false;
  header_length = uint16_t(header[8] | header[9] << 8);
  // The header and the terminator take 33 bytes; less than that is no table.
  if (header_length < 33) {
    std::fprintf(stderr, "ERROR: attribute file '%s' has a header of %u bytes\n", name.c_str(), header_length);
    return false;
  }
  // Each description takes 32 bytes: a header length of 97 gives (97 - 33) / 32 = 2 fields.
  for (int i = 0, count = (header_length - 33) / 32; i < count; ++i) {
    unsigned char d[32];
    if (std::fread(d, 1, 32, file_) != 32) return false;
    // The twelfth byte stays zero, so an 11-byte name is still terminated.
    char field_name[12] = {};
    std::memcpy(field_name, d, 11);
    if (!add_field(field_name, d[16], d[17])) return false;
  }
  if (std::fgetc(file_) != 0x0D) return false;
  current_record = 0;
  return true;
}

bool DbfTable::add_field(const char* name, uint8_t length, uint8_t decimals) {
  Field f;
  std::strncpy(f.name, name, 11);
  f.length = length;
  f.decimals = decimals;
  f.value.assign(size_t(length) + 1, 0);
  fields.push_back(std::move(f));
  ++field_count;
  record_length += length;
  return true;
}

void DbfTable::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!fields.empty()) {
    fields.clear();
    field_count = 0;
    record_length = 0;
    header_length = 0;
    current_record = -1;
  }
}

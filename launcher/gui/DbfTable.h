// The field descriptions of the dBASE attribute file beside a shapefile.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class DbfTable {
 public:
  DbfTable() = default;
  ~DbfTable() { close(); }
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Opens the .dbf beside the shapefile and reads its field descriptions.
  bool open(const char* shapefile_name);
  bool add_field(const char* name, uint8_t length, uint8_t decimals);
  void close();

  struct Field {
    char name[12] = {};   // 11 characters and a terminator
    uint8_t length = 0;
    uint8_t decimals = 0;
    std::vector<char> value;   // length + 1 bytes
  };
  std::vector<Field> fields;
  uint16_t header_length = 0;
  int32_t current_record = -1;
  int32_t field_count = 0;
  int32_t record_length = 0;

 private:
  std::FILE* file_ = nullptr;
};

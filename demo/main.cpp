// demo_clouds: writes synthetic laser scans as LAS files.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DemoCloud.h"
#include "StandardStreams.h"

namespace {

// Returns the exit status 1, so that main can print the help and fail in one statement.
int usage() {
  std::fprintf(
      stderr,
      "usage: demo_clouds [-points n] [-format 0-10] [-extra_bytes n] [-seed n] [-density d] "
      "output.las|output.laz\n");
  return 1;
}

// The whole text as a number from 0 to max.
bool parse_whole(const char* text, uint64_t max, uint64_t& value) {
  // strtoull skips leading blanks and takes a sign, so "-1" would come back as
  // 18446744073709551615. Asking for a digit first refuses that, and empty text too.
  if (*text < '0' || *text > '9') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(text, &end, 10);
  // errno catches numbers past 64 bits, *end catches a tail as in "10x", and value stays untouched
  // on failure.
  if (errno || *end || v > max) return false;
  value = v;
  return true;
}

bool parse_real(const char* text, double& value) {
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // "nan" and "inf" are numbers to strtod and pass here; demo_cloud_problem judges the range
  // later.
  if (end == text || *end) return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  posixplat::open_standard_descriptors();
  DemoCloudOptions options;
  std::string output;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // Null when the option is the last argument, so each use tests it first.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    uint64_t max = 0, number = 0;
    if (arg == "-points") {
      max = demo_max_points;
    } else if (arg == "-format") {
      max = 10;
    } else if (arg == "-extra_bytes") {
      max = 65535;
    } else if (arg == "-seed") {
      max = UINT32_MAX;
    } else if (arg == "-density") {
      if (!value || !parse_real(value, options.density)) {
        std::fprintf(stderr, "ERROR: '-density' wants a number, not '%s'\n", value ? value : "");
        return usage();
      }
      i++;
      continue;
    } else if (arg[0] != '-' && output.empty()) {
      output = arg;
      continue;
    } else {
      return usage();
    }
    if (!value || !parse_whole(value, max, number)) {
      std::fprintf(stderr, "ERROR: '%s' wants a whole number from 0 to %llu, not '%s'\n", arg.c_str(),
                   static_cast<unsigned long long>(max), value ? value : "");
      return usage();
    }
    i++;
    // The limits chosen above keep these casts from losing bits: 65535 still fits uint16_t.
    if (arg == "-points") options.points = number;
    if (arg == "-format") options.point_format = uint8_t(number);
    if (arg == "-extra_bytes") options.extra_bytes = uint16_t(number);
    if (arg == "-seed") options.seed = uint32_t(number);
  }
  if (output.empty()) return usage();
  std::string problem = demo_cloud_problem(options);
  if (!problem.empty()) {
    std::fprintf(stderr, "ERROR: %s\n", problem.c_str());
    return usage();
  }
  // Letter case is ignored, so "A.LAZ" is compressed too; a name of just ".laz" is not, as it
  // needs a character before the ending.
  options.compressed = output.size() > 4 && strcasecmp(output.c_str() + output.size() - 4, ".laz") == 0;
  return write_demo_cloud(output, options) ? 0 : 1;
}

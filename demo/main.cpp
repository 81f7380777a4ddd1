// demo_clouds: writes synthetic laser scans as LAS files.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "DemoCloud.h"

namespace {

void usage() {
  std::fprintf(
      stderr,
      "usage: demo_clouds [-points n] [-format 0-10] [-extra_bytes n] [-seed n] [-density d] "
      "output.las|output.laz\n");
}

}  // namespace

int main(int argc, char** argv) {
  DemoCloudOptions options;
  std::string output;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "-points" && has_value) {
      options.points = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "-format" && has_value) {
      options.point_format = uint8_t(std::atoi(argv[++i]));
    } else if (arg == "-extra_bytes" && has_value) {
      options.extra_bytes = uint16_t(std::atoi(argv[++i]));
    } else if (arg == "-seed" && has_value) {
      options.seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "-density" && has_value) {
      options.density = std::atof(argv[++i]);
    } else if (arg[0] != '-' && output.empty()) {
      output = arg;
    } else {
      usage();
      return 1;
    }
  }
  if (output.empty() || options.point_format > 10 || options.density <= 0) {
    usage();
    return 1;
  }
  options.compressed = output.size() > 4 && strcasecmp(output.c_str() + output.size() - 4, ".laz") == 0;
  return write_demo_cloud(output, options) ? 0 : 1;
}

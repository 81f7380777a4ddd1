// The transform options: the argument loop of PointTransform::parse and the
// usage text.
#include <cstdio>
#include <cstring>

#include "OptionArguments.h"
#include "PointTransform.h"

bool PointTransform::parse(int argc, char* argv[]) {
  OptionArguments args(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] == '\0') continue;
    if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "-help") == 0) {
      usage();
      return true;
    }
    args.start(i);
    if (std::strcmp(argument, "-transform_selected_only") == 0) {
      filtered_ = true;
      args.consume();
    }
  }
  return true;
}

void PointTransform::usage() {
  std::fprintf(stderr, "Transform options (applied in the order given):\n");
  std::fprintf(stderr, "  %-28s %s\n", "-transform_selected_only", "transforms only the points the filter options select");
}

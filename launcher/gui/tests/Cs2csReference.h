// The cs2cs program (Debian's proj-bin, installed by scripts/install-deps.sh)
// as the reference for the projector's conversions: one run converts a whole
// batch of points, as the program reads them from standard input.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestKit.h"

namespace cs2cs {

using Triple = std::array<double, 3>;

// Converts the points from the first system to the second. The systems are
// cs2cs arguments: "EPSG:<code>" (geographic EPSG systems take latitude
// first) or "+proj=..." definitions (their own words, split on blanks).
// Adds a test failure and returns no points when cs2cs is missing or
// answers anything but one line of three numbers per point.
inline std::vector<Triple> convert(const std::string& from, const std::string& to,
                                   const std::vector<Triple>& points) {
  std::vector<std::string> argv{"cs2cs", "-f", "%.10f"};
  auto add_system = [&argv](const std::string& system) {
    std::istringstream words(system);
    for (std::string word; words >> word;) argv.push_back(word);
  };
  add_system(from);
  if (from.starts_with("+")) argv.push_back("+to");
  add_system(to);

  std::string input;
  char line[128];
  for (const Triple& p : points) {
    std::snprintf(line, sizeof line, "%.12f %.12f %.6f\n", p[0], p[1], p[2]);
    input += line;
  }
  testkit::RunOptions options;
  options.stdinData = input;
  testkit::RunResult run;
  try {
    run = testkit::run(argv, options);
  } catch (const std::runtime_error& e) {
    ADD_FAILURE() << "cs2cs, the reference for the conversions, cannot be run (" << e.what()
                  << "); scripts/install-deps.sh installs it with the package proj-bin";
    return {};
  }
  if (run.exitCode != 0) {
    ADD_FAILURE() << "cs2cs " << from << " " << to << " failed (" << run.exitCode << "): " << run.err;
    return {};
  }
  std::vector<Triple> out;
  std::istringstream lines(run.out);
  for (std::string text; std::getline(lines, text);) {
    Triple t{};
    const char* cursor = text.c_str();
    for (double& value : t) {
      char* end = nullptr;
      value = std::strtod(cursor, &end);
      if (end == cursor) {
        ADD_FAILURE() << "cs2cs " << from << " " << to << " answered '" << text << "'";
        return {};
      }
      cursor = end;
    }
    out.push_back(t);
  }
  if (out.size() != points.size()) {
    ADD_FAILURE() << "cs2cs gave " << out.size() << " points for " << points.size();
    return {};
  }
  return out;
}

}  // namespace cs2cs

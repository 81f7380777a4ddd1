// ostvale: simplifies streams of polylines (removes short segments and
// small bumps) and writes them in the .poly, .sla, .slb, shapefile or KML format.
#pragma once

namespace ostvale {

// Runs the whole program on its command line and returns the exit code:
// 0 after a complete run, 1 for usage errors, unopenable files and fatal
// stream errors.
int run(int argc, char** argv);

}  // namespace ostvale

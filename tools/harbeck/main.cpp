/*
 * Sets up the standard descriptors before the comparison opens any file.
 */
#include "Harbeck.h"
#include "StandardStreams.h"

int main(int argc, char** argv) {
  posixplat::open_standard_descriptors();
  return harbeck::run(argc, argv);
}

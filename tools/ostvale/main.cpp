/*
 * Prepares the standard descriptors first, then run supplies the exit status.
 */
#include "Ostvale.h"
#include "StandardStreams.h"

int main(int argc, char** argv) {
  posixplat::open_standard_descriptors();
  return ostvale::run(argc, argv);
}

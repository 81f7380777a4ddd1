#include "Ostvale.h"

int main(int argc, char** argv) {
  return ostvale::run(argc, argv);
}

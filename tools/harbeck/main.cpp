#include "Harbeck.h"

int main(int argc, char** argv) { return harbeck::run(argc, argv); }

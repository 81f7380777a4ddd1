/*
 * Opens the standard descriptors before the launcher starts and GLUT takes over.
 */
#include <GL/glut.h>

#include "LauncherMain.h"
#include "StandardStreams.h"

int main(int argc, char* argv[]) {
  posixplat::open_standard_descriptors();
  start_launcher(argc, argv);
  glutMainLoop();
  return 0;
}

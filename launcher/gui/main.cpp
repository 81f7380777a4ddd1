#include <GL/glut.h>

#include "LauncherMain.h"

int main(int argc, char* argv[]) {
  start_launcher(argc, argv);
  glutMainLoop();
  return 0;
}

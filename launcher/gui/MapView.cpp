#include "MapView.h"

#include <GL/glut.h>

#include <cstdlib>

#include "GLUI.h"

void display_map() {
  glClearColor(230 / 255.0f, 230 / 255.0f, 230 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glutSwapBuffers();
}

void reshape_map(int, int) { GLUI_Master.auto_set_viewport(); }

void key_pressed(unsigned char key, int, int) {
  if (key == 27 || key == 'q') std::exit(0);
}

void mouse_button(int, int, int, int) {}
void mouse_motion(int, int) {}



// Time to draw a control panel of 300 controls of every kind, as the panel
// window draws itself after a change (run under an X server).
#include "GLUI.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// Builds one large GLUI window and times complete redraws of it. The controls are bound to these
// global arrays by their running number, so the arrays must be as long as the numbering and
// outlive the window. Building, resizing and the first events are finished before the timed loop
// starts, which then only draws and waits for OpenGL.
std::array<int, 300> ints{};
std::array<float, 300> floats{};
std::array<std::string, 300> texts{};
// The identity matrix, shared as the live variable of all the rotation controls.
float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Ten columns of thirty controls: check boxes, fields of all kinds, list
// boxes, buttons, static texts, radio groups, lists and a few 3D controls.
GLUI* build_panel() {
  int argc = 1;
  char arg0[] = "glui_bench";
  char* argv[] = {arg0, nullptr};
  glutInit(&argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  GLUI* glui = GLUI_Master.create_glui("bench", 0, 0, 0);
  // Numbers panels and rows alike: a column uses up 1 + 29 = 30, so the last row of the tenth
  // column has 299, the highest valid index.
  int n = 0;
  for (int col = 0; col < 10; ++col) {
    auto* panel = new GLUI_Panel(glui, ("group " + std::to_string(col)).c_str());
    ++n;
    for (int row = 0; row < 29; ++row, ++n) {
      const std::string name = "item " + std::to_string(n);
      // With 29 rows the first nine kinds appear three times in a column, the 3D control twice.
      switch (row % 10) {
        case 0: new GLUI_Checkbox(panel, name.c_str(), &ints[n]); break;
        case 1: new GLUI_EditText(panel, name.c_str(), &ints[n]); break;
        case 2: new GLUI_EditText(panel, name.c_str(), &floats[n]); break;
        case 3: texts[n] = "some text " + name; new GLUI_EditText(panel, name.c_str(), texts[n]); break;
        case 4: {
          auto* lb = new GLUI_Listbox(panel, name.c_str(), &ints[n]);
          for (int i = 0; i < 5; ++i) lb->add_item(i, ("choice " + std::to_string(i)).c_str());
          break;
        }
        case 5: new GLUI_Button(panel, name.c_str()); break;
        case 6: new GLUI_StaticText(panel, name.c_str()); break;
        case 7: {
          auto* group = new GLUI_RadioGroup(panel, &ints[n]);
          new GLUI_RadioButton(group, "one");
          new GLUI_RadioButton(group, "two");
          break;
        }
        case 8: {
          auto* list = new GLUI_List(panel, true);
          for (int i = 0; i < 12; ++i) list->add_item(i, ("line " + std::to_string(i)).c_str());
          break;
        }
        default:
          if (col % 2)
            new GLUI_Rotation(panel, name.c_str(), matrix);
          else
            new GLUI_Translation(panel, name.c_str(), GLUI_TRANSLATION_XY, &floats[n]);
          break;
      }
    }
    // Separates the columns, so none follows the last.
    if (col < 9) new GLUI_Column(glui, false);
  }
  glutSetWindow(glui->get_glut_window_id());
  glutReshapeWindow(glui->content_w(), glui->content_h());
  // Handles pending events, such as the resize above, without entering the endless GLUT main loop.
  for (int i = 0; i < 20; ++i) glutMainLoopEvent();
  return glui;
}

void BM_Redraw300Controls(benchmark::State& state) {
  // Google Benchmark may call this function several times; the static keeps it to one window.
  static GLUI* glui = build_panel();
  glutSetWindow(glui->get_glut_window_id());
  for (auto _ : state) {
    glui->draw();
    // Waits until the drawing is complete; otherwise only the issuing of commands might be timed.
    glFinish();
  }
  state.counters["window_w"] = glui->window_w();
  state.counters["window_h"] = glui->window_h();
}
BENCHMARK(BM_Redraw300Controls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

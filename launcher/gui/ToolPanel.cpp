// The right panel: the run settings, one rollout per tool with its options
// and its help and run buttons, and the quit button.
#include <cstdlib>
#include <iterator>

#include "GLUI.h"
#include "LauncherCallbacks.h"
#include "LauncherState.h"
#include "LauncherWindow.h"
#include "ToolCommand.h"

using namespace launcher_tables;
namespace L = launcher_tables::labels;

namespace {
// Decides whether a control reports its changes. An id of 0 or above routes them to
// control_changed; a negative id, the default in the helpers below, gives an empty callback, so
// the control does no more than keep its bound variable up to date. Give a control an id only when
// other state depends on it.
GLUI_CB control_cb(int id) { return id >= 0 ? GLUI_CB(control_changed) : GLUI_CB(); }

GLUI_Checkbox* check(GLUI_Node* parent, const char* label, int* live, int id = -1) {
  auto* c = new GLUI_Checkbox(parent, label, live, id, control_cb(id));
  c->set_alignment(GLUI_ALIGN_LEFT);
  c->set_w(5);
  return c;
}

// Shared finishing step for the edit fields built here. A width of 0 means "leave the control's
// own width", which the field of tool 110 relies on.
GLUI_EditText* field(GLUI_EditText* f, int w, int alignment = GLUI_ALIGN_RIGHT) {
  f->set_alignment(alignment);
  if (w) f->set_w(w);
  return f;
}

// Out-of-range entries are clamped, not refused: with the limits 0 and 20 of t98_4, an entry of 25
// becomes 20. The field has no callback, so use it only where no other control reacts to the
// number.
GLUI_EditText* int_field(GLUI_Node* parent, const char* label, int* live, int low, int high, int w = 5) {
  auto* f = field(new GLUI_EditText(parent, label, live), w);
  f->set_int_limits(low, high, GLUI_LIMIT_CLAMP);
  return f;
}

// Same clamping as int_field, for a double. The limits are inclusive, so a value that must stay
// above zero needs a small positive lower limit, as t102_1 has.
GLUI_EditText* float_field(GLUI_Node* parent, const char* label, double* live, double low, double high, int w = 5) {
  auto* f = field(new GLUI_EditText(parent, label, live), w);
  f->set_float_limits(low, high, GLUI_LIMIT_CLAMP);
  return f;
}

// For values without a fixed range, negative ones included; whatever number is typed reaches the
// bound variable unclamped.
GLUI_EditText* plain_float(GLUI_Node* parent, const char* label, double* live, int w = 5) {
  return field(new GLUI_EditText(parent, label, live), w);
}

// The field is bound to the caller's string itself, so that string has to outlive the panel.
// Callers pass the launcher's global texts, not locals.
GLUI_EditText* text_field(GLUI_Node* parent, const char* label, std::string& live, int w, int id = -1) {
  return field(new GLUI_EditText(parent, label, live, id, control_cb(id)), w);
}

// The item ids are the positions in the table, so the bound int is an index into texts, and
// reordering a table changes what a stored value means. A count of 0 offers the whole table; any
// other count offers only the first entries and must not exceed the table's size, as it isn't
// checked.
GLUI_Listbox* table_box(GLUI_Node* parent, const char* label, int* live, Texts texts, int w = 0, int id = -1,
                        size_t count = 0) {
  auto* box = new GLUI_Listbox(parent, label, live, id, control_cb(id));
  const size_t n = count ? count : texts.size();
  for (size_t i = 0; i < n; ++i) box->add_item(static_cast<int>(i), texts[i]);
  box->set_alignment(GLUI_ALIGN_RIGHT);
  if (w) box->set_w(w);
  return box;
}

GLUI_Listbox* output_box(GLUI_Node* parent, int* live, Texts table, size_t count = 0) {
  return table_box(parent, L::output, live, table, 5, -1, count);
}

// GLUI numbers the buttons in the order they are added, so the bound int is the position of the
// chosen name: for t108_1, 0 is step, 1 subcircle and 2 nearest. The order of names is therefore
// part of the meaning of the value.
GLUI_RadioGroup* radios(GLUI_Node* parent, int* live, Texts names, int id = -1) {
  auto* group = new GLUI_RadioGroup(parent, live, id, control_cb(id));
  for (const char* name : names) new GLUI_RadioButton(group, name);
  return group;
}

// Returns the same pointer with its own type, so a control can be created, greyed out and stored
// in one expression. Keep the stored pointer in controls: it is the handle through which the
// control can be enabled later.
template <class C>
C* disabled(C* control) {
  control->disable();
  return control;
}

// The rollout starts closed. It is filed under id - kFirstTool, so the id must not be below
// kFirstTool, and lookups by id don't depend on the order in which the panel shows the tools.
GLUI_Rollout* tool_rollout(GLUI* panel, int id) {
  auto* r = new GLUI_Rollout(panel, tool_name(id), false);
  r->set_alignment(GLUI_ALIGN_RIGHT);
  r->set_w(160);
  controls.tool_rollout[id - kFirstTool] = r;
  return r;
}

GLUI_Rollout* inner_rollout(GLUI_Node* parent, const char* label) {
  auto* r = new GLUI_Rollout(parent, label, false);
  r->set_w(120);
  return r;
}

// Both buttons carry the tool's id, which is how the shared callbacks show_tool_help and run_tool
// know which tool was pressed. The borderless panel with a column break puts them side by side;
// without the break they would be stacked.
void button_row(GLUI_Rollout* r, int id) {
  auto* row = new GLUI_Panel(r, "", GLUI_PANEL_NONE);
  auto* help = new GLUI_Button(row, tool_help_label, id, show_tool_help);
  help->set_w(5);
  new GLUI_Column(row, false);
  auto* run = new GLUI_Button(row, tool_run_label, id, run_tool);
  run->set_w(5);
  controls.tool_help[id - kFirstTool] = help;
  controls.tool_run[id - kFirstTool] = run;
}

// Fills one tool's rollout from top to bottom, so the order of the calls is the order on screen.
// Controls bind to fields of the global tool, which outlives this function. Those that other code
// must reach are also stored in controls. The literal ids have to match the ones control_changed
// handles.
void build_tool(GLUI* p, int id) {
  GLUI_Rollout* r = tool_rollout(p, id);
  ToolValues& t = tool;
  LauncherControls& c = controls;
  switch (id) {
    case 97:
      int_field(r, L::t97_1, &t.t97_1, 100000, 20000000, 150);
      break;
    case 96:
      radios(r, &t.t96_1, L::t96_1);
      for (int i = 0; i < 4; ++i) check(r, L::t96_2_5[i], &t.t96_2_5[i]);
      break;
    case 105:
      // All sixteen boxes share id 111, so the callback's id doesn't tell which one was toggled;
      // the state has to be read from t105_box.
      for (int i = 0; i < 16; ++i) c.t105_box[i] = check(r, parse_box_labels[i], &t.t105_box[i], 111);
      c.t105_17 = text_field(r, L::t105_17, parse_string_text, 134, 112);
      table_box(r, L::t105_18, &t.t105_18, choice_105a);
      check(r, L::t105_19, &t.t105_19, 115);
      c.t105_20 = disabled(table_box(r, "", &t.t105_20, choice_105b));
      c.t105_21 = check(r, L::t105_21, &t.t105_21, 116);
      c.t105_22 = disabled(text_field(r, L::t105_22, tool105_text, 5));
      break;
    case 98: {
      float_field(r, L::t98_1, &t.t98_1, 0, 100000);
      c.t98_2 = table_box(r, L::t98_2, &t.t98_2, choice_98a, 0, 123);
      c.t98_3 = table_box(r, L::t98_3, &t.t98_3, choice_98b);
      int_field(r, L::t98_4, &t.t98_4, 0, 20);
      GLUI_Rollout* inner = inner_rollout(r, L::t98_5);
      radios(inner, &t.t98_6, L::t98_6, 121);
      c.t98_7 = disabled(check(inner, L::t98_7, &t.t98_7, 122));
      // Replaces the left alignment that check has just set.
      c.t98_7->set_alignment(GLUI_ALIGN_RIGHT);
      c.t98_8 = disabled(plain_float(inner, L::t98_8, &t.t98_8));
      c.t98_9 = disabled(plain_float(inner, L::t98_9, &t.t98_9));
      inner = inner_rollout(r, L::t98_10);
      int_field(inner, L::t98_11, &t.t98_11, 500, 2000, 100);
      text_field(inner, L::t98_12, tool98_text, 5);
      // The parent is r again, not inner, so the output choice stays visible while both inner
      // rollouts are closed.
      output_box(r, &t.t98_13, output_table_2);
      break;
    }
    case 99:
      float_field(r, L::t99_1, &t.t99_1, 0, 100000);
      table_box(r, L::t99_2, &t.t99_2, choice_99);
      output_box(r, &t.t99_3, output_table_1);
      break;
    case 100:
      check(r, L::t100_1, &t.t100_1);
      float_field(r, L::t100_2, &t.t100_2, 0, 1000000);
      float_field(r, L::t100_3, &t.t100_3, 0, 1000000);
      text_field(r, L::t100_4, tool100_text, 134);
      check(r, L::t100_5_6[0], &t.t100_5);
      check(r, L::t100_5_6[1], &t.t100_6);
      // Only the first two entries of output_table_1 are offered, so t100_7 can be picked as 0 or
      // 1 here.
      c.t100_7 = output_box(r, &t.t100_7, output_table_1, 2);
      break;
    case 101:
      check(r, L::t101_1_2[0], &t.t101_1, 145);
      check(r, L::t101_1_2[1], &t.t101_2, 145);
      c.t101_3 = float_field(r, L::t101_3, &t.t101_3, 0, 1000000);
      c.t101_4 = int_field(r, L::t101_4, &t.t101_4, 0, 20);
      c.t101_5 = int_field(r, L::t101_5, &t.t101_5, 0, 1000000, 120);
      output_box(r, &t.t101_6, output_table_1);
      break;
    case 102:
      // The lower limit keeps the value above zero: an entry of 0 is clamped to 0.0000001.
      float_field(r, L::t102_1, &t.t102_1, 0.0000001, 1000000);
      check(r, L::t102_2_3[0], &t.t102_2);
      check(r, L::t102_2_3[1], &t.t102_3);
      output_box(r, &t.t102_4, output_table_3);
      break;
    case 103:
      c.t103_1 = check(r, L::t103_1, &t.t103_1, 140);
      // The upper limit still fits a 32-bit int, whose largest value is 2147483647.
      c.t103_2 = disabled(int_field(r, L::t103_2, &t.t103_2, 10000, 2000000000, 150));
      c.t103_3 = disabled(text_field(r, L::t103_3, tool103_text, 134));
      output_box(r, &t.t103_4, output_table_1);
      break;
    case 104:
      new GLUI_StaticText(r, L::t104_1);
      c.t104_2 = table_box(r, "", &t.t104_2, choice_104, 50, 130);
      c.t104_2->set_alignment(GLUI_ALIGN_LEFT);
      c.t104_3 = disabled(plain_float(r, L::t104_3, &t.t104_3));
      c.t104_4 = disabled(new GLUI_Button(r, L::t104_4, 131, control_changed));
      c.t104_4->set_w(120);
      c.t104_5 = new GLUI_List(r, false, 132, control_changed);
      c.t104_5->set_keep_last_word(true);
      c.t104_5->set_alignment(GLUI_ALIGN_LEFT);
      c.t104_5->set_w(132);
      c.t104_5->set_h(90);
      output_box(r, &t.t104_6, output_table_1);
      break;
    case 107: {
      float_field(r, L::t107_1_2[0], &t.t107_1, 0, 100000);
      float_field(r, L::t107_1_2[1], &t.t107_2, 0, 100000);
      table_box(r, L::t107_3, &t.t107_3, choice_107);
      GLUI_Rollout* inner = inner_rollout(r, L::t107_4);
      radios(inner, &t.t107_5, L::t107_5, 180);
      c.t107_6 = disabled(check(inner, L::t107_6, &t.t107_6, 181));
      c.t107_6->set_alignment(GLUI_ALIGN_RIGHT);
      c.t107_7 = disabled(plain_float(inner, L::t107_7_8[0], &t.t107_7));
      c.t107_8 = disabled(plain_float(inner, L::t107_7_8[1], &t.t107_8));
      check(r, L::t107_9, &t.t107_9);
      output_box(r, &t.t107_10, output_table_2);
      break;
    }
    case 108:
      radios(r, &t.t108_1, L::t108_1, 117);
      // Built directly because float_field and plain_float take no id, and this field needs
      // callback 119.
      c.t108_2 = field(new GLUI_EditText(r, L::t108_2, &t.t108_2, 119, control_cb(119)), 5);
      // The accepted range depends on the form chosen in t108_1, so fixed limits won't do. The
      // form is read each time the check runs, not when the panel is built. With nearest (2), 2.7
      // is cut to 2 and passes, while 0.5 is cut to 0 and is refused with a reason.
      c.t108_2->set_check([](double v) { return tool108_value_refusal(tool.t108_1, v); });
      // Here and in the next two pairs, the check box serves as the caption of the unlabelled
      // field below it, which starts disabled. Keep each pair together.
      check(r, L::t108_3, &t.t108_3, 217);
      c.t108_4 = disabled(int_field(r, "", &t.t108_4, 1, 50));
      check(r, L::t108_5, &t.t108_5, 118);
      c.t108_6 = disabled(float_field(r, "", &t.t108_6, 0, 100));
      check(r, L::t108_7, &t.t108_7, 120);
      c.t108_8 = disabled(float_field(r, "", &t.t108_8, 0, 1000));
      check(r, L::t108_9_10[0], &t.t108_9);
      check(r, L::t108_9_10[1], &t.t108_10);
      output_box(r, &t.t108_11, output_table_3);
      break;
    case 110:
      check(r, L::t110_1, &t.t110_1);
      text_field(r, L::t110_2, overlay_file_text, 134, 150);
      check(r, L::t110_3, &t.t110_3, 151);
      c.t110_4 = disabled(int_field(r, "", &t.t110_4, 0, 255, 0));
      output_box(r, &t.t110_5, output_table_1);
      break;
    case 117:
      text_field(r, L::t117_1, tool117_text_a, 134, 170);
      text_field(r, L::t117_2, tool117_text_b, 134, 172);
      check(r, L::t117_3_5[0], &t.t117_3);
      check(r, L::t117_3_5[1], &t.t117_4);
      check(r, L::t117_3_5[2], &t.t117_5);
      radios(r, &t.t117_6, L::t117_6, 171);
      c.t117_7 = disabled(float_field(r, L::t117_7, &t.t117_7, 0.1, 25, 134));
      // Set through the control, not by writing t117_7, so that the field's displayed text and its
      // value agree.
      c.t117_7->set_float_val(kTool117Start);
      text_field(r, L::t117_8, tool117_text_c, 134);
      break;
    case 111:
      check(r, L::t111_1_2[0], &t.t111_1);
      check(r, L::t111_1_2[1], &t.t111_2);
      radios(r, &t.t111_3, L::t111_3);
      radios(r, &t.t111_4, L::t111_4);
      output_box(r, &t.t111_5, output_table_1);
      break;
    case 112:
      int_field(r, L::t112_1, &t.t112_1, 0, 31);
      c.t112_2 = check(r, L::t112_2, &t.t112_2, 160);
      c.t112_3 = check(r, L::t112_3, &t.t112_3, 161);
      c.t112_4 = disabled(text_field(r, L::t112_4_5[0], tool112_text_a, 5));
      c.t112_5 = disabled(text_field(r, L::t112_4_5[1], tool112_text_b, 5));
      c.t112_4->set_number_text(true);
      c.t112_5->set_number_text(true);
      check(r, L::t112_6, &t.t112_6);
      output_box(r, &t.t112_7, output_table_1);
      break;
    case 113:
      check(r, L::t113_1_2[0], &t.t113_1);
      check(r, L::t113_1_2[1], &t.t113_2);
      plain_float(r, L::t113_3_4[0], &t.t113_3);
      plain_float(r, L::t113_3_4[1], &t.t113_4);
      check(r, L::t113_5_7[0], &t.t113_5);
      check(r, L::t113_5_7[1], &t.t113_6);
      check(r, L::t113_5_7[2], &t.t113_7);
      output_box(r, &t.t113_8, output_table_1);
      break;
    case 114:
      radios(r, &t.t114_1, L::t114_1);
      output_box(r, &t.t114_2, output_table_1);
      break;
    case 109:
      float_field(r, L::t109_1, &t.t109_1, 0, 1000000);
      check(r, L::t109_2, &t.t109_2);
      output_box(r, &t.t109_3, output_table_4);
      break;
    case 106:
      radios(r, &t.t106_1, L::t106_1, 300);
      c.t106_2 = int_field(r, L::t106_2, &t.t106_2, 1, 1000000, 110);
      break;
    case 115: {
      GLUI_EditText* f = int_field(r, L::t115_1, &t.t115_1, 5000, 100000, 110);
      f->set_alignment(GLUI_ALIGN_LEFT);
      check(r, L::t115_2_3[0], &t.t115_2);
      check(r, L::t115_2_3[1], &t.t115_3);
      output_box(r, &t.t115_4, output_table_1);
      break;
    }
    // Any id without a case of its own also lands here and still gets a rollout with working help
    // and run buttons.
    default:   // 116: only the buttons
      break;
  }
  // Added after the switch so that the buttons close every rollout, below the tool's options.
  button_row(r, id);
}
}  // namespace

// main_window must already exist, since the panel is created as a subwindow on its right edge.
// Call this once: it overwrites the pointers in controls.
void build_right_panel() {
  GLUI* p = controls.right_panel = GLUI_Master.create_glui_subwindow(main_window, GLUI_SUBWINDOW_RIGHT);
  // Tells GLUI which window to redraw when a control changes.
  p->set_main_gfx_window(main_window);
  new GLUI_StaticText(p, input_label);
  controls.input_mode = radios(p, &input_mode, input_mode_items, 94);
  controls.output_switch = new GLUI_Checkbox(p, output_switch_label, &output_switch, 95, control_changed);
  controls.output_switch->enable();
  controls.output_text = new GLUI_EditText(p, output_text_label, run_text);
  controls.output_text->set_w(150);
  controls.extra_option = new GLUI_Checkbox(p, extra_option_label, &extra_option_flag);
  new GLUI_Separator(p);
  // tool_order alone sets the order of the rollouts on screen; a tool missing from it gets no
  // rollout, and its slots in controls are not filled here.
  for (int id : tool_order) build_tool(p, id);
  new GLUI_Separator(p);
  // std::exit runs the atexit handlers and destroys static objects, but does not unwind the stack,
  // so destructors of local objects still in scope are skipped.
  controls.quit = new GLUI_Button(p, quit_label, 0, [](int) { std::exit(0); });
}

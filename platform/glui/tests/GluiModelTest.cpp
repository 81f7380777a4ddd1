// The control model without a display: values, limits, enabling, callbacks,
// lists, editing and layout, driven through a window's event entry points.
#include "GLUI.h"
#include "Draw.h"

#include <GL/glut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kDown = GLUT_DOWN, kUp = GLUT_UP, kLeft = GLUT_LEFT_BUTTON;

// Each test gets a fresh window and an empty log. The helpers send what a user would do, a press
// with its release or one key event for each character, so hit testing, focus and scrolling take
// part in the tests too.
struct Panel : ::testing::Test {
  GLUI glui;
  std::vector<int> calls;   // ids reported by callbacks
  // The lambda keeps a pointer to the fixture, so the callback must not run once the test is over.
  GLUI_CB record() {
    return GLUI_CB([this](int id) { calls.push_back(id); });
  }
  // dx < 0 counts from the right edge.
  void click(GLUI_Control* c, int dx = 3, int dy = 3) {
    // Positions are valid only after a layout. They are content coordinates, while mouse() expects
    // window coordinates, so the scroll offset is taken off below. A dx of -5 on a control 100
    // wide is 95 pixels from its left edge.
    glui.layout();
    const int x = c->x_abs + (dx >= 0 ? dx : c->w + dx), y = c->y_abs + dy - glui.get_scroll();
    glui.mouse(kLeft, kDown, x, y);
    glui.mouse(kLeft, kUp, x, y);
  }
  void type(const std::string& keys) {
    for (unsigned char k : keys) glui.keyboard(k, 0, 0);
  }
};

// No call tells the controls that a variable has changed. The getters must therefore look at the
// variable each time, and the text field must refer to the caller's string and not to a copy of
// it.
TEST_F(Panel, ControlsShowAndWriteTheirLiveVariables) {
  int check = 0, choice = 0, count = 7;
  float value = 1.5f;
  std::string text = "abc";
  auto* box = new GLUI_Checkbox(&glui, "flag", &check);
  auto* lb = new GLUI_Listbox(&glui, "kind", &choice);
  lb->add_item(0, "none");
  // The ids are not positions: choice = 4 has to find this second item by its id.
  lb->add_item(4, "four");
  auto* ie = new GLUI_EditText(&glui, "n", &count);
  auto* fe = new GLUI_EditText(&glui, "v", &value);
  auto* te = new GLUI_EditText(&glui, "t", text);

  // Code writes the variables: the controls read them.
  check = 1, choice = 4, count = 9, value = 2.25f, text = "xyz";
  EXPECT_EQ(box->get_int_val(), 1);
  EXPECT_STREQ(lb->current_item()->text.c_str(), "four");
  EXPECT_STREQ(ie->get_text(), "9");
  EXPECT_STREQ(fe->get_text(), "2.25");
  EXPECT_STREQ(te->get_text(), "xyz");

  // The controls write through.
  box->set_int_val(0);
  lb->set_int_val(0);
  ie->set_int_val(12);
  // The nearest float to 0.005 is not exactly 0.005, yet the field has to show the short form.
  fe->set_float_val(0.005f);
  te->set_text("new");
  EXPECT_EQ(check, 0);
  EXPECT_EQ(choice, 0);
  EXPECT_EQ(count, 12);
  EXPECT_FLOAT_EQ(value, 0.005f);
  EXPECT_EQ(text, "new");
  EXPECT_STREQ(fe->get_text(), "0.005");
}

// The cases share three fields and run in order. A refused input shows what the last accepted one
// left behind, so moving or removing a case can change what the next ones expect: "1-2" shows
// 250000 only because "250000" was taken just before it.
TEST_F(Panel, FieldLimitsClampTypedAndSetValues) {
  int n = 0;
  float f = 0;
  auto* ie = new GLUI_EditText(&glui, "n", &n, 1, record());
  ie->set_int_limits(100000, 20000000);
  auto* fe = new GLUI_EditText(&glui, "f", &f, 2, record());
  fe->set_float_limits(0.1f, 25.0f);
  EXPECT_EQ(n, 100000) << "setting the limits clamps the current value";

  std::string between;
  auto* te = new GLUI_EditText(&glui, "t", between, 3, record());
  // This makes a string field accept numbers only. Unlike the float field, it also takes an empty
  // input, as the last case shows.
  te->set_number_text(true);
  // Input is taken whole or not at all; a decimal comma is a decimal point.
  constexpr auto taken = GLUI_EditText::INPUT_TAKEN, refused = GLUI_EditText::INPUT_REFUSED,
                 clamped = GLUI_EditText::INPUT_CLAMPED;
  // After Enter, shown is what the field holds, which for a refused input is the old value and for
  // a clamped one the limit.
  struct Case {
    GLUI_EditText* field;
    std::string typed;
    std::string shown;
    GLUI_EditText::InputState state;
  } cases[] = {
      {ie, "5", "100000", clamped},     {ie, "99999999999", "20000000", clamped}, {ie, "250000", "250000", taken},
      {ie, "1-2", "250000", refused},   {ie, "12,5", "250000", refused},          {ie, "300 000", "250000", refused},
      {fe, "30", "25", clamped},        {fe, "-1", "0.1", clamped},               {fe, "2.5", "2.5", taken},
      {fe, "", "2.5", refused},         {fe, "abc", "2.5", refused},              {fe, "12,5", "12.5", taken},
      {fe, "1,234.5", "12.5", refused}, {fe, "12.5.1", "12.5", refused},          {fe, "inf", "12.5", refused},
      {fe, " +1e1 ", "10", taken},      {te, "12,5", "12.5", taken},              {te, "abc", "12.5", refused},
      {te, "", "", taken},
  };
  for (const Case& c : cases) {
    // The click makes the field the active control, without which the window would pass it no
    // keys.
    click(c.field, -5);
    glui.keyboard(1, 0, 0);     // select all
    glui.keyboard(127, 0, 0);   // and delete it
    type(c.typed);
    // Read before Enter is sent: nothing is filtered while typing, and the input is judged as a
    // whole when Enter comes.
    EXPECT_EQ(c.field->edit_buffer(), c.typed) << "every character is typed";
    type("\r");
    EXPECT_STREQ(c.field->get_text(), c.shown.c_str()) << "typed " << c.typed;
    EXPECT_EQ(c.field->input_state(), c.state) << "typed " << c.typed;
  }
  // What remains is the last accepted input of each field: 250000, then +1e1 as 10, then the empty
  // text.
  EXPECT_EQ(n, 250000);
  EXPECT_FLOAT_EQ(f, 10.0f);
  EXPECT_EQ(between, "");
  fe->set_float_val(3);
  EXPECT_EQ(fe->input_state(), taken) << "a value set from code is no refused input";
  // All 19 cases log one id each, the refused and clamped ones included, while the limits and
  // values set from code log none.
  EXPECT_EQ(calls.size(), std::size(cases)) << "Enter reports every time";

  fe->set_float_val(100.0f);
  EXPECT_FLOAT_EQ(f, 25.0f) << "values set from code are clamped too";
}

// Every refusal says why, to the field and to the program's hook, and a
// value the field's check refuses leaves the value as it was; a value past
// the limits is clamped and told to the program's other hook.
TEST_F(Panel, RefusedInputSaysWhy) {
  double size = 10;
  auto* fe = new GLUI_EditText(&glui, "size", &size, 1, record());
  // An empty string from the check accepts the number, and other text is the reason for refusing
  // it. The check comes before the limits: -2 is also below the lower limit 0, yet it is refused
  // and not clamped.
  fe->set_check([](double v) { return v > 0 ? std::string() : "it must be above 0"; });
  fe->set_float_limits(0, 10000000, GLUI_LIMIT_CLAMP);
  std::vector<std::string> told, clamped;
  GLUI_Master.on_input_refused = [&](GLUI_EditText& field, const std::string& why) {
    told.push_back(std::string(field.get_name()) + ": " + why);
  };
  GLUI_Master.on_input_clamped = [&](GLUI_EditText& field, const std::string& typed) {
    // The value is already stored when this hook runs, so get_text() gives the clamped 10000000
    // while typed still holds 1e12.
    clamped.push_back(std::string(field.get_name()) + ": " + typed + " -> " + field.get_text());
  };
  struct Case {
    std::string typed, reason;
    double value;
    GLUI_EditText::InputState state;
  } cases[] = {{"", "it is empty: it needs a number", 10, GLUI_EditText::INPUT_REFUSED},
               {"nan", "'nan' is no number", 10, GLUI_EditText::INPUT_REFUSED},
               {"0", "it must be above 0", 10, GLUI_EditText::INPUT_REFUSED},
               {"-2", "it must be above 0", 10, GLUI_EditText::INPUT_REFUSED},
               {"2,5", "", 2.5, GLUI_EditText::INPUT_TAKEN},
               {"1e12", "", 10000000, GLUI_EditText::INPUT_CLAMPED}};
  // The first four inputs are refused and leave size at its starting 10. Then 2,5 is taken as 2.5,
  // and 1e12 is brought down to the upper limit.
  for (const Case& c : cases) {
    click(fe, -5);
    glui.keyboard(1, 0, 0);
    glui.keyboard(127, 0, 0);
    type(c.typed + "\r");
    EXPECT_EQ(fe->refusal(), c.reason) << "typed '" << c.typed << "'";
    EXPECT_EQ(fe->input_state(), c.state) << "typed '" << c.typed << "'";
    EXPECT_EQ(size, c.value) << "typed '" << c.typed << "'";
  }
  EXPECT_EQ(told, (std::vector<std::string>{"size: it is empty: it needs a number", "size: 'nan' is no number",
                                            "size: it must be above 0", "size: it must be above 0"}));
  EXPECT_EQ(clamped, (std::vector<std::string>{"size: 1e12 -> 10000000"}));
  // The hooks refer to locals of this test, and GLUI_Master outlives it. Left in place, they would
  // let a later test write to objects that are gone.
  GLUI_Master.on_input_refused = nullptr;
  GLUI_Master.on_input_clamped = nullptr;
}

TEST_F(Panel, DoubleFieldKeepsMapCoordinatesToTheCentimetre) {
  double northing = 0;
  // The pointer's type chooses the field's data type, so a double* gives a double field with no
  // further setting.
  auto* de = new GLUI_EditText(&glui, "y", &northing, 3, record());
  EXPECT_EQ(de->get_data_type(), GLUI_EDITTEXT_DOUBLE);
  northing = 5412345.67;
  EXPECT_STREQ(de->get_text(), "5412345.67") << "a float would show 5412345.5";
  click(de, -5);
  glui.keyboard(1, 0, 0);
  // No delete key is needed after select all, because the first character typed replaces the
  // selection.
  type("5412399.01\r");
  EXPECT_DOUBLE_EQ(northing, 5412399.01);
  EXPECT_EQ(calls, std::vector<int>{3});
  de->set_float_limits(0, 10000000);
  de->set_double_val(2e7);
  EXPECT_DOUBLE_EQ(northing, 1e7) << "clamped";
  EXPECT_DOUBLE_EQ(de->get_double_val(), 1e7);
}

// A value keeps every digit typed: the limits of a double field are doubles.
TEST_F(Panel, DoubleFieldLimitsKeepSmallValuesExact) {
  double tolerance = 0;
  auto* de = new GLUI_EditText(&glui, "t", &tolerance);
  de->set_float_limits(0.0000001, 1000000);
  de->set_double_val(0.0000001);
  // Compared exactly on purpose. A lower limit rounded to float would no longer equal the double
  // 0.0000001, and clamping against it could shift the value.
  EXPECT_EQ(tolerance, 0.0000001);
  EXPECT_STREQ(de->get_text(), "0.0000001");
}

// Without a display every character is 7 pixels wide: a field of the least
// width with a one-letter label has room for 6 characters. A number that does
// not fit shows in the exponent form when that is whole, else with fewer
// digits and the mark '~'; never cut into another number, never blank.
TEST_F(Panel, NumbersThatDoNotFitAreShownShortenedWithAMark) {
  double value = 0;
  int count = 0;
  std::string words = "a text longer than its box";
  auto* number = new GLUI_EditText(&glui, "n", &value);
  auto* whole = new GLUI_EditText(&glui, "c", &count);
  auto* wide = new GLUI_EditText(&glui, "n", &value);
  // At 150 pixels this field has room for the longest case, so it shows the same variable in full
  // beside the narrow one.
  wide->set_w(150);
  auto* text = new GLUI_EditText(&glui, "t", words);
  glui.layout();
  // The narrow field holds 6 characters, the mark included. 1000000 has 7 but is exactly 1e6, so
  // it needs no mark, while 1234567 loses digits and becomes 1.2e6~. 34.0399 shows as 34.04~, so
  // digits are rounded and not just cut off.
  struct Case {
    double value;
    const char* shown;
    const char* wide;
  } cases[] = {{123456, "123456", "123456"},         {1000000, "1e6", "1000000"},
               {1234567, "1.2e6~", "1234567"},       {12.5, "12.5", "12.5"},
               {34.0333, "34.03~", "34.0333"},       {34.0399, "34.04~", "34.0399"},
               {-12345, "-12345", "-12345"},
               {0.0000001, "1e-7", "0.0000001"},     {5420885.728428245, "5.4e6~", "5420885.728428245"},
               {-0.000123456, "-1e-4~", "-0.000123456"}};
  for (const Case& c : cases) {
    value = c.value, count = int(c.value);
    EXPECT_EQ(number->displayed_text(), c.shown) << c.value;
    EXPECT_EQ(wide->displayed_text(), c.wide) << c.value;
    // count drops the fraction, so for 12.5 the integer field holds 12 and cannot match. Only
    // whole values are compared.
    if (c.value == std::floor(c.value)) {
      EXPECT_EQ(whole->displayed_text(), c.shown) << c.value;
    }
  }
  EXPECT_EQ(text->displayed_text(), words) << "a text is cut where it is drawn";
}

// Lines of a name and a value keep the value when they are too long.
TEST(ListLines, TheLastWordStaysWhole) {
  // At 7 pixels a character, 175 pixels hold 25: ten of the name, three dots, a space and the 11
  // characters of the value. A line of one word is simply cut, here to 10 characters in 70 pixels.
  // A last word of 21 digits cannot fit there at all, so dots stand in its place rather than part
  // of a number.
  struct Case {
    const char* line;
    int width;
    const char* shown;
  } cases[] = {{"only_point_source 12", 200, "only_point_source 12"},
               {"only_gps_time_at_least 312345678.9", 175, "only_gps_t... 312345678.9"},
               {"only_first_return", 70, "only_first"},
               {"a 312345678901234567890", 70, "a ..."}};
  for (const Case& c : cases) EXPECT_EQ(glui_draw::fitting_last_word(c.line, c.width), c.shown) << c.line;
}

TEST_F(Panel, EachControlHasItsOwnCallbackAndCodeChangesStaySilent) {
  int a = 0, b = 0;
  std::vector<std::string> who;
  // Both boxes have the id 7, so only their separate callbacks can tell them apart. The first
  // callback takes the id and the second the control itself, and GLUI_CB accepts either form.
  auto* first = new GLUI_Checkbox(&glui, "a", &a, 7, GLUI_CB([&](int id) { who.push_back("a" + std::to_string(id)); }));
  auto* second = new GLUI_Checkbox(&glui, "b", &b, 7, GLUI_CB([&](GLUI_Control* c) {
    who.push_back(std::string("b") + c->get_name());
  }));
  click(first);
  click(second);
  EXPECT_EQ(who, (std::vector<std::string>{"a7", "bb"}));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);

  first->set_int_val(0);
  EXPECT_EQ(who.size(), 2u) << "no callback for values set from code";

  // The run-time library's exit routine serves as a callback (the quit button).
  EXPECT_TRUE(static_cast<bool>(GLUI_CB(std::exit)));
  // A null function makes an empty callback, which tests false.
  EXPECT_FALSE(static_cast<bool>(GLUI_CB(nullptr)));

  second->disable();
  click(second);
  EXPECT_EQ(b, 1) << "a disabled control takes no clicks";
  second->enable();
  click(second);
  // The first click left b at 1, so 0 shows that the box takes clicks again.
  EXPECT_EQ(b, 0);
}

TEST_F(Panel, DisabledContainerDisablesItsControls) {
  auto* panel = new GLUI_Panel(&glui, "group");
  auto* button = new GLUI_Button(panel, "go", 3, record());
  // Only the panel is disabled and the button's own state is not touched. The search for the
  // clicked control stops at the panel, and is_live() has to take the parents into account.
  // Enabling the panel is then enough to bring the button back.
  panel->disable();
  click(button);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(button->is_live());
  panel->enable();
  click(button);
  EXPECT_EQ(calls, std::vector<int>{3});
}

TEST_F(Panel, ButtonFiresOnlyWhenReleasedOnIt) {
  auto* button = new GLUI_Button(&glui, "Run", 5, record());
  button->set_w(120);
  glui.layout();
  EXPECT_EQ(button->w, 120);
  // The pressed button gets all three events, although the pointer ends 300 pixels to the right
  // and the button is only 120 wide. The release then comes with inside as false, which must
  // cancel the press.
  glui.mouse(kLeft, kDown, button->x_abs + 2, button->y_abs + 2);
  glui.motion(button->x_abs + 300, button->y_abs + 2);
  glui.mouse(kLeft, kUp, button->x_abs + 300, button->y_abs + 2);
  EXPECT_TRUE(calls.empty());
  click(button);
  EXPECT_EQ(calls, std::vector<int>{5});
  button->set_name("Stop");
  EXPECT_STREQ(button->get_name(), "Stop");
}

TEST_F(Panel, RadioGroupHoldsTheIndexOfTheChosenButton) {
  int mode = 0;
  // The group holds the variable, the id and the callback. The buttons only join it, and the order
  // in which they are made gives their values: "picked" is 0 and "all" is 1.
  auto* group = new GLUI_RadioGroup(&glui, &mode, 94, record());
  new GLUI_RadioButton(group, "picked");
  auto* all = new GLUI_RadioButton(group, "all");
  click(all);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(calls, std::vector<int>{94});
  group->set_int_val(0);
  EXPECT_EQ(mode, 0);
}

TEST_F(Panel, TextFieldEditing) {
  std::string s = "hello";
  auto* te = new GLUI_EditText(&glui, "", s, 4, record());
  te->set_w(120);
  click(te, -3);   // caret at the end
  ASSERT_TRUE(te->is_editing());
  EXPECT_EQ(te->caret(), 5);
  type(" world");
  glui.special(GLUT_KEY_HOME, 0, 0);
  // Home put the caret at 0, so two steps with Shift held stretch the selection over "he".
  glui.special(GLUT_KEY_RIGHT, 0, 0, GLUT_ACTIVE_SHIFT);
  glui.special(GLUT_KEY_RIGHT, 0, 0, GLUT_ACTIVE_SHIFT);
  EXPECT_EQ(te->selection_start(), 0);
  EXPECT_EQ(te->selection_end(), 2);
  glui.keyboard(24, 0, 0);   // cut "he"
  glui.special(GLUT_KEY_END, 0, 0);
  glui.keyboard(22, 0, 0);   // paste at the end
  // Cutting left "llo world" and pasting made "llo worldhe". The backspace removes the final "e"
  // before the "!" goes in.
  type("\b!");
  EXPECT_EQ(te->edit_buffer(), "llo worldh!");
  EXPECT_EQ(s, "hello") << "the variable changes when the edit is taken";
  glui.keyboard(27, 0, 0);   // Esc drops it
  EXPECT_EQ(s, "hello");
  EXPECT_FALSE(te->is_editing());

  // Clicking elsewhere takes the edit and reports the change once.
  click(te, -3);
  type("!");
  // No control lies at this point, so the window deactivates the field, and that takes the edit.
  // The edit dropped with Esc reported nothing, which leaves a single id in the log.
  glui.mouse(kLeft, kDown, 1000, 1000);
  EXPECT_EQ(s, "hello!");
  EXPECT_EQ(calls, std::vector<int>{4});
}

TEST_F(Panel, MouseDragSelectsAndLongTextScrolls) {
  // The 60 characters need 420 pixels at 7 each, and a field of 80 shows 11 at most. With the end
  // in view, the first character shown must therefore be well past 40.
  std::string s(60, 'x');
  auto* te = new GLUI_EditText(&glui, "", s);
  te->set_w(80);
  glui.layout();
  const int y = te->y_abs + 5;
  glui.mouse(kLeft, kDown, te->x_abs + 4, y);
  // Motion without a release in between is a drag. It spans 36 pixels, about five characters, so
  // the selection has to end past 2.
  glui.motion(te->x_abs + 40, y);
  EXPECT_EQ(te->selection_start(), 0);
  EXPECT_GT(te->selection_end(), 2);
  glui.mouse(kLeft, kUp, te->x_abs + 40, y);
  glui.special(GLUT_KEY_END, 0, 0);
  EXPECT_GT(te->first_shown(), 40) << "the end of a long text comes into view";
  glui.special(GLUT_KEY_HOME, 0, 0);
  EXPECT_EQ(te->first_shown(), 0);
}

// A letter among digits is typed and shown, and the input is refused whole:
// it never becomes the number of its digits.
TEST_F(Panel, NumberFieldsRefuseDigitsMixedWithLetters) {
  int n = 3;
  auto* ie = new GLUI_EditText(&glui, "", &n);
  click(ie, -3);
  // The caret stands after the 3 already in the field, so the buffer becomes "3x4 ". Keeping just
  // the digits would give 34, but n must stay 3.
  type("x4 ");
  EXPECT_EQ(ie->edit_buffer(), "3x4 ");
  glui.keyboard(13, 0, 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(ie->input_state(), GLUI_EditText::INPUT_REFUSED);
}

TEST_F(Panel, ListReportsEveryClickAlsoOnTheCurrentLine) {
  auto* list = new GLUI_List(&glui, true, 1, record());
  // Four lines of 15 pixels and an edge of 2 above and below make 64. In the same way, 2 + 15 + 3
  // in the clicks is 3 pixels into the second line.
  list->set_h(64);   // four lines
  list->set_w(150);
  for (int i = 0; i < 10; ++i) list->add_item(i, ("file " + std::to_string(i)).c_str());
  glui.layout();
  ASSERT_EQ(list->visible_lines(), 4);
  click(list, 10, 2 + 15 + 3);   // second line
  click(list, 10, 2 + 15 + 3);
  EXPECT_EQ(list->get_current_item(), 1);
  EXPECT_EQ(calls, (std::vector<int>{1, 1}));

  // The scroll bar: the down arrow moves one line, the wheel three.
  click(list, -5, list->h - 5);
  EXPECT_EQ(list->get_start_line(), 1);
  glui.mouse(4, kDown, list->x_abs + 5, list->y_abs + 5);
  EXPECT_EQ(list->get_start_line(), 4);
  // Three more lines would lead to 7, but with 10 items and 4 visible the last page starts at 6.
  glui.mouse(4, kDown, list->x_abs + 5, list->y_abs + 5);
  EXPECT_EQ(list->get_start_line(), 6) << "stops at the last page";
  // This is the first visible line, which after scrolling is item 6, so a click has to add the
  // start line to the row it hits.
  click(list, 10, 3);
  EXPECT_EQ(list->get_current_item(), 6);

  // Deleting the current item leaves none current, given as -1, and no neighbour takes its place.
  list->delete_item(6);
  EXPECT_EQ(list->get_current_item(), -1);
  list->set_current_item(0);
  EXPECT_EQ(list->get_start_line(), 0) << "the current line comes into view";
  list->delete_all();
  EXPECT_TRUE(list->items().empty());
  click(list, 10, 3);
  // The three reports are the two clicks on the second line and the one on item 6. The scroll
  // arrow and the wheel added none.
  EXPECT_EQ(calls.size(), 3u) << "a click below the lines reports nothing";
}

TEST_F(Panel, ListCallbackWithAnAssociatedObject) {
  auto* owner = new GLUI_Panel(&glui, "", GLUI_PANEL_NONE);
  auto* list = new GLUI_List(owner, false, 9);
  GLUI_Control* seen = nullptr;
  // The callback receives the object named here in place of the list that was clicked.
  list->set_object_callback(GLUI_CB([&](GLUI_Control* c) { seen = c; }), owner);
  list->add_item(0, "a");
  click(list, 10, 4);
  EXPECT_EQ(seen, owner);
}

TEST_F(Panel, ListboxChoosesFromItsDropDown) {
  int choice = 0;
  auto* lb = new GLUI_Listbox(&glui, "zone", &choice, 40, record());
  for (int i = 0; i < 5; ++i) lb->add_item(i * 10, ("zone " + std::to_string(i)).c_str());
  glui.set_window_size(300, 400);
  click(lb, -5);
  ASSERT_TRUE(lb->is_open());
  const int top = lb->popup_top();
  // An open drop-down gets the mouse before the controls do. Past an edge of 1 pixel, 3 * 15 skips
  // three rows and 5 lands inside the fourth, whose id is 30 and not 3.
  glui.mouse(kLeft, kDown, lb->x_abs + lb->w - 20, top + 1 + 3 * 15 + 5);   // the fourth item
  glui.mouse(kLeft, kUp, lb->x_abs + lb->w - 20, top + 1 + 3 * 15 + 5);
  EXPECT_FALSE(lb->is_open());
  EXPECT_EQ(choice, 30);
  EXPECT_EQ(calls, std::vector<int>{40});

  // Clear and fill again; a value set from code picks the item.
  lb->delete_all();
  for (int i = 1; i <= 60; ++i) lb->add_item(i, std::to_string(i).c_str());
  lb->set_int_val(1);
  EXPECT_EQ(lb->current_item()->text, "1");
  EXPECT_EQ(lb->items().size(), 60u);
  // Items can be deleted by text or by id. Once "60" has gone by its text, looking for the id 60
  // finds nothing.
  EXPECT_TRUE(lb->delete_item("60"));
  EXPECT_FALSE(lb->delete_item(60));

  // Disabled while open: the drop-down closes and chooses nothing.
  click(lb, -5);
  ASSERT_TRUE(lb->is_open());
  lb->disable();
  glui.mouse(kLeft, kDown, lb->x_abs + lb->w - 20, lb->popup_top() + 20);
  EXPECT_FALSE(lb->is_open());
  // The 1 comes from set_int_val() above. Neither that call nor the press on the disabled control
  // adds to the one id logged by the first choice.
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Panel, LongDropDownScrollsWithinTheWindow) {
  int choice = 0;
  auto* lb = new GLUI_Listbox(&glui, "", &choice);
  for (int i = 0; i < 130; ++i) lb->add_item(i, ("item " + std::to_string(i)).c_str());
  // 20 rows of 15 pixels and an edge of 1 above and below make 302.
  glui.set_window_size(200, 302);   // room for 20 rows
  click(lb, -5);
  const int top = lb->popup_top();
  EXPECT_GE(top, 0);
  const int x = lb->x_abs + lb->w - 20;
  glui.mouse(kLeft, kDown, x, top + 1 + 19 * 15 + 5);   // the "more" row at the bottom
  glui.mouse(kLeft, kUp, x, top + 1 + 19 * 15 + 5);
  ASSERT_TRUE(lb->is_open());
  // The press alone chooses here, so no release is sent. A page is the 20 rows less 2 arrow rows,
  // so row 5 now stands for item 18 + 5 = 23.
  glui.mouse(kLeft, kDown, x, top + 1 + 5 * 15 + 5);
  EXPECT_EQ(choice, 18 + 5) << "the page moved by all rows but the arrow rows";
}

TEST_F(Panel, ClosedRolloutHidesItsControlsUntilOpened) {
  auto* roll = new GLUI_Rollout(&glui, "browser", false);
  roll->set_w(195);
  auto* button = new GLUI_Button(roll, "inside", 1, record());
  auto* below = new GLUI_Button(&glui, "below", 2, record());
  glui.layout();
  EXPECT_EQ(roll->w, 195);
  EXPECT_EQ(roll->h, 20);
  // Kept now, because the layout after opening moves the lower button.
  const int closed_below = below->y_abs;
  // The search for a control does not enter a container whose children are hidden, so this click
  // cannot reach the button.
  click(button);
  EXPECT_TRUE(calls.empty());
  click(roll, 10, 5);
  EXPECT_TRUE(roll->is_open());
  // Positions are plain fields that change in layout(), so it has to run before they are compared.
  glui.layout();
  EXPECT_GT(below->y_abs, closed_below);
  click(button);
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(Panel, ColumnsAndAlignment) {
  auto* panel = new GLUI_Panel(&glui, "rect");
  auto* left = new GLUI_Button(panel, "a");
  left->set_w(60);
  // A column is added like a control, and whatever is added to the panel after it goes into the
  // new column.
  new GLUI_Column(panel, false);
  auto* right_top = new GLUI_Button(panel, "b");
  right_top->set_w(100);
  auto* right_small = new GLUI_Button(panel, "c");
  right_small->set_w(40);
  right_small->set_alignment(GLUI_ALIGN_RIGHT);
  glui.layout();
  EXPECT_GT(right_top->x_abs, left->x_abs + left->w) << "a column starts to the right";
  EXPECT_EQ(right_top->y_abs, left->y_abs);
  // The small button is 40 wide in a column set by the 100 of the one above, so it must start 60
  // pixels further in for the right edges to meet.
  EXPECT_EQ(right_small->x_abs + right_small->w, right_top->x_abs + right_top->w);
  EXPECT_GT(right_small->y_abs, right_top->y_abs);
  EXPECT_GE(panel->x_abs + panel->w, right_top->x_abs + right_top->w);
}

TEST_F(Panel, TallPanelScrollsSoEveryControlStaysReachable) {
  std::vector<GLUI_Button*> buttons;
  for (int i = 0; i < 40; ++i) buttons.push_back(new GLUI_Button(&glui, "b", i, record()));
  glui.set_window_size(150, 200);
  ASSERT_GT(glui.content_h(), 200);
  GLUI_Button* last = buttons.back();
  // A wheel step that no control takes scrolls the window by 30. The limit of 100 steps makes the
  // test fail instead of running for ever if scrolling stops working.
  for (int i = 0; i < 100 && last->y_abs - glui.get_scroll() > 170; ++i) glui.mouse(4, kDown, 20, 100);
  EXPECT_EQ(glui.get_scroll(), glui.content_h() - 200);
  click(last);
  EXPECT_EQ(calls, std::vector<int>{39});
  // Dragging the window's scroll bar to the top.
  glui.mouse(kLeft, kDown, 145, 0);
  // A pointer at y = 0 asks for an offset of 0 less half the window, -100, which is clamped to 0.
  glui.motion(145, 0);
  glui.mouse(kLeft, kUp, 145, 0);
  EXPECT_EQ(glui.get_scroll(), 0);
}

TEST_F(Panel, RotationTurnsItsMatrixAndStaysARotation) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  auto* rot = new GLUI_Rotation(&glui, "turn", m, -1, record());
  glui.layout();
  const int cx = rot->x_abs + rot->w / 2, cy = rot->y_abs + 30;
  glui.mouse(kLeft, kDown, cx, cy);
  glui.motion(cx + 15, cy);
  glui.mouse(kLeft, kUp, cx + 15, cy);
  EXPECT_LT(m[0], 0.99f) << "a drag to the right turns about the y axis";
  // Turning about the y axis leaves that axis where it was, so its diagonal entry stays 1.
  EXPECT_NEAR(m[5], 1.0f, 1e-5);
  for (int c = 0; c < 3; ++c) {
    // The matrix is stored by columns, so c = 1 reads m[4] to m[6]. In a rotation each column has
    // length 1, and repeated turning must not stretch it.
    const float len = std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    EXPECT_NEAR(len, 1.0f, 1e-5);
  }
  EXPECT_FALSE(calls.empty());
  rot->reset();
  EXPECT_EQ(m[0], 1.0f);
}

TEST_F(Panel, TranslationsDragTheirVariablesAndCanBeRepointed) {
  float pan[2] = {0, 0}, zoom = 0, other[2] = {5, 5};
  auto* xy = new GLUI_Translation(&glui, "pan", GLUI_TRANSLATION_XY, pan);
  xy->set_speed(0.005f);
  auto* z = new GLUI_Translation(&glui, "zoom", GLUI_TRANSLATION_Z, &zoom);
  z->set_speed(0.5f);
  auto* reset = new GLUI_Translation(&glui, "reset", GLUI_TRANSLATION_NONE, nullptr, 2, record());
  glui.layout();
  auto drag = [&](GLUI_Control* c, int dx, int dy) {
    const int x = c->x_abs + c->w / 2, y = c->y_abs + 10;
    glui.mouse(kLeft, kDown, x, y);
    glui.motion(x + dx, y + dy);
    glui.mouse(kLeft, kUp, x + dx, y + dy);
  };
  // At a speed of 0.005, 100 pixels to the right add 0.5, and 200 upward, a negative dy, add 1.
  drag(xy, 100, -200);
  EXPECT_FLOAT_EQ(pan[0], 0.5f);
  EXPECT_FLOAT_EQ(pan[1], 1.0f);
  drag(z, 0, -10);
  EXPECT_FLOAT_EQ(zoom, 5.0f);
  // From here on drags go to the new array: 200 * 0.005 adds 1 to the 5 it holds, and pan keeps
  // its 0.5.
  xy->set_ptr_val(other);
  EXPECT_FLOAT_EQ(xy->get_x(), 5.0f);
  drag(xy, 200, 0);
  EXPECT_FLOAT_EQ(other[0], 6.0f);
  EXPECT_FLOAT_EQ(pan[0], 0.5f);
  click(reset, reset->w / 2, 10);
  EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(Panel, CloseIsDeferredUntilTheCallbackReturns) {
  auto* win = new GLUI;
  int presses = 0;
  bool alive_after_close = false;
  auto* button = new GLUI_Button(win, "Close", 2, GLUI_CB([&](int) {
    ++presses;
    win->close();
    // The window is used after close() on purpose. The button's own code is still running inside
    // it, so close() may only mark the window and must not delete it.
    alive_after_close = win->get_main_panel() != nullptr && win->is_closing();
  }));
  win->layout();
  for (int i = 0; i < 2; ++i) {   // a second click before the window is gone
    win->mouse(kLeft, kDown, button->x_abs + 2, button->y_abs + 2);
    win->mouse(kLeft, kUp, button->x_abs + 2, button->y_abs + 2);
  }
  EXPECT_TRUE(alive_after_close);
  EXPECT_EQ(presses, 1) << "a closed window takes no more input";
  delete win;   // a window made directly is not the master's to destroy
}

}  // namespace

// A list line too long for its box ends after its last whole word, so that a
// value is shown whole or not at all.
TEST(DrawText, LinesTooLongEndAfterAWholeWord) {
  using glui_draw::fitting_words;
  using glui_draw::text_width;
  const std::string line = "only_gps_time_at_least 312345678.9";
  EXPECT_EQ(fitting_words(line, text_width(line)), line);
  // The width would hold part of the number, but half a value reads as another value, so dots
  // replace it whole.
  EXPECT_EQ(fitting_words(line, text_width("only_gps_time_at_least 31234")), "only_gps_time_at_least ...");
  // A single word has no earlier word to end after, so it is cut by characters and gets no dots.
  EXPECT_EQ(fitting_words("a_single_long_word", text_width("a_single")), "a_single");
}

/*
 * A one-line input box whose value is a string, int, float or double, as data_type_ says, kept in
 * a bound variable if there is one. A click or key copies the value's text into buffer_, and
 * typing, selecting and scrolling work on that copy until commit() takes, clamps or refuses it and
 * notes the outcome in input_state_. Enter commits and then runs the callback; deactivate()
 * commits too, but runs it only when the shown text has changed. The setters end an open edit.
 * caret_, sel_anchor_ and first_shown_ are byte positions in buffer_ and must stay within it.
 */
#include "Draw.h"
#include "GLUI.h"

#include <GL/freeglut.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "NumberText.h"

using namespace glui_draw;

namespace {
constexpr int kFieldH = 20;
constexpr int kMinBox = 50;
constexpr int kInset = 3;   // text inside the box

// Cut, copy and paste work within the program.
std::string& clipboard() {
  static std::string text;
  return text;
}

using numtext::whole_number_text;

// The mark after a number shown with fewer digits than it has.
constexpr char kShortened = '~';

// The exponent form without '+' and leading zeros of the exponent (1e6,
// 2.5e-7): with `digits` < 0 the shortest that reads back as the value.
template <class T>
std::string exponent_text(T v, int digits) {
  char buf[64];
  auto r = digits < 0 ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific)
                      : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits);
  std::string t(buf, r.ptr);
  const size_t e = t.find('e');
  // Infinity and NaN come out without an exponent and are returned as they are.
  if (e == std::string::npos) return t;
  size_t d = e + 1;
  // "1e+06" loses the sign and the zero and becomes "1e6"; "2.5e-07" keeps its minus and becomes
  // "2.5e-7". The loop below leaves the last digit, so "5e+00" ends as "5e0".
  if (t[d] == '+') t.erase(d, 1);
  else if (t[d] == '-') ++d;
  while (d + 1 < t.size() && t[d] == '0') t.erase(d, 1);
  return t;
}

// Counts from the first non-zero digit up to the exponent: "0.0012" has 2, "1200" has 4 and
// "2.5e-7" has 2. fitted_number uses it to choose the form that tells more.
int significant_digits(std::string_view t) {
  int n = 0;
  bool leading = true;
  for (char c : t) {
    if (c == 'e') break;
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++n;
  }
  return n;
}

// A number as it fits into `room` pixels: whole; else in the exponent form
// when that is whole; else with as many digits as fit, marked.
template <class T>
std::string fitted_number(const std::string& whole, T v, int room) {
  if (text_width(whole) <= room) return whole;
  if (const std::string e = exponent_text(v, -1); text_width(e) <= room) return e;
  const std::string mark(1, kShortened);
  // Fewer decimals, the whole part kept: the value rounded to them (cut
  // digits would show another number).
  std::string cut;
  const size_t point = whole.find('.');
  if (point != std::string::npos)
    for (int decimals = int(whole.size() - point) - 2; decimals >= 1 && cut.empty(); --decimals) {
      // The first try has one decimal fewer than the whole text: 3.14159 starts with 4 and gives
      // "3.1416~" if that fits.
      char buf[400];
      const auto end = std::to_chars(buf, buf + sizeof buf, double(v), std::chars_format::fixed, decimals).ptr;
      std::string text(buf, end);
      while (text.back() == '0') text.pop_back();
      // At least one decimal was printed, so the point has stopped the loop above before it could
      // reach zeros of the whole part: 100.04 with one decimal is "100.0" and ends as "100", not
      // "1".
      if (text.back() == '.') text.pop_back();
      if (text_width(text) + text_width(mark) <= room) cut = text + mark;
    }
  // Fewer digits in the exponent form.
  std::string rounded;
  for (int digits = 15; digits >= 0 && rounded.empty(); --digits)
    if (const std::string e = exponent_text(v, digits) + mark; text_width(e) <= room) rounded = e;
  // Not even one digit fits, so the mark stands alone.
  if (cut.empty() && rounded.empty()) return mark;
  // The decimal form wins a tie. For 0.000012345 in a narrow box, "0.00001~" shows one significant
  // digit and "1.23e-5~" three, so the exponent form is taken.
  if (rounded.empty() || (!cut.empty() && significant_digits(cut) >= significant_digits(rounded))) return cut;
  return rounded;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  // For a text of blanks alone substr would be given npos as its start and throw.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// Every printable character is typed, also into number fields: what is no
// number is refused when the input is taken, where the user sees it.
bool accepts(unsigned char c) { return c >= 32 && c != 127; }
}  // namespace

GLUI_EditText::GLUI_EditText(GLUI_Node* parent, const char* name, std::string& live_var, int id, GLUI_CB cb)
    : GLUI_EditText(parent, name, GLUI_EDITTEXT_TEXT, &live_var, id, std::move(cb)) {}

GLUI_EditText::GLUI_EditText(GLUI_Node* parent, const char* name, int* live_var, int id, GLUI_CB cb)
    : GLUI_EditText(parent, name, GLUI_EDITTEXT_INT, live_var, id, std::move(cb)) {}

GLUI_EditText::GLUI_EditText(GLUI_Node* parent, const char* name, float* live_var, int id, GLUI_CB cb)
    : GLUI_EditText(parent, name, GLUI_EDITTEXT_FLOAT, live_var, id, std::move(cb)) {}

GLUI_EditText::GLUI_EditText(GLUI_Node* parent, const char* name, double* live_var, int id, GLUI_CB cb)
    : GLUI_EditText(parent, name, GLUI_EDITTEXT_DOUBLE, live_var, id, std::move(cb)) {}

// The other constructors end here. live_var loses its type, and data_type_ alone decides how
// ptr_val_ is cast later, so the two must agree.
GLUI_EditText::GLUI_EditText(GLUI_Node* parent, const char* name, int data_type, void* live_var, int id,
                             GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)), data_type_(data_type) {
  ptr_val_ = live_var;
}

void GLUI_EditText::set_int_limits(int low, int high, int limit_type) {
  // low must not be above high, since std::clamp requires that order.
  low_ = low;
  high_ = high;
  limit_type_ = limit_type;
  // Writing the bound value back through the setter applies the new limits at once. An unbound
  // value is left alone until it is next set.
  if (ptr_val_) set_int_val(get_int_val());
}

void GLUI_EditText::set_float_limits(double low, double high, int limit_type) {
  low_ = low;
  high_ = high;
  limit_type_ = limit_type;
  if (ptr_val_) set_double_val(get_double_val());
}

// A float or double field converts through get_double_val, which in turn calls get_int_val only
// for an int field; that one reads the base class's value, so the calls between the getters end.
int GLUI_EditText::get_int_val() const {
  if (data_type_ == GLUI_EDITTEXT_FLOAT || data_type_ == GLUI_EDITTEXT_DOUBLE)
    return static_cast<int>(get_double_val());
  if (data_type_ == GLUI_EDITTEXT_TEXT) return std::atoi(get_text());
  return GLUI_Control::get_int_val();
}

void GLUI_EditText::set_int_val(int value) {
  if (data_type_ == GLUI_EDITTEXT_FLOAT || data_type_ == GLUI_EDITTEXT_DOUBLE) return set_double_val(value);
  if (data_type_ == GLUI_EDITTEXT_TEXT) return set_text(std::to_string(value));
  if (limit_type_ == GLUI_LIMIT_CLAMP) {
    value = static_cast<int>(std::clamp<double>(value, low_, high_));
  } else if (limit_type_ == GLUI_LIMIT_WRAP && high_ > low_) {
    // Both limits belong to the range, hence the + 1: with 0 to 359 the span is 360, so 360
    // becomes 0 and -1 becomes 359. Adding the span once more turns the negative remainder of C++
    // positive, and long long holds the span even of the full int range.
    const long long lo = static_cast<long long>(low_), span = static_cast<long long>(high_) - lo + 1;
    value = static_cast<int>(lo + (((value - lo) % span) + span) % span);
  }
  GLUI_Control::set_int_val(value);
  // A value set from outside ends the edit; otherwise the old typed text would hide it and a later
  // commit would overwrite it.
  editing_ = false;
  input_state_ = INPUT_TAKEN;
  refusal_.clear();
}

float GLUI_EditText::get_float_val() const {
  if (data_type_ == GLUI_EDITTEXT_INT || data_type_ == GLUI_EDITTEXT_DOUBLE)
    return static_cast<float>(get_double_val());
  if (data_type_ == GLUI_EDITTEXT_TEXT) return std::strtof(get_text(), nullptr);
  return GLUI_Control::get_float_val();
}

void GLUI_EditText::set_float_val(float value) {
  if (data_type_ == GLUI_EDITTEXT_INT || data_type_ == GLUI_EDITTEXT_DOUBLE) return set_double_val(value);
  if (data_type_ == GLUI_EDITTEXT_TEXT) return set_text(whole_number_text(value));
  if (limit_type_ == GLUI_LIMIT_CLAMP) {
    value = static_cast<float>(std::clamp<double>(value, low_, high_));
  } else if (limit_type_ == GLUI_LIMIT_WRAP && high_ > low_) {
    // Unlike the int case the span has no + 1, so the upper limit falls onto the lower: with 0 to
    // 360, 360 becomes 0 and -90 becomes 270.
    const double span = high_ - low_;
    value = static_cast<float>(low_ + std::fmod(std::fmod(value - low_, span) + span, span));
  }
  GLUI_Control::set_float_val(value);
  editing_ = false;
  input_state_ = INPUT_TAKEN;
  refusal_.clear();
}

double GLUI_EditText::get_double_val() const {
  switch (data_type_) {
    case GLUI_EDITTEXT_INT:
      return get_int_val();
    case GLUI_EDITTEXT_FLOAT:
      return get_float_val();
    case GLUI_EDITTEXT_DOUBLE:
      return ptr_val_ ? *static_cast<const double*>(ptr_val_) : double_val_;
    default:
      return std::strtod(get_text(), nullptr);
  }
}

void GLUI_EditText::set_double_val(double value) {
  if (data_type_ == GLUI_EDITTEXT_INT) return set_int_val(static_cast<int>(value));
  if (data_type_ == GLUI_EDITTEXT_FLOAT) return set_float_val(static_cast<float>(value));
  if (data_type_ == GLUI_EDITTEXT_TEXT) return set_text(whole_number_text(value));
  if (limit_type_ == GLUI_LIMIT_CLAMP) {
    value = std::clamp(value, low_, high_);
  } else if (limit_type_ == GLUI_LIMIT_WRAP && high_ > low_) {
    const double span = high_ - low_;
    value = low_ + std::fmod(std::fmod(value - low_, span) + span, span);
  }
  double_val_ = value;
  if (ptr_val_) *static_cast<double*>(ptr_val_) = value;
  editing_ = false;
  input_state_ = INPUT_TAKEN;
  refusal_.clear();
  redraw();
}

const char* GLUI_EditText::get_text() const {
  if (data_type_ == GLUI_EDITTEXT_TEXT) return ptr_val_ ? static_cast<std::string*>(ptr_val_)->c_str() : text_.c_str();
  // The text is kept in a member so that the returned pointer outlives this call; the next
  // get_text() on a number field replaces it.
  value_text_ = shown_text();
  return value_text_.c_str();
}

void GLUI_EditText::set_text(const char* text) {
  if (data_type_ == GLUI_EDITTEXT_INT) return set_int_val(std::atoi(text ? text : ""));
  if (data_type_ == GLUI_EDITTEXT_FLOAT) return set_float_val(std::strtof(text ? text : "", nullptr));
  if (data_type_ == GLUI_EDITTEXT_DOUBLE) return set_double_val(std::strtod(text ? text : "", nullptr));
  text_ = text ? text : "";
  if (ptr_val_) *static_cast<std::string*>(ptr_val_) = text_;
  editing_ = false;
  input_state_ = INPUT_TAKEN;
  refusal_.clear();
  first_shown_ = 0;
  redraw();
}

std::string GLUI_EditText::shown_text() const {
  switch (data_type_) {
    case GLUI_EDITTEXT_INT:
      return std::to_string(GLUI_Control::get_int_val());
    case GLUI_EDITTEXT_FLOAT:
      return whole_number_text(GLUI_Control::get_float_val());
    case GLUI_EDITTEXT_DOUBLE:
      return whole_number_text(get_double_val());
    default:
      // get_text() answers directly for a text field and calls shown_text() only for number
      // fields, so the two do not call each other endlessly.
      return get_text();
  }
}

std::string GLUI_EditText::displayed_text() const {
  const std::string value = shown_text();
  if (data_type_ == GLUI_EDITTEXT_TEXT) return value;
  // A number is never cut into another number: it is shown whole, or
  // shortened with a mark.
  const int room = x_abs + w - box_x() - 2 * kInset;
  switch (data_type_) {
    case GLUI_EDITTEXT_INT:
      // Passed as double, which holds every int exactly, because the exponent form needs a
      // floating type: 1000000 may then appear as "1e6".
      return fitted_number(value, double(GLUI_Control::get_int_val()), room);
    case GLUI_EDITTEXT_FLOAT:
      // Stays a float, so that the shortest exponent form is sought among floats: 0.1f gives
      // "1e-1", where the same value as a double would give "1.0000000149011612e-1".
      return fitted_number(value, GLUI_Control::get_float_val(), room);
    default:
      return fitted_number(value, get_double_val(), room);
  }
}

void GLUI_EditText::commit() {
  if (!editing_) return;
  // Cleared first, so that a further commit() or deactivate() for the same edit returns at once,
  // also when a handler called below leads to one.
  editing_ = false;
  first_shown_ = 0;
  if (data_type_ == GLUI_EDITTEXT_TEXT && !number_text_) return set_text(buffer_.c_str());
  double v = 0;
  const bool number = numtext::read_whole_number(buffer_, v);
  // Only a text field with number_text_ set gets here. It takes an empty input or a number, which
  // is stored in the spelling of whole_number_text; anything else is refused below.
  if (data_type_ == GLUI_EDITTEXT_TEXT) {
    if (trimmed(buffer_).empty()) return set_text("");
    if (number) return set_text(whole_number_text(v));
  }
  if (trimmed(buffer_).empty()) return refuse("it is empty: it needs a number");
  if (!number) return refuse("'" + buffer_ + "' is no number");
  // The test is on the value, not the spelling: 2.0 passes and 2.5 does not.
  if (data_type_ == GLUI_EDITTEXT_INT && v != std::floor(v)) return refuse("'" + buffer_ + "' is no whole number");
  // check_ returns an empty string for a value it accepts, else the reason. All the refusals come
  // before the first setter, so a refused input leaves the old value in place.
  if (check_)
    if (std::string why = check_(v); !why.empty()) return refuse(std::move(why));
  const std::string typed = trimmed(buffer_);
  bool clamped = false;
  if (data_type_ == GLUI_EDITTEXT_INT) {
    // Converting a double outside the int range is undefined, so it is brought into range first.
    // 3000000000 becomes 2147483647, which differs from v and therefore counts as clamped, just
    // like a value changed by the field's own limits.
    const double in_range = std::clamp<double>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    set_int_val(static_cast<int>(in_range));
    clamped = GLUI_Control::get_int_val() != v;
  } else if (data_type_ == GLUI_EDITTEXT_FLOAT) {
    const float f = static_cast<float>(std::clamp<double>(v, -std::numeric_limits<float>::max(),
                                                           std::numeric_limits<float>::max()));
    set_float_val(f);
    // Compared as floats, so the rounding of a typed 0.1 to the nearest float is not reported as
    // clamping.
    clamped = GLUI_Control::get_float_val() != f || f != static_cast<float>(v);
  } else {
    set_double_val(v);
    clamped = get_double_val() != v;
  }
  // Has to follow the setters, since each of them resets input_state_ to INPUT_TAKEN.
  input_state_ = clamped ? INPUT_CLAMPED : INPUT_TAKEN;
  refusal_.clear();
  redraw();
  if (clamped && GLUI_Master.on_input_clamped) GLUI_Master.on_input_clamped(*this, typed);
}

// Stores no value: the field goes back to showing the old one, tinted, until a setter resets
// input_state_. The handler is told last, when the state is complete.
void GLUI_EditText::refuse(std::string reason) {
  input_state_ = INPUT_REFUSED;
  refusal_ = std::move(reason);
  redraw();
  if (GLUI_Master.on_input_refused) GLUI_Master.on_input_refused(*this, refusal_);
}

int GLUI_EditText::box_x() const { return x_abs + label_room(name_); }

void GLUI_EditText::update_size() {
  w = std::max(min_w_, label_room(name_) + kMinBox);
  h = std::max(min_h_, kFieldH);
}

// A click in the left half of a character puts the caret before it, in the right half after it:
// for one 8 pixels wide that starts at 100, 103 is before and 104 after. The search begins at
// first_shown_, so hidden text on the left is never hit.
int GLUI_EditText::char_at(int x) const {
  int px = box_x() + kInset;
  const int n = static_cast<int>(buffer_.size());
  for (int i = first_shown_; i < n; ++i) {
    const int cw = char_width(static_cast<unsigned char>(buffer_[i]));
    if (x < px + cw / 2) return i;
    px += cw;
  }
  return n;
}

void GLUI_EditText::scroll_to_caret() {
  const int room = x_abs + w - box_x() - 2 * kInset;
  // A caret left of the view pulls the view back to it. Otherwise characters leave on the left
  // until the text before the caret fits, and the loop ends at the caret at the latest, so
  // first_shown_ never passes it.
  if (caret_ < first_shown_) first_shown_ = caret_;
  while (first_shown_ < caret_ &&
         text_width(std::string_view(buffer_).substr(first_shown_, caret_ - first_shown_)) > room)
    ++first_shown_;
}

// With nothing selected this removes nothing, so typing and pasting call it without a test.
void GLUI_EditText::erase_selection() {
  const int b = selection_start(), e = selection_end();
  buffer_.erase(b, e - b);
  caret_ = sel_anchor_ = b;
}

void GLUI_EditText::draw() {
  const bool live = is_live();
  const int bx = box_x(), bw = x_abs + w - bx;
  label(get_glui(), x_abs, y_abs, h, name_, live);
  field(bx, y_abs, bw, h, live);
  if (input_state_ != INPUT_TAKEN && !editing_) {
    // Refused input: red; a clamped value: amber.
    if (input_state_ == INPUT_REFUSED)
      colour(1.0f, 0.78f, 0.78f);
    else
      colour(1.0f, 0.88f, 0.55f);
    fill(bx + 2, y_abs + 2, bw - 4, h - 4);
  }
  const std::string shown = editing_ ? buffer_ : displayed_text();
  const int first = editing_ ? first_shown_ : 0;
  // substr throws when its start lies past the end, hence the limit on first.
  const std::string_view rest = std::string_view(shown).substr(std::min<size_t>(first, shown.size()));
  const int room = bw - 2 * kInset;
  const int n = fitting(rest, room);
  const int ty = y_abs + (h - kTextH) / 2;
  if (editing_ && selection_end() > selection_start()) {
    // The selection is made relative to the first visible character and cut to the visible ones:
    // with first 4, n 10 and a selection from 2 to 9, the marked part runs from 0 to 5.
    const int b = std::clamp(selection_start() - first, 0, n), e = std::clamp(selection_end() - first, 0, n);
    const int sx = bx + kInset + text_width(rest.substr(0, b));
    colour(0.6f, 0.75f, 1.0f);
    fill(sx, y_abs + 2, text_width(rest.substr(b, e - b)), h - 4);
  }
  text_colour(live);
  text(get_glui(), bx + kInset, ty, rest.substr(0, n));
  if (editing_) {
    const int cx = bx + kInset + text_width(rest.substr(0, std::clamp(caret_ - first, 0, n)));
    grey(0.0f);
    line(cx, y_abs + 3, cx, y_abs + h - 4);
  }
}

void GLUI_EditText::mouse_down(int x, int) {
  if (!editing_) {
    // Takes the whole text, not the shortened one on display, so that an edit loses no digits. It
    // must be filled before char_at() below, which measures buffer_.
    buffer_ = shown_text();
    editing_ = true;
    first_shown_ = 0;
  }
  caret_ = sel_anchor_ = char_at(x);
  redraw();
}

void GLUI_EditText::mouse_held(int x, int, bool) {
  if (!editing_) return;
  // Only the caret follows the mouse; sel_anchor_ stays where the button went down, and the text
  // between them is selected.
  caret_ = char_at(x);
  // Dragging past the left edge brings the hidden start into view.
  if (x < box_x() && caret_ > 0 && caret_ == first_shown_) --caret_;
  scroll_to_caret();
  redraw();
}

void GLUI_EditText::key(unsigned char key, int) {
  if (!editing_) {
    buffer_ = shown_text();
    editing_ = true;
    // An edit begun by a key starts with the caret at the end, so the first character typed is
    // appended.
    caret_ = sel_anchor_ = static_cast<int>(buffer_.size());
  }
  const bool selected = selection_end() > selection_start();
  switch (key) {
    case 13:   // Enter takes the value, leaves the field and tells the callback
      // The order matters: after the commit, deactivate() finds no open edit and does not run the
      // callback a second time.
      commit();
      if (get_glui()) get_glui()->deactivate_current();
      execute_callback();
      return;
    case 27:   // Esc drops the edit
      // Cleared before the field is left, or deactivate() would commit the text that is to be
      // dropped.
      editing_ = false;
      first_shown_ = 0;
      if (get_glui()) get_glui()->deactivate_current();
      redraw();
      return;
    case 9:    // Tab leaves the field
      // The edit is still open here; deactivate() is what commits it and runs the callback if the
      // value changed.
      if (get_glui()) get_glui()->deactivate_current();
      return;
    case 8:    // Backspace
      if (selected)
        erase_selection();
      else if (caret_ > 0)
        buffer_.erase(--caret_, 1), sel_anchor_ = caret_;
      break;
    case 127:  // Delete
      if (selected)
        erase_selection();
      else if (caret_ < static_cast<int>(buffer_.size()))
        buffer_.erase(caret_, 1);
      break;
    case 1:    // Ctrl+A
      sel_anchor_ = 0;
      caret_ = static_cast<int>(buffer_.size());
      break;
    case 3:    // Ctrl+C
    case 24:   // Ctrl+X
      // Without a selection the clipboard keeps its content.
      if (selected) {
        clipboard() = buffer_.substr(selection_start(), selection_end() - selection_start());
        if (key == 24) erase_selection();
      }
      break;
    case 22: { // Ctrl+V
      std::string paste;
      // Line breaks, tabs and other control characters are left out, so the buffer stays a single
      // line.
      for (unsigned char c : clipboard())
        if (accepts(c)) paste += static_cast<char>(c);
      erase_selection();
      buffer_.insert(caret_, paste);
      caret_ = sel_anchor_ = caret_ + static_cast<int>(paste.size());
      break;
    }
    default:
      if (!accepts(key)) return;
      erase_selection();
      buffer_.insert(buffer_.begin() + caret_, static_cast<char>(key));
      sel_anchor_ = ++caret_;
      break;
  }
  scroll_to_caret();
  redraw();
}

void GLUI_EditText::special(int key, int modifiers) {
  if (!editing_) return;
  const int n = static_cast<int>(buffer_.size());
  switch (key) {
    case GLUT_KEY_LEFT:
      caret_ = std::max(0, caret_ - 1);
      break;
    case GLUT_KEY_RIGHT:
      caret_ = std::min(n, caret_ + 1);
      break;
    case GLUT_KEY_HOME:
      caret_ = 0;
      break;
    case GLUT_KEY_END:
      caret_ = n;
      break;
    default:
      return;
  }
  // With Shift the anchor stays and the selection grows or shrinks with the caret; without it the
  // anchor follows and the selection is gone.
  if (!(modifiers & GLUT_ACTIVE_SHIFT)) sel_anchor_ = caret_;
  scroll_to_caret();
  redraw();
}

void GLUI_EditText::deactivate() {
  if (!editing_) return;
  // Read before the commit for the comparison below. A refused input, or one clamped back to the
  // old value, leaves the shown text the same and runs no callback.
  const std::string before = shown_text();
  commit();
  if (shown_text() != before) execute_callback();
}

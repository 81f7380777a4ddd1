/*
 * Keeps a vector of text lines, draws the rows that fit and turns mouse input into selection and
 * scrolling. Code that moves the view goes through set_start_line, which holds the first shown
 * line within range, while drawing and hit testing both count rows from that line. A press records
 * what was grabbed, so that later mouse movement scrolls only if the press landed on the bar
 * between its arrows.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kRowH = kTextH;
constexpr int kBar = 15;   // scroll bar width
}  // namespace

GLUI_List::GLUI_List(GLUI_Node* parent, bool scrollbar, int id, GLUI_CB cb)
    : GLUI_Control(parent, "", id, std::move(cb)), scrollbar_(scrollbar) {}

void GLUI_List::add_item(int id, const char* text) {
  items_.push_back({id, text ? text : ""});
  redraw();
}

bool GLUI_List::delete_item(int id) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->id == id) {
      const int line = static_cast<int>(it - items_.begin());
      items_.erase(it);
      if (curr_line_ == line)
        curr_line_ = -1;
      else if (curr_line_ > line)
        --curr_line_;
      // The shorter list may no longer reach the old start line, so it is clamped again; this also
      // redraws.
      set_start_line(start_line_);
      return true;
    }
  return false;
}

void GLUI_List::delete_all() {
  items_.clear();
  curr_line_ = -1;
  start_line_ = 0;
  redraw();
}

void GLUI_List::set_current_item(int line) {
  const int n = static_cast<int>(items_.size());
  curr_line_ = (line >= 0 && line < n) ? line : -1;
  if (curr_line_ >= 0) {
    if (curr_line_ < start_line_) set_start_line(curr_line_);
    if (curr_line_ >= start_line_ + visible_lines()) set_start_line(curr_line_ - visible_lines() + 1);
  }
  redraw();
}

// The pointer leads into items_, so adding or deleting items can invalidate it. With duplicate ids
// the first match wins.
const GLUI_List::Item* GLUI_List::get_item_ptr(int id) const {
  for (const Item& it : items_)
    if (it.id == id) return &it;
  return nullptr;
}

void GLUI_List::set_start_line(int line) {
  // With 10 items and 4 visible rows the start line ranges from 0 to 6; a list that fits stays at
  // 0.
  const int most = std::max(0, static_cast<int>(items_.size()) - visible_lines());
  start_line_ = std::clamp(line, 0, most);
  redraw();
}

// Before the first layout h is still 0, so the requested least height counts instead.
int GLUI_List::visible_lines() const { return std::max(1, (std::max(h, min_h_) - 4) / kRowH); }

void GLUI_List::set_object_callback(GLUI_CB cb, GLUI_Control* object) {
  object_cb_ = std::move(cb);
  associated_object = object;
}

void GLUI_List::update_size() {
  w = std::max(min_w_, 40);
  h = std::max(min_h_, 3 * kRowH + 4);
}

std::string GLUI_List::displayed_text(int line) const {
  if (line < 0 || line >= static_cast<int>(items_.size())) return {};
  const int text_w = w - 6 - (has_bar() ? kBar : 0);
  const std::string_view t = items_[line].text;
  return keep_last_word_ ? fitting_last_word(t, text_w) : fitting_words(t, text_w);
}

void GLUI_List::draw() {
  const bool live = is_live();
  field(x_abs, y_abs, w, h, live);
  const bool bar = has_bar();
  const int rows = visible_lines();
  for (int r = 0; r < rows && start_line_ + r < static_cast<int>(items_.size()); ++r) {
    const int line = start_line_ + r;
    const int y = y_abs + 2 + r * kRowH;
    if (line == curr_line_) {
      if (live)
        colour(0.2f, 0.35f, 0.7f);
      else
        grey(0.6f);
      fill(x_abs + 2, y, w - 4 - (bar ? kBar : 0), kRowH);
      grey(1.0f);
    } else {
      text_colour(live);
    }
    text(get_glui(), x_abs + 4, y, displayed_text(line));
  }
  if (!bar) return;
  const int bx = x_abs + w - kBar - 1;
  background();
  fill(bx, y_abs + 1, kBar, h - 2);
  bevel(bx, y_abs + 1, kBar, kBar, grab_ != BAR_UP, false);
  bevel(bx, y_abs + h - 1 - kBar, kBar, kBar, grab_ != BAR_DOWN, false);
  text_colour(live);
  arrow(bx, y_abs + 1, kBar, kUp);
  arrow(bx, y_abs + h - 1 - kBar, kBar, kDown);
  const int track = h - 2 - 2 * kBar;
  const int n = static_cast<int>(items_.size());
  // With a track of 68 pixels, 5 rows and 20 items, the thumb is 17 high; at the last start line,
  // 15, its offset is 51, which puts it against the lower arrow.
  const int thumb = std::max(8, track * rows / std::max(n, 1));
  const int most = std::max(1, n - rows);
  const int ty = y_abs + 1 + kBar + (track - thumb) * start_line_ / most;
  bevel(bx, ty, kBar, thumb, true, false);
}

void GLUI_List::drag_bar(int y) {
  const int track = h - 2 - 2 * kBar;
  const int n = static_cast<int>(items_.size());
  const int rows = visible_lines();
  const int thumb = std::max(8, track * rows / std::max(n, 1));
  const int pos = y - (y_abs + 1 + kBar) - thumb / 2;
  const int room = std::max(1, track - thumb);
  // Reverses the thumb placement in draw, rounding to the nearest line: with 51 pixels of room and
  // 15 hidden lines, pos 10 gives (150 + 25) / 51 = 3.
  set_start_line((pos * (n - rows) + room / 2) / room);
}

void GLUI_List::mouse_down(int x, int y) {
  if (has_bar() && x >= x_abs + w - kBar - 1) {
    if (y < y_abs + 1 + kBar) {
      grab_ = BAR_UP;
      set_start_line(start_line_ - 1);
    } else if (y >= y_abs + h - 1 - kBar) {
      grab_ = BAR_DOWN;
      set_start_line(start_line_ + 1);
    } else {
      grab_ = BAR_DRAG;
      drag_bar(y);
    }
    return;
  }
  grab_ = LINE;
  const int line = start_line_ + (y - y_abs - 2) / kRowH;
  // Division truncates towards zero, so a click just above the first row would otherwise count as
  // that row.
  if (y < y_abs + 2 || line >= static_cast<int>(items_.size()) || line >= start_line_ + visible_lines()) return;
  curr_line_ = line;
  // Every click on a line reports, also a click on the current line.
  if (object_cb_) {
    // An object callback replaces the list's own callback.
    object_cb_(associated_object ? associated_object : this);
    GLUI_Master.sync_live_all();
  } else {
    execute_callback();
  }
}

void GLUI_List::mouse_held(int, int y, bool) {
  if (grab_ == BAR_DRAG) drag_bar(y);
}

void GLUI_List::mouse_up(int, int, bool) {
  grab_ = NONE;
  redraw();
}

bool GLUI_List::wheel(int direction) {
  const int before = start_line_;
  set_start_line(start_line_ + 3 * direction);
  // False at either end of the list, where clamping left the view unmoved.
  return start_line_ != before;
}

#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kBoxH = 20;
constexpr int kRowH = kTextH;
constexpr int kButton = 16;   // the drop-down button inside the box
}  // namespace

GLUI_Listbox::GLUI_Listbox(GLUI_Node* parent, const char* name, int* live_var, int id, GLUI_CB cb)
    : GLUI_Control(parent, name, id, std::move(cb)) {
  ptr_val_ = live_var;
}

void GLUI_Listbox::add_item(int id, const char* text) {
  items_.push_back({id, text ? text : ""});
  relayout();
}

bool GLUI_Listbox::delete_item(int id) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->id == id) {
      items_.erase(it);
      relayout();
      return true;
    }
  return false;
}

bool GLUI_Listbox::delete_item(const char* text) {
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->text == (text ? text : "")) {
      items_.erase(it);
      relayout();
      return true;
    }
  return false;
}

void GLUI_Listbox::delete_all() {
  items_.clear();
  open_ = false;
  relayout();
}

const GLUI_Listbox::Item* GLUI_Listbox::current_item() const {
  const int v = get_int_val();
  for (const Item& it : items_)
    if (it.id == v) return &it;
  return nullptr;
}

int GLUI_Listbox::box_x() const { return x_abs + label_room(name_); }

void GLUI_Listbox::update_size() {
  int widest = 30;
  for (const Item& it : items_) widest = std::max(widest, text_width(it.text));
  w = std::max(min_w_, label_room(name_) + widest + kButton + 8);
  h = std::max(min_h_, kBoxH);
}

void GLUI_Listbox::draw() {
  const bool live = is_live();
  const int bx = box_x(), bw = x_abs + w - bx;
  label(get_glui(), x_abs, y_abs, h, name_, live);
  field(bx, y_abs, bw, h, live);
  if (const Item* it = current_item()) {
    text_colour(live);
    std::string_view t = it->text;
    text(get_glui(), bx + 3, y_abs + (h - kTextH) / 2, t.substr(0, fitting(t, bw - kButton - 6)));
  }
  bevel(bx + bw - kButton - 2, y_abs + 2, kButton, h - 4, !open_);
  text_colour(live);
  arrow(bx + bw - kButton - 1, y_abs + (h - kButton) / 2, kButton - 2, kDown);
}

int GLUI_Listbox::popup_top() const {
  // Below the box when the items fit there, else as high as needed; the
  // window's height bounds it (rows beyond it scroll, see popup_mouse).
  const GLUI* g = get_glui();
  const int n = static_cast<int>(items_.size());
  const int top_visible = g ? g->get_scroll() : 0;
  const int bottom_visible = top_visible + (g ? g->window_h() : 1 << 20);
  const int height = n * kRowH + 2;
  int y = y_abs + h;
  if (y + height > bottom_visible) y = std::max(top_visible, bottom_visible - height);
  return y;
}

namespace {
// The rows the drop-down shows: as many items as the window has room for,
// from `first` on.
struct PopupRows {
  int first, count;
  // The first and last rows show an arrow instead of their item while more
  // items lie beyond them: 1 for more below, -1 for more above, else 0.
  int more_beyond(int row, int items) const {
    if (row == 0 && first > 0) return -1;
    return row == count - 1 && first + count < items ? 1 : 0;
  }
};

PopupRows popup_rows(const GLUI_Listbox& box, int first) {
  const GLUI* g = box.get_glui();
  const int n = static_cast<int>(box.items().size());
  const int room = g && g->window_h() > 0 ? (g->window_h() - 2) / kRowH : n;
  const int count = std::min(n, std::max(room, 1));
  return {std::clamp(first, 0, n - count), count};
}
}  // namespace

void GLUI_Listbox::draw_popup() {
  if (!open_ || items_.empty() || !is_live()) return;
  const PopupRows rows = popup_rows(*this, hover_first_);
  hover_first_ = rows.first;
  const int bx = box_x(), bw = x_abs + w - bx, top = popup_top();
  grey(1.0f);
  fill(bx, top, bw, rows.count * kRowH + 2);
  grey(0.3f);
  outline(bx, top, bw, rows.count * kRowH + 2);
  const int value = get_int_val();
  for (int r = 0; r < rows.count; ++r) {
    const Item& it = items_[rows.first + r];
    const int y = top + 1 + r * kRowH;
    const bool marked = (hover_ >= 0 ? hover_ == rows.first + r : it.id == value);
    if (marked) {
      colour(0.2f, 0.35f, 0.7f);
      fill(bx + 1, y, bw - 2, kRowH);
      grey(1.0f);
    } else {
      grey(0.0f);
    }
    if (const int more = rows.more_beyond(r, static_cast<int>(items_.size()))) {
      arrow(bx + (bw - kRowH) / 2, y, kRowH, more < 0 ? kUp : kDown);
    } else {
      text(get_glui(), bx + 4, y, std::string_view(it.text).substr(0, fitting(it.text, bw - 8)));
    }
  }
}

void GLUI_Listbox::mouse_down(int, int) {
  open_ = !open_ && !items_.empty();
  hover_ = -1;
  if (open_) {
    // Open with the chosen item in view.
    const Item* cur = current_item();
    hover_first_ = cur ? static_cast<int>(cur - items_.data()) - 2 : 0;
    if (get_glui()) get_glui()->open_popup(this);
  }
  redraw();
}

bool GLUI_Listbox::popup_mouse(int button, int state, int x, int y) {
  if (!open_) return false;
  if (items_.empty() || !is_live()) {   // emptied or disabled while open
    open_ = false;
    redraw();
    return false;
  }
  const PopupRows rows = popup_rows(*this, hover_first_);
  const int bx = box_x(), bw = x_abs + w - bx, top = popup_top();
  const bool inside = x >= bx && x < bx + bw && y >= top && y < top + rows.count * kRowH + 2;
  const int row = inside ? std::clamp((y - top - 1) / kRowH, 0, rows.count - 1) : -1;
  if (button == 3 || button == 4) {   // the wheel scrolls the rows
    if (state == 0) hover_first_ = popup_rows(*this, rows.first + (button == 3 ? -3 : 3)).first;
    redraw();
    return true;
  }
  if (button < 0) {   // motion: mark the row under the pointer
    hover_ = inside ? rows.first + row : -1;
    redraw();
    return true;
  }
  if (state != 0) return true;   // a release after the opening click
  if (!inside) {
    open_ = false;
    redraw();
    // A click on the box itself only closes it; elsewhere it goes on.
    return hit(x, y);
  }
  if (const int more = rows.more_beyond(row, static_cast<int>(items_.size()))) {
    hover_first_ = popup_rows(*this, rows.first + more * (rows.count - 2)).first;
    redraw();
    return true;
  }
  open_ = false;
  set_int_val(items_[rows.first + row].id);
  execute_callback();
  return true;
}

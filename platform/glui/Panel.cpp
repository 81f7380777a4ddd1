/*
 * Measures, places and draws containers that stack their controls in columns. Sizing runs first:
 * update_size measures each child and rebuilds columns_ with offsets relative to the container.
 * place_children then turns those offsets into absolute positions, so it needs fresh columns_ and
 * the container's own x_abs and y_abs. A column marker among the children only starts the next
 * column and gets no position here. A rollout uses the panel's sizing while open and shrinks to
 * its header when closed.
 */
#include "Draw.h"
#include "GLUI.h"

using namespace glui_draw;

namespace {
constexpr int kFramePad = 6;   // inside a frame
constexpr int kColumnGap = 8;
constexpr int kBarGap = 14;    // a column with a bar
constexpr int kHeaderH = 20;   // a rollout's header
}  // namespace

GLUI_Panel::GLUI_Panel(GLUI_Node* parent, const char* name, int type)
    : GLUI_Control(parent, name), type_(type) {}

int GLUI_Panel::top_room() const {
  if (type_ == GLUI_PANEL_NONE) return 0;
  return name_.empty() ? kFramePad : kTextH + 2;
}

void GLUI_Panel::update_size() {
  const int pad = type_ == GLUI_PANEL_NONE ? 0 : kFramePad;
  // Starting with one empty column keeps back() valid for a panel that has no children.
  columns_.assign(1, Column{});
  for (GLUI_Control* c : children_) {
    if (auto* col = dynamic_cast<GLUI_Column*>(c)) {
      columns_.push_back(Column{});
      columns_.back().bar = col->draws_bar();
      continue;
    }
    c->update_size();
    Column& col = columns_.back();
    // The gap goes in only before the second and later items, so a column has no spacing after its
    // last control.
    if (!col.items.empty()) col.h += kSpacing;
    col.items.push_back(c);
    col.w = std::max(col.w, c->w);
    col.h += c->h;
  }
  // With a frame and two columns 50 and 40 wide, the second with a bar, x starts at 6, the columns
  // land at 6 and 70, and need_w becomes 110 + 6 = 116.
  int x = pad, height = 0;
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) x += columns_[i].bar ? kBarGap : kColumnGap;
    columns_[i].x = x;
    x += columns_[i].w;
    height = std::max(height, columns_[i].h);
  }
  int need_w = x + pad;
  if (type_ != GLUI_PANEL_NONE && !name_.empty()) need_w = std::max(need_w, text_width(name_) + 20);
  w = std::max(need_w, min_w_);
  h = std::max(top_room() + height + pad, min_h_);
  // Extra width goes to the last column, so right-aligned controls meet the
  // right edge.
  columns_.back().w += w - need_w;
}

void GLUI_Panel::place_children() {
  const int top = top_room();
  for (const Column& col : columns_) {
    int y = y_abs + top;
    for (GLUI_Control* c : col.items) {
      int dx = 0;
      if (c->get_alignment() == GLUI_ALIGN_RIGHT)
        dx = col.w - c->w;
      else if (c->get_alignment() == GLUI_ALIGN_CENTER)
        dx = (col.w - c->w) / 2;
      c->x_abs = x_abs + col.x + dx;
      c->y_abs = y;
      // A separator takes the full column width only now, when the width is final. Its update_size
      // starts again from the minimum, so the stretched width does not hold the column wide in the
      // next sizing.
      if (dynamic_cast<GLUI_Separator*>(c)) {
        c->x_abs = x_abs + col.x;
        c->w = col.w;
      }
      y += c->h + kSpacing;
      // Descending comes after c has its position, because the nested controls are offset from it.
      if (c->is_container() && c->children_visible()) c->place_children();
    }
  }
}

void GLUI_Panel::draw_bars() {
  for (size_t i = 1; i < columns_.size(); ++i) {
    if (!columns_[i].bar) continue;
    // A column's x lies just after its gap, so going back half of kBarGap centres the bar, 7
    // pixels left of the column.
    const int bx = x_abs + columns_[i].x - kBarGap / 2, top = y_abs + top_room();
    grey(0.5f);
    line(bx, top, bx, y_abs + h - 4);
    grey(1.0f);
    line(bx + 1, top, bx + 1, y_abs + h - 4);
  }
}

void GLUI_Panel::draw() {
  draw_bars();
  if (type_ == GLUI_PANEL_NONE) return;
  // With a title, the frame's top edge drops to the middle of the text line, so the title sits on
  // the edge.
  const int fy = name_.empty() ? 0 : kTextH / 2;
  if (type_ == GLUI_PANEL_RAISED) {
    bevel(x_abs, y_abs + fy, w, h - fy, true, false);
  } else {
    etched(x_abs, y_abs + fy, w, h - fy);
  }
  if (!name_.empty()) {
    const int tw = text_width(name_);
    flush(get_glui());   // the label's ground covers the frame
    background();
    fill(x_abs + 7, y_abs, tw + 6, kTextH);
    text_colour(is_live());
    text(get_glui(), x_abs + 10, y_abs + 1, name_);
  }
}

GLUI_Rollout::GLUI_Rollout(GLUI_Node* parent, const char* name, int open, int type)
    : GLUI_Panel(parent, name, type), open_(open != 0) {}

int GLUI_Rollout::top_room() const { return kHeaderH + kSpacing; }

void GLUI_Rollout::open() {
  open_ = true;
  relayout();
}

void GLUI_Rollout::close() {
  open_ = false;
  relayout();
}

void GLUI_Rollout::update_size() {
  if (open_) {
    GLUI_Panel::update_size();
    w = std::max(w, text_width(name_) + 30);
    return;
  }
  // While closed, the children are not measured, and the single empty column leaves place_children
  // nothing to move.
  columns_.assign(1, Column{});
  w = std::max(min_w_, text_width(name_) + 30);
  h = kHeaderH;
}

// Only the header strip counts as a hit, even when the rollout is open and h is larger.
bool GLUI_Rollout::hit(int x, int y) const {
  return x >= x_abs && x < x_abs + w && y >= y_abs && y < y_abs + kHeaderH;
}

void GLUI_Rollout::draw() {
  if (open_) {
    if (type_ != GLUI_PANEL_NONE) etched(x_abs, y_abs, w, h);
    draw_bars();
  }
  bevel(x_abs, y_abs, w, kHeaderH, true, false);
  text_colour(is_live());
  text(get_glui(), x_abs + 8, y_abs + 3, name_);
  grey(0.2f);
  arrow(x_abs + w - 18, y_abs + 3, 14, open_ ? kDown : kRight);
}

void GLUI_Rollout::mouse_up(int x, int y, bool inside) {
  if (!inside || !hit(x, y)) return;
  // The state changes before the callback runs, so the callback already sees the new one.
  open_ ? close() : open();
  execute_callback();
}

GLUI_Column::GLUI_Column(GLUI_Node* parent, int draw_bar) : GLUI_Control(parent, ""), bar_(draw_bar != 0) {}

GLUI_Separator::GLUI_Separator(GLUI_Node* parent) : GLUI_Control(parent, "") {}

void GLUI_Separator::update_size() {
  w = std::max(min_w_, 20);
  h = std::max(min_h_, 8);
}

void GLUI_Separator::draw() {
  // Its container stretches it over the column it sits in.
  const int x0 = x_abs, x1 = x_abs + w - 1;
  grey(0.5f);
  line(x0, y_abs + h / 2 - 1, x1, y_abs + h / 2 - 1);
  grey(1.0f);
  line(x0, y_abs + h / 2, x1, y_abs + h / 2);
}

// The launcher's control panels on freeglut: windows (docked subwindows and
// top-level windows) filled with controls that edit program variables in
// place ("live variables") and report changes through per-control callbacks.
#pragma once

#include <GL/glut.h>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// Edges a subwindow docks to.
enum { GLUI_SUBWINDOW_TOP = 1, GLUI_SUBWINDOW_BOTTOM = 2, GLUI_SUBWINDOW_LEFT = 3, GLUI_SUBWINDOW_RIGHT = 4 };
// Frame kinds of panels and rollouts.
enum { GLUI_PANEL_NONE = 0, GLUI_PANEL_EMBOSSED = 1, GLUI_PANEL_RAISED = 2 };
// Alignment of a control inside its column.
enum { GLUI_ALIGN_CENTER = 1, GLUI_ALIGN_RIGHT = 2, GLUI_ALIGN_LEFT = 3 };
// Kinds of edit fields.
enum { GLUI_EDITTEXT_TEXT = 1, GLUI_EDITTEXT_INT = 2, GLUI_EDITTEXT_FLOAT = 3, GLUI_EDITTEXT_DOUBLE = 4 };
// What a field does with a value outside its limits.
enum { GLUI_LIMIT_NONE = 0, GLUI_LIMIT_CLAMP = 1, GLUI_LIMIT_WRAP = 2 };
// Kinds of translation controls; GLUI_TRANSLATION_NONE edits nothing and only
// reports its id when clicked.
enum {
  GLUI_TRANSLATION_XY = 0,
  GLUI_TRANSLATION_Z = 1,
  GLUI_TRANSLATION_X = 2,
  GLUI_TRANSLATION_Y = 3,
  GLUI_TRANSLATION_NONE = 4
};

class GLUI;
class GLUI_Control;

// A control's callback: a function of the control's id or of the control.
class GLUI_CB {
 public:
  GLUI_CB() = default;
  GLUI_CB(std::nullptr_t) {}   // no callback
  template <class F>
    requires std::invocable<F, int>
  GLUI_CB(F f) : by_id_(std::move(f)) {}
  template <class F>
    requires(std::invocable<F, GLUI_Control*> && !std::invocable<F, int>)
  GLUI_CB(F f) : by_control_(std::move(f)) {}

  explicit operator bool() const { return by_id_ || by_control_; }
  void operator()(GLUI_Control* control) const;

 private:
  std::function<void(int)> by_id_;
  std::function<void(GLUI_Control*)> by_control_;
};

// Something that holds controls: a window or a container control.
class GLUI_Node {
 public:
  virtual ~GLUI_Node();
  GLUI_Node(const GLUI_Node&) = delete;
  GLUI_Node& operator=(const GLUI_Node&) = delete;

  virtual void add_control(GLUI_Control* control);
  const std::vector<GLUI_Control*>& children() const { return children_; }

 protected:
  GLUI_Node() = default;
  std::vector<GLUI_Control*> children_;  // owned
};

// The base of every control. A control is made with `new` on its parent
// (a window, a panel, a rollout or another container), which owns it.
class GLUI_Control : public GLUI_Node {
 public:
  GLUI_Control(GLUI_Node* parent, const char* name, int id = -1, GLUI_CB cb = GLUI_CB());

  // Size and placement. set_w and set_h give the least size.
  void set_w(int w);
  void set_h(int h);
  void set_alignment(int alignment);
  int get_alignment() const { return alignment_; }

  void enable();
  void disable();
  bool enabled() const { return enabled_; }

  int get_id() const { return user_id; }
  void set_id(int id) { user_id = id; }
  void set_name(const char* name);
  const char* get_name() const { return name_.c_str(); }

  // Values: controls read their live variable (when they have one) whenever
  // they are asked or drawn; setting a value writes it through. Setting a
  // value from code does not call the callback.
  virtual int get_int_val() const;
  virtual void set_int_val(int value);
  virtual float get_float_val() const;
  virtual void set_float_val(float value);
  virtual const char* get_text() const;
  virtual void set_text(const char* text);
  void set_text(const std::string& text) { set_text(text.c_str()); }
  // Points the control at another live variable of the same kind.
  void set_ptr_val(void* ptr) { ptr_val_ = ptr; redraw(); }
  void* get_ptr_val() const { return ptr_val_; }

  GLUI* get_glui() const { return glui_; }
  GLUI_Control* get_parent() const { return parent_; }

  // Runs the callback as a user change does, then asks for the redraws.
  void execute_callback();
  // Enabled, and so is every container it sits in.
  bool is_live() const { return enabled_ && (!parent_ || parent_->is_live()); }

  int user_id = -1;
  GLUI_CB callback;

  // Layout in content pixels: window pixels plus the window's scroll, y
  // growing downwards. Valid after the window laid itself out.
  int x_abs = 0, y_abs = 0, w = 0, h = 0;

  // The parts a control kind overrides.
  virtual void update_size();                        // sets w and h from the content
  virtual bool hit(int x, int y) const;              // content (x, y) is on the control
  virtual void draw() {}                             // draws at x_abs, y_abs
  virtual bool takes_input() const { return false; } // mouse goes to this control
  virtual bool is_container() const { return false; }
  virtual bool children_visible() const { return true; }
  virtual void place_children() {}                   // containers: positions children
  virtual void mouse_down(int, int) {}
  virtual void mouse_held(int, int, bool) {}
  virtual void mouse_up(int, int, bool) {}
  virtual bool wheel(int) { return false; }          // true when it scrolled
  virtual void key(unsigned char, int) {}
  virtual void special(int, int) {}
  virtual bool wants_keyboard() const { return false; }
  virtual void deactivate() {}                       // loses the keyboard

 protected:
  friend class GLUI;
  void redraw() const;     // asks the window to draw again
  void relayout() const;   // asks the window to lay itself out and draw again
  int min_w_ = 0, min_h_ = 0;
  int alignment_ = GLUI_ALIGN_LEFT;
  bool enabled_ = true;
  std::string name_;
  void* ptr_val_ = nullptr;
  int int_val_ = 0;
  float float_val_ = 0;
  std::string text_;

 private:
  friend class GLUI_Node;
  GLUI* glui_ = nullptr;
  GLUI_Control* parent_ = nullptr;
};

// A framed (or unframed) group of controls, with an optional label.
class GLUI_Panel : public GLUI_Control {
 public:
  GLUI_Panel(GLUI_Node* parent, const char* name, int type = GLUI_PANEL_EMBOSSED);
  void update_size() override;
  void draw() override;
  bool is_container() const override { return true; }
  void place_children() override;

 protected:
  virtual int top_room() const;   // room above the children (frame and label)
  void draw_bars();               // the bars between columns
  int type_;
  struct Column {
    std::vector<GLUI_Control*> items;
    int x = 0, w = 0, h = 0;
    bool bar = false;
  };
  std::vector<Column> columns_;
};

// A panel whose children are hidden until its header is clicked open.
class GLUI_Rollout : public GLUI_Panel {
 public:
  GLUI_Rollout(GLUI_Node* parent, const char* name, int open = true, int type = GLUI_PANEL_EMBOSSED);
  void open();
  void close();
  bool is_open() const { return open_; }
  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  bool children_visible() const override { return open_; }
  bool hit(int x, int y) const override;
  void mouse_up(int x, int y, bool inside) override;

 protected:
  int top_room() const override;

 private:
  bool open_;
};

// Starts a new column in its container, with or without a vertical bar.
class GLUI_Column : public GLUI_Control {
 public:
  explicit GLUI_Column(GLUI_Node* parent, int draw_bar = true);
  bool draws_bar() const { return bar_; }
  void update_size() override { w = h = 0; }

 private:
  bool bar_;
};

class GLUI_Separator : public GLUI_Control {
 public:
  explicit GLUI_Separator(GLUI_Node* parent);
  void update_size() override;
  void draw() override;
};

class GLUI_StaticText : public GLUI_Control {
 public:
  GLUI_StaticText(GLUI_Node* parent, const char* text);
  using GLUI_Control::set_text;
  void set_text(const char* text) override;
  const char* get_text() const override { return name_.c_str(); }
  void update_size() override;
  void draw() override;
};

class GLUI_Button : public GLUI_Control {
 public:
  GLUI_Button(GLUI_Node* parent, const char* name, int id = -1, GLUI_CB cb = GLUI_CB());
  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_down(int x, int y) override;
  void mouse_held(int x, int y, bool inside) override;
  void mouse_up(int x, int y, bool inside) override;

 private:
  bool pressed_ = false;
};

class GLUI_Checkbox : public GLUI_Control {
 public:
  GLUI_Checkbox(GLUI_Node* parent, const char* name, int* live_var = nullptr, int id = -1,
                GLUI_CB cb = GLUI_CB());
  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_up(int x, int y, bool inside) override;
};

// A group of radio buttons; its value is the index of the chosen button.
class GLUI_RadioGroup : public GLUI_Control {
 public:
  GLUI_RadioGroup(GLUI_Node* parent, int* live_var = nullptr, int id = -1, GLUI_CB cb = GLUI_CB());
  void update_size() override;
  bool is_container() const override { return true; }
  void place_children() override;
};

class GLUI_RadioButton : public GLUI_Control {
 public:
  GLUI_RadioButton(GLUI_RadioGroup* group, const char* name);
  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_up(int x, int y, bool inside) override;

 private:
  GLUI_RadioGroup* group_;
  int index_;
};

// A one-line edit field for a text, an int or a float.
class GLUI_EditText : public GLUI_Control {
 public:
  GLUI_EditText(GLUI_Node* parent, const char* name, std::string& live_var, int id = -1,
                GLUI_CB cb = GLUI_CB());
  GLUI_EditText(GLUI_Node* parent, const char* name, int* live_var, int id = -1, GLUI_CB cb = GLUI_CB());
  GLUI_EditText(GLUI_Node* parent, const char* name, float* live_var, int id = -1,
                GLUI_CB cb = GLUI_CB());
  // A field for a double: for values such as map coordinates, whose digits a
  // float would lose.
  GLUI_EditText(GLUI_Node* parent, const char* name, double* live_var, int id = -1,
                GLUI_CB cb = GLUI_CB());
  GLUI_EditText(GLUI_Node* parent, const char* name, int data_type = GLUI_EDITTEXT_TEXT,
                void* live_var = nullptr, int id = -1, GLUI_CB cb = GLUI_CB());

  void set_int_limits(int low, int high, int limit_type = GLUI_LIMIT_CLAMP);
  void set_float_limits(double low, double high, int limit_type = GLUI_LIMIT_CLAMP);
  int get_data_type() const { return data_type_; }

  int get_int_val() const override;
  void set_int_val(int value) override;
  float get_float_val() const override;
  void set_float_val(float value) override;
  double get_double_val() const;
  void set_double_val(double value);
  const char* get_text() const override;
  using GLUI_Control::set_text;
  void set_text(const char* text) override;

  // What the field shows while it is not edited: a text as far as it fits; a
  // number whole, or where it does not fit, with fewer digits followed by the
  // mark '~' (the whole value shows when the field is clicked into).
  std::string displayed_text() const;
  // Typed input is taken only when all of it is a number (a decimal comma is
  // read as a point). What became of the last input, shown by the box's
  // colour until the value changes again: refused input keeps the value
  // before it, a value past the limits is clamped to the nearer one (and
  // told to GLUI_Master's on_input_clamped).
  enum InputState { INPUT_TAKEN, INPUT_REFUSED, INPUT_CLAMPED };
  InputState input_state() const { return input_state_; }
  // Why the last input was refused ("'abc' is no number", "it is empty",
  // or what the check said); empty while the input is not refused. Each
  // refusal is also told to GLUI_Master's on_input_refused.
  const std::string& refusal() const { return refusal_; }
  // A number a number field cannot use although it is one: the check gives
  // the reason for a value it refuses, an empty text for one it takes. A
  // refused value leaves the field's value as it was.
  void set_check(std::function<std::string(double)> check) { check_ = std::move(check); }
  // A text field that holds one number or nothing: other input is refused
  // as in a number field; a number is kept as the field writes numbers.
  void set_number_text(bool on) { number_text_ = on; }
  // Editing state, for drawing and for tests.
  bool is_editing() const { return editing_; }
  const std::string& edit_buffer() const { return buffer_; }
  int caret() const { return caret_; }
  int selection_start() const { return std::min(sel_anchor_, caret_); }
  int selection_end() const { return std::max(sel_anchor_, caret_); }
  int first_shown() const { return first_shown_; }

  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  bool wants_keyboard() const override { return true; }
  void mouse_down(int x, int y) override;
  void mouse_held(int x, int y, bool inside) override;
  void key(unsigned char key, int modifiers) override;
  void special(int key, int modifiers) override;
  void deactivate() override;

 private:
  std::string shown_text() const;   // the value as the field shows it
  void commit();                    // takes the buffer as the new value
  int box_x() const;                // left edge of the text box
  int char_at(int x) const;         // caret index nearest to a window x
  void erase_selection();
  void scroll_to_caret();
  mutable std::string value_text_;  // get_text() of int and float fields
  int data_type_;
  int limit_type_ = GLUI_LIMIT_NONE;
  double low_ = 0, high_ = 0;
  double double_val_ = 0;
  bool editing_ = false;
  bool number_text_ = false;
  InputState input_state_ = INPUT_TAKEN;
  std::string refusal_;
  std::function<std::string(double)> check_;
  void refuse(std::string reason);
  std::string buffer_;
  int caret_ = 0, sel_anchor_ = 0, first_shown_ = 0;
};

// A drop-down choice; its value is the id of the chosen item.
class GLUI_Listbox : public GLUI_Control {
 public:
  GLUI_Listbox(GLUI_Node* parent, const char* name, int* live_var = nullptr, int id = -1,
               GLUI_CB cb = GLUI_CB());
  struct Item {
    int id;
    std::string text;
  };
  void add_item(int id, const char* text);
  bool delete_item(int id);
  bool delete_item(const char* text);
  void delete_all();
  const std::vector<Item>& items() const { return items_; }
  const Item* current_item() const;   // the item whose id is the value, or none
  bool is_open() const { return open_; }

  void update_size() override;
  void draw() override;
  void draw_popup();
  bool takes_input() const override { return true; }
  void mouse_down(int x, int y) override;
  // The open drop-down takes the mouse first; true when it used the event.
  bool popup_mouse(int button, int state, int x, int y);
  void deactivate() override { open_ = false; }
  int popup_top() const;   // window y of the drop-down's first item

 private:
  int box_x() const;
  std::vector<Item> items_;
  bool open_ = false;
  int hover_ = -1;        // item under the pointer in the drop-down
  int hover_first_ = 0;   // first item the drop-down shows
};

// A list of text lines with an optional scroll bar. Its callback runs on every
// click on a line, also on the current one.
class GLUI_List : public GLUI_Control {
 public:
  GLUI_List(GLUI_Node* parent, bool scrollbar = false, int id = -1, GLUI_CB cb = GLUI_CB());
  struct Item {
    int id;
    std::string text;
  };
  void add_item(int id, const char* text);
  bool delete_item(int id);
  void delete_all();
  int get_current_item() const { return curr_line_; }   // line index, -1 for none
  void set_current_item(int line);
  const Item* get_item_ptr(int id) const;
  const std::vector<Item>& items() const { return items_; }
  int get_start_line() const { return start_line_; }
  void set_start_line(int line);
  int visible_lines() const;
  // The callback runs with `object` as the control (for controls made of a list).
  void set_object_callback(GLUI_CB cb, GLUI_Control* object);
  // For lines of a name and a value: a line too long for the list keeps its
  // last word whole and shortens what comes before it.
  void set_keep_last_word(bool on) { keep_last_word_ = on; }
  // A line as the list shows it, cut to the list's width.
  std::string displayed_text(int line) const;
  GLUI_Control* associated_object = nullptr;

  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_down(int x, int y) override;
  void mouse_held(int x, int y, bool inside) override;
  void mouse_up(int x, int y, bool inside) override;
  bool wheel(int direction) override;

 private:
  bool has_bar() const { return scrollbar_ && int(items_.size()) > visible_lines(); }
  void drag_bar(int y);
  std::vector<Item> items_;
  bool scrollbar_;
  bool keep_last_word_ = false;
  int curr_line_ = -1, start_line_ = 0;
  enum { NONE, LINE, BAR_UP, BAR_DOWN, BAR_DRAG } grab_ = NONE;
  GLUI_CB object_cb_;
};

// An arcball that rotates a 4x4 matrix (16 floats, column-major).
class GLUI_Rotation : public GLUI_Control {
 public:
  GLUI_Rotation(GLUI_Node* parent, const char* name, float* live_var = nullptr, int id = -1,
                GLUI_CB cb = GLUI_CB());
  void set_spin(float factor) { spin_ = factor; }
  void reset();
  void get_float_array_val(float* out) const;
  void set_float_array_val(const float* in);

  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_down(int x, int y) override;
  void mouse_held(int x, int y, bool inside) override;
  void mouse_up(int x, int y, bool inside) override;

 private:
  float* matrix();
  const float* matrix() const;
  void sphere_point(int x, int y, float out[3]) const;
  float own_[16];
  float spin_ = 1.0f;
  float last_[3] = {0, 0, 1};
};

// Drags one or two floats (x and y, or z) by mouse movement.
class GLUI_Translation : public GLUI_Control {
 public:
  GLUI_Translation(GLUI_Node* parent, const char* name, int trans_type, float* live_var = nullptr,
                   int id = -1, GLUI_CB cb = GLUI_CB());
  void set_speed(float speed) { speed_ = speed; }
  float get_x() const;
  float get_y() const;
  float get_z() const;
  void set_x(float v);
  void set_y(float v);
  void set_z(float v);

  void update_size() override;
  void draw() override;
  bool takes_input() const override { return true; }
  void mouse_down(int x, int y) override;
  void mouse_held(int x, int y, bool inside) override;
  void mouse_up(int x, int y, bool inside) override;

 private:
  float* values();
  const float* values() const;
  int kind_;
  float speed_ = 1.0f;
  float own_[2] = {0, 0};
  int last_x_ = 0, last_y_ = 0;
  bool dragging_ = false;
};

// One window of controls: a subwindow docked to an edge of a GLUT window or
// a top-level window. A window made directly (not by GLUI_Master) has no
// GLUT window; it lays out and takes events all the same.
class GLUI : public GLUI_Node {
 public:
  GLUI();
  ~GLUI() override;

  void add_control(GLUI_Control* control) override;
  GLUI_Panel* get_main_panel() { return main_panel_; }

  // The GLUT window that is redrawn after every control change.
  void set_main_gfx_window(int window_id) { main_gfx_window_ = window_id; }
  int get_main_gfx_window() const { return main_gfx_window_; }
  int get_glut_window_id() const { return window_id_; }
  // Closes the window; it is destroyed once the running callback has returned.
  void close();
  // Runs when the window manager closes this top-level window; the window is
  // destroyed after it, as by close().
  std::function<void()> on_window_close;
  bool is_closing() const { return closing_; }
  void sync_live();   // draws again so the live variables show
  void refresh();     // lays out again and draws

  // Content size (after layout) and the visible window size.
  int content_w();
  int content_h();
  void set_window_size(int w, int h);
  int window_w() const { return win_w_; }
  int window_h() const { return win_h_; }
  int get_scroll() const { return scroll_; }
  void set_scroll(int y);

  // Events in window pixels; the GLUT callbacks land here.
  void mouse(int button, int state, int x, int y);
  void motion(int x, int y);
  void keyboard(unsigned char key, int x, int y, int modifiers = 0);
  void special(int key, int x, int y, int modifiers = 0);
  // Draws everything into the current GL context (window pixels, y down).
  void draw();

  GLUI_Control* active_control() const { return active_; }
  GLUI_Control* find_control(int x, int y);   // the input control at content (x, y)
  void deactivate_current();
  void layout();
  void post_redisplay() const;
  void post_relayout();
  void open_popup(GLUI_Listbox* box) { popup_ = box; }
  GLUI_Listbox* popup() const { return popup_; }

  // Set by GLUI_Master.
  int window_id_ = 0;
  int dock_ = 0;           // 0 for a top-level window
  int docked_w_ = -1, docked_h_ = -1;   // content size when last docked
  int drawn_w_ = -1, drawn_h_ = -1;     // window size when last drawn; -1 after a resize
  int parent_window_ = 0;
  // Text drawing state of this window's GL context.
  unsigned font_lists_ = 0, font_atlas_ = 0;
  bool atlas_tried_ = false;
  std::vector<float> text_quads_;

 private:
  int scroll_bar_w() const;
  GLUI_Panel* main_panel_;
  GLUI_Control* active_ = nullptr;   // holds the mouse (and the keyboard for fields)
  GLUI_Listbox* popup_ = nullptr;
  bool pressed_ = false;
  bool dragging_bar_ = false;
  bool needs_layout_ = true;
  bool closing_ = false;
  int main_gfx_window_ = 0;
  int win_w_ = 0, win_h_ = 0;
  int scroll_ = 0;
};

// The master object: makes windows, docks subwindows and sees the main
// window's events first.
class GLUI_Master_Object {
 public:
  GLUI* create_glui(const char* name, long flags = 0, int x = -1, int y = -1);
  GLUI* create_glui_subwindow(int parent_window, long flags = 0);

  // Register the handlers on the current GLUT window through the master,
  // which lays the subwindows out before the handlers run.
  void set_glutReshapeFunc(void (*f)(int, int));
  void set_glutKeyboardFunc(void (*f)(unsigned char, int, int));
  void set_glutSpecialFunc(void (*f)(int, int, int));
  void set_glutMouseFunc(void (*f)(int, int, int, int));
  // The window's own drawing; it ends with its buffer swap. A window whose
  // size changed draws once more after its first frame at the new size.
  void set_glutDisplayFunc(void (*f)());
  // Whether every window that holds controls, and every window that draws
  // through the master, has drawn its frames at its present size.
  bool frames_drawn() const;

  // The part of the current window that its subwindows leave free, in GL
  // viewport coordinates.
  void get_viewport_area(int* x, int* y, int* w, int* h);
  void auto_set_viewport();
  void sync_live_all();
  void close_all();
  // Told of every input an edit field refuses, with the field and the
  // reason, so that the program can show why.
  std::function<void(GLUI_EditText&, const std::string&)> on_input_refused;
  // Told of every input an edit field clamps to its limits, with the field
  // (holding the value it took) and the text typed.
  std::function<void(GLUI_EditText&, const std::string&)> on_input_clamped;

  GLUI* find_glui(int window_id) const;
  const std::vector<GLUI*>& windows() const { return windows_; }
  // Lays the subwindows of a GLUT window out and runs its reshape handler.
  void reshape_window(int window_id, int w, int h);
  // Destroys the windows closed meanwhile (runs after the callback).
  void destroy_closed();
  void window_closed(GLUI* glui);

 private:
  struct Host {
    int window = 0;
    void (*reshape)(int, int) = nullptr;
    void (*keyboard)(unsigned char, int, int) = nullptr;
    void (*special)(int, int, int) = nullptr;
    void (*mouse)(int, int, int, int) = nullptr;
    void (*display)() = nullptr;
    int vx = 0, vy = 0, vw = 0, vh = 0;
    int w = 0, h = 0;
    int drawn_w = -1, drawn_h = -1;   // as GLUI::drawn_w_
  };
  Host& host(int window);
  const Host* find_host(int window) const;
  static void host_reshape(int w, int h);
  static void host_keyboard(unsigned char key, int x, int y);
  static void host_special(int key, int x, int y);
  static void host_mouse(int button, int state, int x, int y);
  static void host_display();
  void init_glut_options();
  std::vector<GLUI*> windows_;
  std::vector<Host> hosts_;
  bool options_set_ = false;
  bool destroy_pending_ = false;
};

extern GLUI_Master_Object GLUI_Master;

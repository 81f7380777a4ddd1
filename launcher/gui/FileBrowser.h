// A control that lists the current folder: sub-folders (marked with a
// leading '/') and the files whose ending is accepted. Choosing a file
// records its name and runs the control's callback; choosing a folder makes
// it the current folder and lists it. The list is ordered: "/.", "/..", then
// the other entries by name, so the first item is always the folder itself.
// The folder's path shows above the list. A click that comes within the
// double-click time after the list changed was aimed at the list before
// (the second click of a double click on a folder) and does nothing.
// Made with new on its parent, as every control.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "GLUI.h"

class FileBrowser : public GLUI_Panel {
 public:
  FileBrowser(GLUI_Node* parent, const char* name, int id = -1, GLUI_CB cb = GLUI_CB());

  // Keeps the first 4 characters of the text; at most 16 endings.
  void add_extension(const char* text);
  bool matches_extension(const char* name) const;
  void refresh() { read_directory(current_dir.c_str()); }
  // Lists the process's current folder; a null text does nothing.
  void read_directory(const char* text);
  // The list's callback: acts on the chosen item.
  void list_callback();
  void set_list_height(int n);
  void set_list_width(int n);
  // The folder's path as the line above the list shows it.
  const char* shown_folder() const;

  GLUI_List* list = nullptr;
  GLUI_StaticText* folder = nullptr;
  std::chrono::milliseconds double_click_time{500};
  // What the double-click time is measured by (a test sets its own clock).
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
  std::string current_dir;
  std::string file;   // the name chosen last
  bool allow_change_dir = true;
  int extension_count = 0;
  char extensions[16][5] = {};

 private:
  void show_folder();
  std::chrono::steady_clock::time_point listed_at_{};
  int list_width_ = 140;
};

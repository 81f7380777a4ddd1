// A control that lists a folder, at first the process's current one:
// sub-folders (marked with a leading '/') and the files whose ending is
// accepted. Choosing a file records its name and runs the control's callback;
// choosing a folder lists that folder. The process's current folder never
// changes: names chosen or typed are read from the listed folder by its path. The list is ordered: "/.", "/..", then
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
  // Lists the folder current_dir names; a null text does nothing.
  void read_directory(const char* text);
  // Lists the folder the name leads to from the listed one (or the absolute
  // one); false, after a message, when it cannot be listed.
  bool enter_folder(const std::string& name);
  // The absolute path of a name as the listed folder reads it.
  std::string path_of(const std::string& name) const;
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
  std::string current_dir;   // the absolute path of the listed folder
  std::string file;          // the name chosen last, in that folder
  bool allow_change_dir = true;
  int extension_count = 0;
  char extensions[16][5] = {};

 private:
  void show_folder();
  std::chrono::steady_clock::time_point listed_at_{};
  int list_width_ = 140;
};

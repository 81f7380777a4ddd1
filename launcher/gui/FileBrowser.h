// A control that lists the current folder: sub-folders (marked with a
// leading '/') and the files whose ending is accepted. Choosing a file
// records its name and runs the control's callback; choosing a folder makes
// it the current folder and lists it. The list is ordered: "/.", "/..", then
// the other entries by name, so the first item is always the folder itself.
// Made with new on its parent, as every control.
#pragma once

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

  GLUI_List* list = nullptr;
  std::string current_dir;
  std::string file;   // the name chosen last
  bool allow_change_dir = true;
  int extension_count = 0;
  char extensions[16][5] = {};
};

/*
 * Checks a tool's command against what the user can see. It walks the control trees of the three
 * panels, gathers field texts, list words and chosen list-box entries, and then looks for each
 * argument value among them. Values that match nothing are returned in command order. The panels
 * are read when the function is called, so they must still be in the state the command was built
 * from.
 */
#include "ShownCommand.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "GLUI.h"
#include "LauncherState.h"
#include "NumberText.h"
#include "ToolCommand.h"

namespace {

struct Shown {
  std::vector<std::string> texts;    // field texts and list words, as shown
  std::vector<std::string> entries;  // chosen list-box entries
};

// Walks the tree depth first. Skipping another tool's rollout also skips everything below it, so a
// value typed for that tool cannot vouch for this one. The rollout index is the id less the first
// tool's id: with 96 as the first, tool 99 owns index 3.
void collect(const GLUI_Node* node, int id, Shown& shown) {
  for (const GLUI_Control* c : node->children()) {
    bool other_tool = false;
    for (int i = 0; i < launcher_tables::kToolCount; ++i)
      other_tool = other_tool || (c == controls.tool_rollout[i] && i != id - launcher_tables::kFirstTool);
    if (other_tool) continue;
    if (auto* f = dynamic_cast<const GLUI_EditText*>(c)) {
      shown.texts.emplace_back(f->get_text());
    } else if (auto* box = dynamic_cast<const GLUI_Listbox*>(c)) {
      if (const GLUI_Listbox::Item* item = box->current_item()) shown.entries.push_back(item->text);
    } else if (auto* list = dynamic_cast<const GLUI_List*>(c)) {
      for (const GLUI_List::Item& item : list->items()) {
        // An item can hold an option and its value, which the command sends as separate arguments,
        // so each word is kept on its own.
        std::istringstream words(item.text);
        for (std::string w; words >> w;) shown.texts.push_back(w);
      }
    }
    collect(c, id, shown);
  }
}

bool is_number(const std::string& s, double* v) { return numtext::read_whole_number(s, *v); }

// A list-box entry as the command writes it: "US survey feet" as survey_feet.
bool names_entry(const std::string& entry, const std::string& value) {
  std::string words = entry;
  for (char& ch : words) ch = ch == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(ch)));
  std::string lower = value;
  for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  // The value may be the tail of the entry, but only from a word boundary: "survey_feet" and
  // "feet" match "us_survey_feet", while "eet" does not, because of the added underscore.
  return lower == words || (words.size() > lower.size() && words.ends_with("_" + lower));
}

bool shown_as(const std::string& text, const std::string& value) {
  // Without this, an empty field would match any value that ends in a slash.
  if (text.empty()) return false;
  double a = 0, b = 0;
  // Two numbers are compared by value alone, so a field showing "2.50" covers an argument of 2.5.
  if (is_number(value, &a) && is_number(text, &b)) return a == b;
  // A name joined to a folder; a UTM zone with its hemisphere letter.
  return text == value || value.ends_with("/" + text) ||
         (value.size() == text.size() + 1 && value.starts_with(text) && (value.back() == 'N' || value.back() == 'M'));
}

}  // namespace

std::vector<std::string> values_not_shown(int id, const ToolCommand& command) {
  Shown shown;
  for (GLUI* panel : {controls.bottom_panel, controls.left_panel, controls.right_panel})
    if (panel) collect(panel->get_main_panel(), id, shown);
  std::vector<std::string> missing;
  for (size_t i = 1; i < command.argv.size(); ++i) {
    const std::string& value = command.argv[i];
    double number = 0;
    // A leading minus marks an option name unless the whole argument reads as a number; -120.5 is
    // a value and must be shown.
    if (value.starts_with("-") && !is_number(value, &number)) continue;   // an option name
    if (command.list_mode && value == list_file_path()) continue;        // the launcher's own list
    const bool found =
        std::any_of(shown.texts.begin(), shown.texts.end(), [&](const std::string& t) { return shown_as(t, value); }) ||
        std::any_of(shown.entries.begin(), shown.entries.end(),
                    [&](const std::string& e) { return shown_as(e, value) || names_entry(e, value); });
    if (!found) missing.push_back(value);
  }
  return missing;
}

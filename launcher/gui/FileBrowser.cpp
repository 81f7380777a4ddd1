/*
 * Fills a list control with the sub-folders and accepted files of one folder and turns clicks into
 * a file choice or a new listing. The state it hangs on is current_dir: enter_folder() sets it
 * only once the target has resolved to a folder, and read_directory() then lists it and notes the
 * time. list_callback() holds that time against the clock, then records a file name and runs the
 * callback or goes on through enter_folder().
 */
#include "FileBrowser.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "Draw.h"
#include "WindowMessages.h"

namespace {
std::string process_folder() {
  std::vector<char> buf(4096);
  // ERANGE alone means the buffer is too small, so it doubles; after another failure the root is
  // listed.
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  return buf.data();
}
}  // namespace

FileBrowser::FileBrowser(GLUI_Node* parent, const char* name, int id, GLUI_CB cb)
    : GLUI_Panel(parent, name, GLUI_PANEL_NONE), current_dir(process_folder()) {
  user_id = id;
  callback = std::move(cb);
  folder = new GLUI_StaticText(this, "");
  list = new GLUI_List(this, true, id);
  list->set_object_callback(GLUI_CB([](GLUI_Control* c) { static_cast<FileBrowser*>(c)->list_callback(); }),
                            this);
  // No ending is registered yet, so this first listing takes in all files; refresh() applies
  // endings added later.
  read_directory(current_dir.c_str());
}

void FileBrowser::add_extension(const char* text) {
  if (extension_count >= 16 || !text) return;
  // strncpy() writes no terminator when the text has 4 characters or more, as '.laz' has, so the
  // fifth byte is set by hand.
  std::strncpy(extensions[extension_count], text, 4);
  extensions[extension_count][4] = '\0';
  ++extension_count;
}

bool FileBrowser::matches_extension(const char* name) const {
  if (extension_count == 0) return true;
  const char* dot = std::strrchr(name, '.');
  const char* ending = dot ? dot : name;
  for (int i = 0; i < extension_count; ++i)
    if (std::strcmp(ending, extensions[i]) == 0) return true;
  return false;
}

namespace {
bool is_folder(int dir_fd, const dirent* e) {
  if (e->d_type == DT_DIR) return true;
  // Some file systems give no type, and a link gives only its own; fstatat() follows the link, and
  // a dangling one counts as no folder.
  if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) return false;
  struct stat st;
  return fstatat(dir_fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// "." first, ".." second, then by name, folders among the files.
int rank(const std::string& item) {
  if (item == "/.") return 0;
  if (item == "/..") return 1;
  return 2;
}
}  // namespace

void FileBrowser::read_directory(const char* text) {
  if (!text) return;
  list->delete_all();
  listed_at_ = clock();
  show_folder();
  DIR* dir = opendir(current_dir.c_str());
  if (!dir) {
    show_message("ERROR: cannot list the folder '%s': %s", current_dir.c_str(), std::strerror(errno));
    return;
  }
  std::vector<std::string> items;
  // readdir() returns null at the end and on failure, told apart by errno alone. It is cleared
  // again after each entry because a failed fstatat() in is_folder() may have set it.
  errno = 0;
  while (const dirent* e = readdir(dir)) {
    if (is_folder(dirfd(dir), e))
      items.push_back(std::string("/") + e->d_name);
    else if (matches_extension(e->d_name))
      items.emplace_back(e->d_name);
    errno = 0;
  }
  if (errno != 0) show_message("ERROR: listing the folder stopped: %s", std::strerror(errno));
  closedir(dir);
  std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    // The leading slash is left out, so '/data' sorts as 'data', between 'a.las' and 'points.laz'.
    return std::string_view(a).substr(a[0] == '/') < std::string_view(b).substr(b[0] == '/');
  });
  for (size_t i = 0; i < items.size(); ++i) list->add_item(static_cast<int>(i), items[i].c_str());
}

void FileBrowser::list_callback() {
  const int line = list->get_current_item();
  if (clock() - listed_at_ < double_click_time) {
    list->set_current_item(-1);
    return;
  }
  if (line <= 0) return;
  const std::string text = list->items()[line].text;
  if (text[0] != '/') {
    file = text;
    execute_callback();
  } else if (allow_change_dir) {
    enter_folder(text.substr(1));
  }
}

std::string FileBrowser::path_of(const std::string& name) const {
  if (!name.empty() && name[0] == '/') return name;
  // The root already ends in a slash: 'data' there gives '/data', not '//data'.
  return current_dir == "/" ? "/" + name : current_dir + "/" + name;
}

bool FileBrowser::enter_folder(const std::string& name) {
  // The folder's own path, with its links and ".." resolved as the system
  // resolves them; a path too long to open by name is refused.
  const std::string path = path_of(name);
  char resolved[PATH_MAX];
  struct stat st;
  // PATH_MAX counts the terminator, so a path of that very length is too long. realpath() has then
  // not run, which is why the message takes ENAMETOOLONG instead of errno.
  if (path.size() >= PATH_MAX || !realpath(path.c_str(), resolved)) {
    show_message("ERROR: cannot change to folder '%s': %s", name.c_str(),
                 std::strerror(path.size() >= PATH_MAX ? ENAMETOOLONG : errno));
    return false;
  }
  if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    show_message("ERROR: cannot change to folder '%s': %s", name.c_str(), std::strerror(ENOTDIR));
    return false;
  }
  current_dir = resolved;
  read_directory(current_dir.c_str());
  return true;
}

void FileBrowser::set_list_height(int n) {
  if (list) list->set_h(n);
}

void FileBrowser::set_list_width(int n) {
  if (list) list->set_w(n);
  list_width_ = n;
  show_folder();
}

const char* FileBrowser::shown_folder() const { return folder->get_text(); }

// The path's end as far as it fits over the list, after "...".
void FileBrowser::show_folder() { folder->set_text(glui_draw::fitting_tail(current_dir, list_width_).c_str()); }

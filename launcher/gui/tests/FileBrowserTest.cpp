// The file browser over a real folder: what it lists, in which order, and
// what choosing an item does.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "FileBrowser.h"
#include "LauncherTables.h"
#include "TestKit.h"

namespace {

std::vector<std::string> texts(const GLUI_List* list) {
  std::vector<std::string> out;
  for (const auto& item : list->items()) out.push_back(item.text);
  return out;
}

struct Browser : ::testing::Test {
  testkit::TempDir dir;
  std::filesystem::path was = std::filesystem::current_path();
  GLUI glui;
  std::vector<int> ids;
  FileBrowser* browser = nullptr;
  std::chrono::steady_clock::time_point now{};

  void SetUp() override {
    for (const char* f : {"a.las", "b.LAS", "c.Las", "d", "e.laz", "f.txt"}) testkit::writeFile(dir / f, "x");
    std::filesystem::create_directory(dir / "sub");
    testkit::writeFile(dir / "sub" / "g.laz", "x");
    std::filesystem::current_path(dir.path());
    browser = new FileBrowser(&glui, "", 3, GLUI_CB([this](int id) { ids.push_back(id); }));
    for (const char* e : {".las", ".LAS", ".laz", ".LAZ"}) browser->add_extension(e);
    browser->clock = [this] { return now; };
    browser->refresh();
    now += std::chrono::seconds(1);
  }
  void TearDown() override { std::filesystem::current_path(was); }
  // Chooses a line a second after the last choice.
  void choose(int line) { choose_after(line, std::chrono::seconds(1)); }
  void choose_after(int line, std::chrono::milliseconds wait) {
    now += wait;
    browser->list->set_current_item(line);
    browser->list_callback();
  }
};

TEST_F(Browser, ListsFoldersAndAcceptedEndingsInAFixedOrder) {
  EXPECT_EQ(texts(browser->list), (std::vector<std::string>{"/.", "/..", "a.las", "b.LAS", "e.laz", "/sub"}));

  struct Case {
    std::vector<const char*> endings;
    const char* name;
    bool listed;
  } cases[] = {
      {{".las", ".LAS"}, "x.las", true},  {{".las", ".LAS"}, "x.Las", false},
      {{".las"}, "las", false},           {{"d"}, "d", true},
      {{}, "anything", true},             {{".lasx"}, ".las", true},   // only 4 characters are kept
      {{".las"}, "x.tar.las", true},      {{".las"}, "x.las.gz", false},
  };
  for (const Case& c : cases) {
    GLUI other;
    auto* b = new FileBrowser(&other, "");
    for (const char* e : c.endings) b->add_extension(e);
    EXPECT_EQ(b->matches_extension(c.name), c.listed) << c.name;
  }
}

TEST_F(Browser, ChoosingActsOnFilesAndFolders) {
  choose(0);   // the folder itself
  EXPECT_EQ(browser->current_dir, dir.path().string());
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(browser->file.empty());

  choose(3);
  EXPECT_EQ(browser->file, "b.LAS");
  EXPECT_EQ(ids, std::vector<int>{3}) << "the browser's callback with its id";

  choose(5);   // "/sub"
  EXPECT_EQ(browser->current_dir, (dir.path() / "sub").string());
  EXPECT_EQ(std::filesystem::current_path(), dir.path()) << "the process's folder stays";
  EXPECT_EQ(texts(browser->list), (std::vector<std::string>{"/.", "/..", "g.laz"}));
  choose(2);
  EXPECT_EQ(browser->path_of(browser->file), (dir.path() / "sub" / "g.laz").string());
  choose(1);   // "/.."
  EXPECT_EQ(browser->current_dir, dir.path().string());
  EXPECT_EQ(texts(browser->list).size(), 6u);
  EXPECT_EQ(ids.size(), 2u) << "folders call no callback";

  browser->allow_change_dir = false;
  choose(5);
  EXPECT_EQ(browser->current_dir, dir.path().string());

  // A folder whose path is too long to open by name is refused.
  browser->allow_change_dir = true;
  EXPECT_FALSE(browser->enter_folder(std::string(5000, 'x')));
  EXPECT_EQ(browser->current_dir, dir.path().string());
}

// The second click of a double click on a folder lands on the new list: it
// neither chooses a file nor goes on to another folder; after the
// double-click time a click acts again. The line above the list names the
// folder, its end where the whole path does not fit.
TEST_F(Browser, AClickOnAListJustChangedDoesNothing) {
  using std::chrono::milliseconds;
  const auto names = [&](const std::string& shown, const std::filesystem::path& folder) {
    const std::string path = folder.string();
    return shown == path || (shown.rfind("...", 0) == 0 && shown.size() > 3 &&
                             path.compare(path.size() - (shown.size() - 3), std::string::npos, shown, 3) == 0);
  };
  EXPECT_TRUE(names(browser->shown_folder(), dir.path())) << browser->shown_folder();
  choose(5);   // "/sub"
  ASSERT_EQ(browser->current_dir, (dir.path() / "sub").string());
  EXPECT_TRUE(names(browser->shown_folder(), dir.path() / "sub")) << browser->shown_folder();
  choose_after(2, milliseconds(150));   // "g.laz" now under the pointer
  choose_after(1, milliseconds(150));   // "/.."
  EXPECT_TRUE(ids.empty());
  EXPECT_TRUE(browser->file.empty());
  EXPECT_EQ(browser->list->get_current_item(), -1) << "nothing shown as chosen";
  EXPECT_EQ(browser->current_dir, (dir.path() / "sub").string()) << "one level, not two";
  choose_after(2, milliseconds(600));
  EXPECT_EQ(browser->file, "g.laz");
  choose_after(1, milliseconds(150));   // choosing a file left the list as it was
  EXPECT_EQ(browser->current_dir, dir.path().string());
}

}  // namespace

// Every program and library of the project opens a file by name for reading
// in one way (InputFileOpen.h) and writes one in one way (OutputFile.h, and
// on tavenor's Qt side TKqSafeFile). This reads the project's own sources and
// names every other call that opens, creates or renames a file by its name.
// Tests, fuzz targets, benchmarks and the test kit are not read: they make
// the FIFOs, links and damaged files the programs are tried with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The calls looked for, on code with its comments and texts blanked.
struct Call {
  const char* kind;
  std::regex pattern;
};

const std::vector<Call>& calls() {
  static const std::vector<Call> list = {
      {"fopen", std::regex(R"((^|[^\w])(fopen|fopen64|freopen|freopen64)\s*\()")},
      {"open", std::regex(R"((^|[^\w:])::(open|open64|openat|openat64|creat|creat64)\s*\()")},
      {"open", std::regex(R"((^|[^\w:.>])(openat|openat64|creat|creat64)\s*\()")},
      {"file stream", std::regex(R"(\b(basic_)?(ifstream|ofstream|fstream)\b)")},
      {"rename", std::regex(R"((^|[^\w])rename(at|at2)?\s*\()")},
      {"QSaveFile", std::regex(R"(\bQSaveFile\b)")},
      {"QFile written", std::regex(R"(open\s*\(.*\b(WriteOnly|ReadWrite|Append|Truncate)\b)")},
  };
  return list;
}

// The few places allowed to open or rename by name besides the one opening
// and the one writer, each with its reason. Every entry must still be needed.
struct Exception {
  const char* file;  // relative to the source tree
  const char* kind;
  const char* reason;
};

const std::vector<Exception>& exceptions() {
  static const std::vector<Exception> list = {
      {"platform/posix/InputFileOpen.cpp", "open", "the one opening for reading"},
      {"platform/posix/OutputFile.cpp", "open", "the one writer: its temporary, the device it writes in place"},
      {"platform/posix/OutputFile.cpp", "rename", "the one writer: the temporary renamed over the target"},
      {"framework/KqSafeFile.cpp", "QFile written", "tavenor's one writer, itself built on OutputFile"},
      {"platform/posix/StandardStreams.cpp", "open", "/dev/null opened in place on a closed descriptor 0, 1 or 2"},
      {"platform/posix/ProcStat.cpp", "fopen", "the kernel's /proc files of this process and its children"},
      {"platform/posix/ProcStat.cpp", "file stream", "the kernel's /proc files of this process and its children"},
      {"platform/posix/RedirectTarget.cpp", "open",
       "a console line's redirect (> and >>): written in place as output arrives, as sh does"},
      {"framework/ui/KqProjStore.cpp", "open", "a folder opened to make a rename durable (fsync); no file"},
      {"framework/ui/KqProjStore.cpp", "rename",
       "the project's automatic-save twin moved aside and back; QFile::rename never replaces a file"},
      {"framework/ui/KqLog2File.cpp", "open", "tavenor's log: each line added at its end, beside other instances"},
      {"framework/KqDataLock.cpp", "open", "the data folder's lock file, and its logs emptied by the lock's owner"},
      {"framework/KqIniFile.cpp", "open",
       "tavenor's settings, read as the damaged-settings rules say (a FIFO refused without waiting)"},
  };
  return list;
}

// The text with comments, string and character literals blanked (line ends
// kept), so that a call named in a comment or a message is not taken.
std::string code_only(const std::string& text) {
  std::string out = text;
  size_t i = 0;
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < out.size(); ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < text.size()) {
    if (text.compare(i, 2, "//") == 0) {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = text.size();
      blank(i, end);
      i = end;
    } else if (text.compare(i, 2, "/*") == 0) {
      size_t end = text.find("*/", i + 2);
      end = end == std::string::npos ? text.size() : end + 2;
      blank(i, end);
      i = end;
    } else if (text[i] == 'R' && i + 1 < text.size() && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      const size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      size_t end = text.find(close, open);
      end = end == std::string::npos ? text.size() : end + close.size();
      blank(i + 1, end);
      i = end;
    } else if (text[i] == '"' || (text[i] == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      const char quote = text[i];
      size_t k = i + 1;
      while (k < text.size() && text[k] != quote && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
      blank(i + 1, k);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return out;
}

// True when the object opened on the line is declared a TKqSafeFile in the
// same source: tavenor's one writer.
bool opens_a_safe_file(const std::string& line, const std::string& code) {
  static const std::regex opened(R"((\w+)\s*(\.|->)\s*open\s*\()");
  std::smatch m;
  if (!std::regex_search(line, m, opened)) return false;
  return std::regex_search(code, std::regex("\\bTKqSafeFile\\s+" + m[1].str() + "\\b"));
}

bool skipped_folder(const fs::path& relative) {
  static const std::set<std::string> anywhere = {"tests", "fuzz", ".git"};
  static const std::set<std::string> at_top = {"bench", "testkit", "build"};
  const std::string first = relative.begin()->string();
  if (at_top.count(first) || first.rfind("build", 0) == 0) return true;
  for (const auto& part : relative)
    if (anywhere.count(part.string())) return true;
  return false;
}

fs::path source_tree() {
  if (const char* given = std::getenv("TAV_SOURCE_TREE"); given && *given) return given;
  return TAV_SOURCE_DIR;
}

TEST(SourceOpenings, FilesAreOpenedByNameOnlyThroughTheOneOpeningAndTheOneWriter) {
  const fs::path root = source_tree();
  ASSERT_TRUE(fs::is_directory(root / "platform")) << root;
  std::vector<std::string> found;
  std::set<std::pair<std::string, std::string>> used;
  size_t read = 0;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), root);
    if (it->is_directory()) {
      if (skipped_folder(relative)) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = relative.extension().string();
    if (ext != ".cpp" && ext != ".h" && ext != ".c" && ext != ".cc" && ext != ".hpp") continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    ++read;
    const std::string code = code_only(text.str());
    std::istringstream lines(code);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
      // Every call looked for has one of these words; most lines have none.
      if (line.find("open") == std::string::npos && line.find("rename") == std::string::npos &&
          line.find("fstream") == std::string::npos && line.find("creat") == std::string::npos &&
          line.find("QSaveFile") == std::string::npos)
        continue;
      for (const Call& call : calls()) {
        if (!std::regex_search(line, call.pattern)) continue;
        if (call.kind == std::string("QFile written") && opens_a_safe_file(line, code)) continue;
        bool excepted = false;
        for (const Exception& e : exceptions())
          if (relative == e.file && call.kind == std::string(e.kind)) {
            used.insert({e.file, e.kind});
            excepted = true;
          }
        if (!excepted) found.push_back(relative.string() + ":" + std::to_string(number) + ": " + call.kind + ":" + line);
      }
    }
  }
  EXPECT_GT(read, 100u) << "the sources were not found under " << root;
  std::string said;
  for (const auto& f : found) said += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << found.size()
                             << " call(s) open or rename a file by name outside the one opening (InputFileOpen.h) and "
                                "the one writer (OutputFile.h, TKqSafeFile):\n"
                             << said;
  for (const Exception& e : exceptions())
    EXPECT_TRUE(used.count({e.file, e.kind})) << "the exception " << e.file << " (" << e.kind << ") is no longer needed";
}

}  // namespace

// Finds in C and C++ sources every place that opens, creates, copies,
// renames, links or removes a file by its name, or hands a command line to a
// shell: the C and POSIX calls (open, creat, fopen, freopen, rename, link,
// symlink, unlink, remove, with their *at and 64 forms, the mkstemp family,
// popen, system, a file opened for a posix_spawn child), std::filesystem's
// copies, renames, links and removals, the file streams and filebuf, QFile
// in every mode (the object is found, not its open()), QFile's copy, rename,
// remove and link, QSaveFile, QTemporaryFile, the image reader and writer
// given a name, and the TIFF and SQLite libraries' openings. A #define whose
// body names one of these is a place of its own. Read as tokens: a call
// split over lines is found, a word in a comment or a string is not, nor a
// member of another class that has one of these names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace srcscan {

struct Opening {
  std::string call;      // the name found: "open", "fopen", "ifstream", "QFile", "QFile::copy"
  int line;              // from 1
  std::string function;  // "Class::name" it is in, "#define NAME" for a macro, empty outside any
};

// Collects the sources' openings. A call whose name is also a member of the
// class the calling function belongs to calls that member; the members are
// known from every source added, so the headers go in with the sources.
class OpeningFinder {
 public:
  void add(const std::string& file, const std::string& source);
  // Every opening of every source added, in order, by file.
  std::map<std::string, std::vector<Opening>> openings() const;

 private:
  struct Candidate {
    Opening opening;
    std::string own_class;  // the class of the function it is in
    bool unqualified;       // may call a member of that class instead
  };
  std::map<std::string, std::vector<Candidate>> candidates_;
  std::set<std::pair<std::string, std::string>> members_;  // class, member
};

// The openings of one source on its own.
std::vector<Opening> find_openings(const std::string& source);

// A folder whose sources are not read, anywhere in the tree or only at its
// top, with the reason.
struct SkippedFolder {
  const char* name;
  bool anywhere;
  const char* reason;
};

struct TreeScan {
  std::map<std::string, std::vector<Opening>> openings;  // by path relative to the root
  size_t files_read = 0;
  std::vector<std::string> unreadable;  // sources that could not be read
  std::set<std::string> skipped_used;   // the names of the skipped folders met
};

// Reads every C and C++ source (.c .cc .cpp .cxx .h .hh .hpp .hxx .inl .ipp
// .tcc) under root, except in hidden folders, top-level build* folders and the
// skipped ones.
TreeScan scan_tree(const std::filesystem::path& root, const std::vector<SkippedFolder>& skipped);

// A place allowed to open by name: the file, the function ("" outside any,
// "#define NAME" for a macro), the call as Opening::call names it, and why.
// An entry allows one place: two alike in one function need two entries.
struct Exception {
  const char* file;
  const char* function;
  const char* call;
  const char* reason;
};

// The places alike (one file, function and call) beyond the exceptions that
// allow them: "file:line,line: call in function (2 places, 1 allowed)"; and
// the exceptions beyond the places found: "file: call in function (2
// allowed, 1 found)".
struct Verdict {
  std::vector<std::string> unlisted;
  std::vector<std::string> stale;
};

Verdict judge(const std::map<std::string, std::vector<Opening>>& openings,
              const std::vector<Exception>& exceptions);

}  // namespace srcscan

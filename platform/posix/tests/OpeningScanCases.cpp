// The source check's finder, on small sources: every way of opening a file by
// name it must find, and the look-alikes it must leave.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OpeningScan.h"
#include "TestKit.h"

namespace {

// Drives the opening finder at three levels. A table of small sources goes through find_openings
// row by row, and what comes back is compared by call, line and enclosing function. The openings
// of one source then go to judge with growing lists of exceptions, to pin down how places and
// exceptions are counted against each other and how the messages read. Last, a small folder tree
// is written to disk and read by scan_tree, which adds the choice of files and the sharing of
// class members between them. The tests share only the constant table, so they can run in any
// order.
struct Case {
  // Names the row in the trace of a failure; nothing is compared with it.
  const char* what;
  const char* source;
  const char* call;      // the one opening found; "" for none
  // Counted from 1 within source, at the called name itself, not at its arguments or the end of
  // the statement. The 0 in rows that expect nothing is not compared.
  int line;              // where it is found
  // For an opening in a class but outside its functions this is the class name, as "W" for the
  // ofstream member; for a macro it is "#define NAME"; outside any of these it is empty.
  const char* function;  // in which function
};

// A row that expects a find must hold exactly one opening, so a source with two needs splitting.
// Some rows guard a particular step of the finder. In "a constructor's body after its member
// initialisers", the brace of name_{n} must count as a plain block that leaves the declaration
// unfinished; only then does the next brace still see Reader::Reader before it and name the
// function. In the two std::remove rows the number of arguments decides: one argument is a file,
// three are a range.
const Case kCases[] = {
    // Found.
    {"plain open", "int f(const char* n) {\n  return open(n, O_RDONLY);\n}\n", "open", 2, "f"},
    {"open64", "int f(const char* n) { return open64(n, O_RDONLY); }", "open64", 1, "f"},
    {"openat", "int f(int d, const char* n) { return ::openat(d, n, O_RDONLY); }", "openat", 1, "f"},
    {"creat", "int f(const char* n) { return creat(n, 0644); }", "creat", 1, "f"},
    {"std::fopen", "FILE* f(const char* n) { return std::fopen(n, \"rb\"); }", "fopen", 1, "f"},
    {"freopen", "void f(const char* n) { freopen(n, \"r\", stdin); }", "freopen", 1, "f"},
    {"a call over three lines", "void f(const char* n) {\n  int fd = ::open(\n      n,\n      O_RDONLY);\n}",
     "open", 2, "f"},
    {"the name on one line, its arguments on the next",
     "void f(const char* n) {\n  int fd = open\n  (n, 0);\n}", "open", 2, "f"},
    {"a name split by a backslash line end", "void f(const char* n) {\n  int fd = op\\\nen(n, 0);\n}", "open",
     2, "f"},
    {"between numbers with digit separators", "void f(const char* n) { g(1'000, fopen(n, \"r\"), 2'000); }",
     "fopen", 1, "f"},
    {"after a raw string holding a quote",
     R"src(void f(const char* n) { const char* p = R"(say "hi)"; int fd = open(n, 0); })src", "open", 1, "f"},
    {"the global open's address", "auto g = &::open;", "open", 1, ""},
    {"ifstream", "void f(const std::string& n) { std::ifstream in(n); }", "ifstream", 1, "f"},
    {"ofstream declared, opened later", "struct W { std::ofstream out; };", "ofstream", 1, "W"},
    {"fstream", "void f() { std::fstream s; }", "fstream", 1, "f"},
    {"filebuf", "void f(const char* n) { std::filebuf b; b.open(n, std::ios::in); }", "filebuf", 1, "f"},
    {"QFile, the mode in a variable",
     "void f(const QString& n) {\n  QFile x(n);\n  const auto m = QIODevice::ReadOnly;\n  x.open(m);\n}",
     "QFile", 2, "f"},
    {"QFile, the mode on the next line",
     "bool C::f(const QString& n) {\n  QFile x(n);\n  return x.open(\n      QIODevice::WriteOnly);\n}",
     "QFile", 2, "C::f"},
    {"a QFile made with new", "QIODevice* f(const QString& n) { return new QFile(n); }", "QFile", 1, "f"},
    {"QFile::copy", "bool f(const QString& a, const QString& b) { return QFile::copy(a, b); }", "QFile::copy",
     1, "f"},
    {"QFile::remove", "void f(const QString& a) { QFile::remove(a); }", "QFile::remove", 1, "f"},
    {"QSaveFile", "void f(const QString& n) { QSaveFile s(n); }", "QSaveFile", 1, "f"},
    {"QTemporaryFile", "void f(const QString& n) { QTemporaryFile s(n); }", "QTemporaryFile", 1, "f"},
    {"an image reader given a name", "void f(const QString& n) { QImageReader r(n); }", "QImageReader", 1,
     "f"},
    {"copy_file", "void f(const fs::path& a) { fs::copy_file(a, a); }", "filesystem::copy_file", 1, "f"},
    {"copy_file under a using directive", "void f(const path& a) { copy_file(a, a); }", "copy_file", 1, "f"},
    {"a TIFF image opened by the library", "void f(const char* n) { TIFF* t = TIFFOpen(n, \"r\"); }",
     "TIFFOpen", 1, "f"},
    {"filesystem rename", "void f(const fs::path& a) { std::filesystem::rename(a, a); }",
     "filesystem::rename", 1, "f"},
    {"rename", "void f(const char* a, const char* b) { if (std::rename(a, b) != 0) {} }", "rename", 1, "f"},
    {"link", "void f(const char* a, const char* b) { link(a, b); }", "link", 1, "f"},
    {"unlink", "void f(const char* a) { if (ok && ::unlink(a) == 0) {} }", "unlink", 1, "f"},
    {"remove of a file", "void f(const char* a) { std::remove(a); }", "remove", 1, "f"},
    {"popen", "void f() { FILE* p = popen(\"ls\", \"r\"); }", "popen", 1, "f"},
    {"system with a copy", "void f() { std::system(\"cp a b\"); }", "system", 1, "f"},
    {"a file a child is started with",
     "void f(posix_spawn_file_actions_t* a) { posix_spawn_file_actions_addopen(a, 0, \"in\", O_RDONLY, 0); }",
     "posix_spawn_file_actions_addopen", 1, "f"},
    {"a macro that calls open", "#define OPEN_IT(n) ::open(n, \\\n    O_RDONLY)\n", "open", 1,
     "#define OPEN_IT"},
    {"a macro that names fopen", "#define MY_OPEN fopen\nvoid f() { MY_OPEN(\"a\", \"r\"); }", "fopen", 1,
     "#define MY_OPEN"},
    {"a macro that makes a stream", "#define READ_IT(n) std::ifstream in(n)\n", "ifstream", 1,
     "#define READ_IT"},
    {"a destructor", "Reader::~Reader() { ::unlink(temp_); }", "unlink", 1, "Reader::~Reader"},
    {"a constructor's body after its member initialisers",
     "Reader::Reader(const char* n) : fd_(-1), name_{n} { fd_ = ::open(n, 0); }", "open", 1,
     "Reader::Reader"},
    {"a function defined in its class", "namespace a {\nclass R {\n  void f() { ::open(\"x\", 0); }\n};\n}",
     "open", 3, "R::f"},
    {"a free open beside a class whose member is open",
     "class R { bool open(int); };\nint g(const char* n) { return open(n, 0); }", "open", 2, "g"},
    {"a lambda in a function", "void f() {\n  auto g = [](const char* n) { return open(n, 0); };\n}", "open",
     2, "f"},

    // Not found.
    {"a member named open of another class",
     "bool f(Reader& r, Reader* p) { return r.open(\"a\") && p->open(\"b\"); }", "", 0, ""},
    {"a class's own open called by its other members",
     "class Reader {\n  bool open(Stream* s);\n  bool load(const char* n) { return open(new Stream(n)); "
     "}\n};\n"
     "bool Reader::reload() { return open(nullptr); }",
     "", 0, ""},
    {"a class's own open defined and called",
     "bool Reader::open(const char* n) {\n  return Reader::open(nullptr);\n}", "", 0, ""},
    {"the C function declared", "extern \"C\" int open(const char* name, int flags, ...);", "", 0, ""},
    {"declarations of functions named open",
     "class R {\n  bool open(const char* n);\n  FILE* fopen(int);\n};", "", 0, ""},
    {"QFile's questions",
     "bool f(const QString& n) { return QFile::exists(n) && !QFile::encodeName(n).isEmpty(); }", "", 0, ""},
    {"a QFile handed over", "class QFile;\nqint64 f(QFile& a, const QFile* b) { return a.size(); }", "", 0,
     ""},
    {"an image reader given a device", "void f(QBuffer& b) { QImageReader r(&b); }", "", 0, ""},
    {"a stream handed over", "void f(std::ifstream& in, std::ofstream* out) {}", "", 0, ""},
    {"the words in comments", "// open(name, O_RDONLY)\n/* fopen(\"a\", \"r\");\n  std::ifstream in(n); */\n",
     "", 0, ""},
    {"the words in strings",
     "const char* a = \"open(n, 0)\";\nconst char* b = u8\"system(\\\"cp\\\")\";\nconst char* c = "
     "R\"x(fopen(\"a\"))x\";\n"
     "const char* r = R\"(one line,\n  open(n, 0) on the next)\";\n"
     "char d = '\\'';\nconst char* e = \"QFile x(n);\";",
     "", 0, ""},
    {"the header of the streams",
     "#include <fstream>\n#include <QFile>\n#if defined(open)\n#error open(x)\n#endif\n", "", 0, ""},
    {"std::remove of a range and std::copy",
     "void f(V& v) { v.erase(std::remove(v.begin(), v.end(), 0)); std::copy(a, b, c); }", "", 0, ""},
    {"variables named open, link and system", "void f() { bool open = true; int link = 2; g(open, link); }",
     "", 0, ""},
    {"the system locale", "QLocale f() { return QLocale::system(); }", "", 0, ""},
};

// Runs the whole table in one test. A failing row is reported and the loop goes on, so one run
// shows every row that broke.
TEST(OpeningScan, FindsEveryWayOfOpeningByNameAndNoLookAlike) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each call builds a new finder, so class members learnt from one row cannot hide a call in
    // another. Within a row they do count: the declared Reader::open is why the calls in load and
    // reload are dropped.
    const std::vector<srcscan::Opening> found = srcscan::find_openings(c.source);
    // Lists everything found, so that a wrong number of openings can be understood from the
    // failure message alone.
    std::string said;
    for (const auto& o : found)
      said += "  " + o.call + " at " + std::to_string(o.line) + " in " + o.function + "\n";
    // An empty call marks a look-alike. It is settled here, before the check for exactly one find,
    // which such a row could not pass.
    if (!*c.call) {
      EXPECT_TRUE(found.empty()) << "found:\n" << said;
      continue;
    }
    // The comparisons below read found[0], so a row with no find must not reach them; with
    // several, it would be unclear which one to compare.
    if (found.size() != 1) {
      ADD_FAILURE() << "not one opening found:\n" << said;
      continue;
    }
    EXPECT_EQ(found[0].call, c.call);
    EXPECT_EQ(found[0].line, c.line);
    EXPECT_EQ(found[0].function, c.function);
  }
}

// An exception allows one place: a second alike, in the same function or
// another, is named; an exception that allows nothing found is stale.
TEST(OpeningScan, EachExceptionAllowsOnePlaceAndMustStillBeNeeded) {
  const std::string source =
      "int f(const char* n) {\n  int a = ::open(n, 0);\n  return ::open(n, 1);\n}\n"
      "int g(const char* n) { return ::open(n, 2); }\n";
  // find_openings knows no file name, so its list is filed here under the name that the exceptions
  // use; judge matches file, function and call exactly.
  const std::map<std::string, std::vector<srcscan::Opening>> found = {
      {"x.cpp", srcscan::find_openings(source)}};

  // One entry for two places in f: judge cannot tell which of them is meant, so it names both
  // lines, 2 and 3, with the counts. The place in g has no entry at all, and its message therefore
  // carries no counts.
  const srcscan::Verdict one = srcscan::judge(found, {{"x.cpp", "f", "open", "why"}});
  EXPECT_EQ(one.unlisted,
            (std::vector<std::string>{"x.cpp:2,3: open in f (2 places, 1 allowed)", "x.cpp:5: open in g"}));
  EXPECT_TRUE(one.stale.empty());

  // The repeated entry for f is intended: each entry adds one to the number allowed, so 2 places
  // meet 2 entries and g has 1 for 1. The reason text plays no part in the match.
  const srcscan::Verdict all = srcscan::judge(
      found, {{"x.cpp", "f", "open", "why"}, {"x.cpp", "f", "open", "why"}, {"x.cpp", "g", "open", "why"}});
  EXPECT_TRUE(all.unlisted.empty());
  EXPECT_TRUE(all.stale.empty());

  // Three ways to be stale: one entry too many for a call that exists (g has 1 open, 2 allowed), a
  // call not found in a known function, and a file without any openings.
  const srcscan::Verdict extra = srcscan::judge(found, {{"x.cpp", "f", "open", "why"},
                                                        {"x.cpp", "f", "open", "why"},
                                                        {"x.cpp", "g", "open", "why"},
                                                        {"x.cpp", "g", "open", "why"},
                                                        {"x.cpp", "g", "fopen", "why"},
                                                        {"y.cpp", "f", "open", "why"}});
  EXPECT_TRUE(extra.unlisted.empty());
  // The order is that of judge's map, by file, then function, then call, so fopen comes before
  // open although its entry was given later.
  EXPECT_EQ(extra.stale, (std::vector<std::string>{"x.cpp: fopen in g (1 allowed, 0 found)",
                                                   "x.cpp: open in g (2 allowed, 1 found)",
                                                   "y.cpp: open in f (1 allowed, 0 found)"}));
}

// The tree: every kind of C and C++ source is read (an .inl too), other files
// and skipped folders are not, and a class's member declared in a header
// covers the calls in its source.
TEST(OpeningScan, ReadsTheTreesSourcesAndKnowsMembersFromTheirHeaders) {
  testkit::TempDir dir;
  auto put = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories((dir / name).parent_path());
    testkit::writeFile(dir / name, text);
  };
  // The same text goes into most of the files, so whether an opening is reported depends only on
  // the file's name and folder.
  const std::string open_call = "int f(const char* n) { return open(n, 0); }\n";
  put("a/x.inl", open_call);
  put("a/y.hpp", open_call);
  // Has a call the finder would report, but .txt is not among the source extensions, so the file
  // is neither searched nor counted.
  put("a/notes.txt", open_call);
  put("a/tests/t.cpp", open_call);
  // The pair bench/ and a/bench/ shows the difference made by anywhere being false: only the
  // folder at the top is left out.
  put("bench/b.cpp", open_call);
  put("a/bench/c.cpp", open_call);
  // Left out by scan_tree's own rule for top-level names that begin with "build", so it needs no
  // entry and does not show up in skipped_used.
  put("build-asan/gen.cpp", open_call);
  put("a/Reader.h", "class Reader {\n public:\n  bool open(Stream* s);\n};\n");
  // The unqualified open is taken for the member declared in Reader.h. Members are matched only
  // once all files are added, so it does not matter which of the two the directory walk meets
  // first.
  put("a/Reader.cpp", "bool Reader::load(const char* n) {\n  return open(new Stream(n));\n}\n");

  // "tests" is skipped at any depth and "bench" only at the top. "fuzz" matches no folder here, to
  // show that an unused entry stays out of skipped_used.
  const srcscan::TreeScan scan = srcscan::scan_tree(
      dir.path(), {{"tests", true, "fixtures"}, {"bench", false, "benchmarks"}, {"fuzz", true, "-"}});
  std::vector<std::string> files;
  // A file that was read without a find still has an entry with an empty list, as both Reader
  // files do here, so those are passed over.
  for (const auto& [file, list] : scan.openings)
    if (!list.empty()) files.push_back(file + ":" + std::to_string(list.size()));
  // Sorted by path, since openings is a map; the order of the directory walk has no influence.
  EXPECT_EQ(files, (std::vector<std::string>{"a/bench/c.cpp:1", "a/x.inl:1", "a/y.hpp:1"}));
  // The three files with a find plus Reader.h and Reader.cpp, which were read but yield nothing.
  EXPECT_EQ(scan.files_read, 5u);
  EXPECT_EQ(scan.skipped_used, (std::set<std::string>{"bench", "tests"}));
}

}  // namespace

// The stand-in tools as the console and the launcher see them: files read and
// written, output shapes, exit codes, the order log and the record listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LasBuilder.h"
#include "TestKit.h"

namespace fs = std::filesystem;
using lastest::BuilderPoint;
using lastest::BuilderRecord;
using lastest::LasBuilder;

namespace {

std::string tool(const std::string& name) { return std::string(TAV_BREKKANS_DIR) + "/" + name; }

struct Case {
  const char* what;
  std::vector<std::string> args;  // after the tool; "@" is replaced by the temp folder
  std::string stdinData;
  int exitCode;
  std::string out;  // expected standard output (substring)
  std::string err;  // expected standard error (substring)
  std::vector<std::string> written;  // files expected in the temp folder afterwards
};

TEST(Standin, Behaviours) {
  const std::vector<Case> cases = {
      {"missing input", {"-i", "@/none.laz"}, "", 1, "", "ERROR: cannot open '@/none.laz'", {}},
      {"wildcard without match", {"-i", "@/*.las"}, "", 1, "", "ERROR: cannot open '@/*.las'", {}},
      {"copy to -o", {"-i", "@/a.laz", "-o", "@/b.laz"}, "", 0, "", "", {"b.laz"}},
      {"own wildcard to -odir", {"-i", "@/*.laz", "-odir", "@/out"}, "", 0, "", "", {"out/a.laz", "out/c.laz"}},
      {"verbose line per input", {"-i", "@/a.laz", "@/c.laz", "-v"}, "", 0, "processing '@/c.laz'", "", {}},
      {"lines end in CR LF", {"-lines", "2"}, "", 0, "line 1\r\nline 2\r\n", "", {}},
      {"bytes", {"-bytes", "5"}, "", 0, "xxxxx", "", {}},
      {"progress with bare CR", {"-progress"}, "", 0, "25%\r50%\r", "", {}},
      {"print and stderr", {"-print", "hello", "-stderr", "oops"}, "", 0, "hello\n", "oops\n", {}},
      {"stdin echo", {"-stdin"}, "one\ntwo\n", 0, "one\ntwo\n", "", {}},
      {"exit code", {"-exit", "3"}, "", 3, "", "", {}},
      {"sleep then write", {"-sleep", "50", "-i", "@/a.laz", "-o", "@/slept.laz"}, "", 0, "", "", {"slept.laz"}},
      {"brackets are part of a name", {"-i", "@/c[1].laz", "-o", "@/d.laz"}, "", 0, "", "", {"d.laz"}},
      {"list file to -odir", {"-lof", "@/list.txt", "-odir", "@/out"}, "", 0, "", "", {"out/a.laz", "out/c[1].laz"}},
      {"list file names the inputs", {"-lof", "@/list.txt", "-v"}, "", 0, "processing '@/c[1].laz' (2 bytes)", "", {}},
      {"missing list file", {"-lof", "@/nolist.txt"}, "", 1, "", "@/nolist.txt", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    testkit::writeFile(dir / "a.laz", "AAAA");
    testkit::writeFile(dir / "c.laz", "CC");
    testkit::writeFile(dir / "c[1].laz", "C1");
    fs::create_directory(dir / "out");
    auto subst = [&](std::string s) {
      for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir.path().string());
      return s;
    };
    testkit::writeFile(dir / "list.txt", subst("@/a.laz\n@/c[1].laz\n"));
    std::vector<std::string> argv{tool("quistal")};
    for (const auto& a : c.args) argv.push_back(subst(a));
    testkit::RunOptions opt;
    opt.stdinData = c.stdinData;
    const auto r = testkit::run(argv, opt);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.out.find(subst(c.out)), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(subst(c.err)), std::string::npos) << r.err;
    for (const auto& f : c.written) EXPECT_TRUE(fs::is_regular_file(dir / f)) << f;
    if (c.what == std::string("copy to -o")) {
      EXPECT_EQ(testkit::readFile(dir / "b.laz"), "AAAA");
    }
    for (const auto& e : fs::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << "temporary left: " << e.path();
  }
}

TEST(Standin, FolderHoldsToolsReadmesAndCatalogue) {
  for (const char* name : {"quistal", "quistal64", "dunmere64", "tool64", "quistor", "dunmere", "markest",
                           "quistal_README.md", "quistor_README.md", "dunmere_README.md", "brekkans.db3"})
    EXPECT_TRUE(fs::is_regular_file(tool(name))) << name;
  EXPECT_FALSE(fs::exists(tool("tool_README.md")));
  const auto r = testkit::run({"sqlite3", tool("brekkans.db3"), "select count(*) from Argument"});
  EXPECT_EQ(r.out, "20\n");
}

TEST(Standin, LogOrdersStartAndEndAndKeepsTheArguments) {
  testkit::TempDir dir;
  testkit::RunOptions opt;
  opt.extraEnv = {"TAV_STANDIN_LOG=" + (dir / "log").string()};
  testkit::run({tool("dunmere64"), "-exit", "0"}, opt);
  testkit::run({tool("quistor")}, opt);
  testkit::run({tool("quistal"), "-print", "a b\\c\nd"}, opt);
  const std::string log = testkit::readFile(dir / "log");
  // Every argument as it arrived, one line each.
  EXPECT_NE(log.find(" -exit\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" a b\\\\c\\nd\n"), std::string::npos) << log;
  const auto s1 = log.find("start dunmere64 "), e1 = log.find("end dunmere64 "), s2 = log.find("start quistor ");
  ASSERT_NE(s1, std::string::npos) << log;
  ASSERT_NE(e1, std::string::npos) << log;
  ASSERT_NE(s2, std::string::npos) << log;
  EXPECT_LT(s1, e1);
  EXPECT_LT(e1, s2);
}

TEST(Standin, ListsRecordsBetweenMarkers) {
  testkit::TempDir dir;
  LasBuilder b(2, 0);
  BuilderRecord rec("projection", 2112, "PROJCS[\"x\"]");
  rec.description = "coordinate system";
  b.add_vlr(rec);
  b.add_point(BuilderPoint{});
  testkit::writeFile(dir / "a.las", b.build());
  const auto r = testkit::run({tool("quistal64"), "-i", (dir / "a.las").string(), "-nc"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto first = r.out.find("variable length header record");
  const auto rid = r.out.find("2112");
  const auto second = r.out.find("reporting minimum and maximum");
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_LT(first, rid);
  EXPECT_LT(rid, second);
  EXPECT_NE(r.out.find("'projection'"), std::string::npos);
}

// Each record is counted against the records the file has; a file without
// records lists none.
TEST(Standin, RecordNumbersMatchTheFile) {
  testkit::TempDir dir;
  for (int n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    LasBuilder b(2, 0);
    for (int i = 0; i < n; ++i) b.add_vlr(BuilderRecord("projection", uint16_t(2112 + i), "x"));
    b.add_point(BuilderPoint{});
    const auto file = dir / ("v" + std::to_string(n) + ".las");
    testkit::writeFile(file, b.build());
    const auto r = testkit::run({tool("quistal64"), "-i", file.string(), "-nc"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t count = 0;
    for (size_t p = r.out.find("variable length header record"); p != std::string::npos;
         p = r.out.find("variable length header record", p + 1))
      ++count;
    EXPECT_EQ(count, size_t(n)) << r.out;
    for (int i = 1; i <= n; ++i)
      EXPECT_NE(r.out.find("variable length header record " + std::to_string(i) + " of " + std::to_string(n) + ":"),
                std::string::npos)
          << r.out;
  }
}

}  // namespace

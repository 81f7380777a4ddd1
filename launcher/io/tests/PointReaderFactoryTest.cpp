/*
 * Checks the factory that turns command-line words and file lists into point readers. The first
 * tests fill its list by name, wildcard and list file and look at IDs and extents; the next ones
 * parse options, good and bad, and see which words are taken. The last ones open readers and
 * follow the factory's file index through them: separately, merged, restricted to an area with or
 * without a spatial index, wrapped for copying, and from standard input.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IndexBuilder.h"
#include "LasBuilder.h"
#include "PointFilter.h"
#include "PointReaderFactory.h"
#include "PointReader_cached.h"
#include "PointReader_tee.h"
#include "PointTransform.h"
#include "ReaderSupport.h"
#include "SpatialIndex.h"
#include "TestKit.h"

using lastest::BuilderPoint;
using lastest::LasBuilder;

namespace {

// Ten points along the diagonal, x = y = 0.5, 1.5, ... 9.5.
std::string diagonal_las(uint16_t file_source = 0) {
  LasBuilder b(2, 1);
  b.file_source_ID = file_source;
  for (int i = 0; i < 10; i++) {
    BuilderPoint p;
    // Stored in hundredths: i = 3 gives 350, which is read as 3.5. Later tests tell points apart
    // by these x values.
    p.x = p.y = i * 100 + 50;
    p.z = i;
    p.gps_time = i;
    b.add_point(p);
  }
  return b.build();
}

// Command-line words as a mutable argument vector (word 0 is the program).
struct Args {
  std::vector<std::string> words;
  std::vector<char*> argv;
  explicit Args(std::vector<std::string> w) : words(std::move(w)) {
    words.insert(words.begin(), "launcher");
    for (auto& word : words) argv.push_back(word.data());
  }
  int argc() { return int(argv.size()); }
  // The words no parser took.
  std::vector<std::string> left() const {
    std::vector<std::string> out;
    // A parser marks a word as taken by emptying it, so words that still have a first character
    // are the ones nobody wanted. Counting starts at 1 to leave out the program name.
    for (size_t i = 1; i < argv.size(); i++)
      if (argv[i][0]) out.push_back(argv[i]);
    return out;
  }
};

// Keeps usage and error text out of the test output. Tests that need the text call the factory's
// parse themselves. The final false means that option-set words are not accepted.
bool parse(PointReaderFactory& factory, Args& args) {
  testing::internal::CaptureStderr();
  bool ok = factory.parse(args.argc(), args.argv.data(), false);
  testing::internal::GetCapturedStderr();
  return ok;
}

std::vector<std::string> names(const PointReaderFactory& factory) {
  std::vector<std::string> out;
  for (uint32_t i = 0; i < factory.file_count(); i++) out.push_back(factory.name_at(i));
  return out;
}

}  // namespace

TEST(PointReaderFactoryLists, WildcardsNamesAndUnique) {
  testkit::TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  // The contents do not matter, as this test lists files without opening them.
  for (const char* name : {"a.las", "b.las", "B.LAS", "c.txt"}) testkit::writeFile(dir / "sub" / name, "x");
  std::string sub = (dir / "sub").string() + "/";

  PointReaderFactory factory;
  EXPECT_TRUE(factory.add_names((sub + "*.las").c_str(), false));  // case-sensitive: not B.LAS
  EXPECT_EQ(names(factory), (std::vector<std::string>{sub + "a.las", sub + "b.las"}));
  // The result tells whether anything was added, so a pattern without matches gives false.
  EXPECT_FALSE(factory.add_names((sub + "*.none").c_str(), false));
  EXPECT_FALSE(factory.add_names((sub + "a.las").c_str(), true));  // already listed
  // Without the unique flag the same name may be listed twice, which brings the count to 3.
  EXPECT_TRUE(factory.add_names((sub + "a.las").c_str(), false));
  EXPECT_EQ(factory.file_count(), 3u);

  EXPECT_STREQ(factory.current_file_name(), (sub + "a.las").c_str());
  // With three entries the last index is 2. A refused selection leaves the current file unchanged.
  EXPECT_FALSE(factory.select_file(3));
  EXPECT_EQ(factory.get_file_index(), 0u);
  EXPECT_TRUE(factory.select_file(1));
  EXPECT_STREQ(factory.current_file_name(), (sub + "b.las").c_str());

  PointReaderFactory empty;
  EXPECT_FALSE(empty.has_more());
  EXPECT_EQ(empty.current_file_name(), nullptr);
  // Standard input counts as something left to read even while the list is empty.
  empty.stdin_pending = true;
  EXPECT_TRUE(empty.has_more());
}

// Brackets are part of names: a name that exists is taken as it stands, only
// '*' and '?' match, and whatever finds nothing is said on standard error.
TEST(PointReaderFactoryLists, NamesWithBracketsAndNamesThatFindNothing) {
  testkit::TempDir dir;
  const std::filesystem::path folder = dir / "proj[2024]";
  std::filesystem::create_directory(folder);
  for (const char* name : {"br[1].las", "br1.las", "brx.las", "a.las"}) testkit::writeFile(folder / name, "x");
  const std::string f = folder.string() + "/";
  // Each case pairs a name with the entries it must add. Matches come in byte order, where '1'
  // sorts before '[' and '[' before 'x', so br1.las precedes br[1].las and brx.las.
  struct Case {
    std::string name;
    std::vector<std::string> added;   // empty: reported
  } cases[] = {
      {f + "br[1].las", {f + "br[1].las"}},
      {f + "*.las", {f + "a.las", f + "br1.las", f + "br[1].las", f + "brx.las"}},
      {f + "br?.las", {f + "br1.las", f + "brx.las"}},
      {f + "br[x].las", {}},   // no class of characters: not brx.las
      {f + "br[1]*", {f + "br[1].las"}},
      {f + "nosuch.las", {}},
      {f + "*.none", {}},
      {(dir / "proj?2024?").string() + "/a.las", {f + "a.las"}},
  };
  // A fresh factory per case keeps the entries of one name out of the next comparison.
  for (const Case& c : cases) {
    PointReaderFactory factory;
    testing::internal::CaptureStderr();
    EXPECT_EQ(factory.add_names(c.name.c_str(), false), !c.added.empty()) << c.name;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(names(factory), c.added) << c.name;
    if (c.added.empty()) {
      // A name that finds nothing must be reported together with the name itself; one that finds
      // files must leave standard error empty.
      EXPECT_NE(said.find("ERROR"), std::string::npos) << c.name;
      EXPECT_NE(said.find(c.name), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(said, "") << c.name;
    }
  }
  // A list file's line that finds nothing is reported; the others load.
  testkit::writeFile(dir / "list.txt", f + "br[1].las\n" + f + "gone.las\n");
  PointReaderFactory factory;
  testing::internal::CaptureStderr();
  // One good line is enough for the list to count as loaded, even though the other is reported.
  EXPECT_TRUE(factory.add_list_file((dir / "list.txt").c_str(), false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find(f + "gone.las"), std::string::npos);
  EXPECT_EQ(names(factory), std::vector<std::string>{f + "br[1].las"});
}

TEST(PointReaderFactoryLists, ListFileFormsAndRemovingKeepsEntriesTogether) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "w1.las", "x");
  testkit::writeFile(dir / "w2.las", "x");
  std::string long_name(3000, 'n');
  // The lines mix an ID with an extent, an ID alone, a bare pattern and a 3000-letter name. The
  // first three name files that were never created: a line with an ID is listed as it stands,
  // while the bare name has to find a file. The carriage return, the tab and the trailing blanks
  // must not end up in the names.
  std::string list = "7, 1000, 0.0, 0.0, 10.0, 10.0,  first.las\r\n"
                     "8,\tsecond.las  \n"
                     "9, 5, 20, 0, 30, 10, third.las\n" +
                     (dir / "w*.las").string() + "\n" + long_name + "\n";
  testkit::writeFile(dir / "list.txt", list);
  PointReaderFactory factory;
  ASSERT_TRUE(factory.add_list_file((dir / "list.txt").c_str(), false));
  EXPECT_EQ(names(factory),
            (std::vector<std::string>{"first.las", "second.las", "third.las", (dir / "w1.las").string(),
                                      (dir / "w2.las").string()}));
  ASSERT_TRUE(factory.file_id_at(1));
  EXPECT_EQ(*factory.file_id_at(1), 8);
  PointReaderFactory::Rectangle extent;
  ASSERT_TRUE(factory.file_extent_at(0, extent));
  EXPECT_EQ(extent.max_x, 10.0);
  // The second line gave an ID but no extent, so there is none to return.
  EXPECT_FALSE(factory.file_extent_at(1, extent));

  // A long line is one entry: a pattern that matches nothing adds nothing.
  EXPECT_EQ(factory.file_count(), 5u);

  // Removing a name takes its ID and extent along.
  factory.remove_name(0);
  factory.remove_name(99);
  EXPECT_EQ(names(factory).front(), "second.las");
  EXPECT_EQ(*factory.file_id_at(0), 8);
  EXPECT_EQ(*factory.file_id_at(1), 9);
  ASSERT_TRUE(factory.file_extent_at(1, extent));
  EXPECT_EQ(extent.min_x, 20.0);

  PointReaderFactory missing;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(missing.add_list_file((dir / "nothing.txt").c_str(), false));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nothing.txt"), std::string::npos);
}

TEST(PointReaderFactoryOptions, OptionsAreTakenAndTheRestIsLeft) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.las", "x");
  testkit::writeFile(dir / "b.las", "x");
  std::string a = (dir / "a.las").string(), b = (dir / "b.las").string();
  PointReaderFactory factory;
  // The words mix options for the factory, the filter and the transform with one that belongs to
  // nobody, so a parser taking too many or too few arguments would upset what is left over.
  Args args({"-i", a, b, "-unique", "-inside_tile", "1", "2", "3", "-rescale_xy", "0.5", "0.25", "-keep",
             "-iadd_attribute", "3", "height", "above ground", "0.5", "0", "7", "-files_are_sources",
             "2file.las", "-only_first_return", "-shift_x", "10", "-stored"});
  ASSERT_TRUE(parse(factory, args));
  EXPECT_EQ(names(factory), (std::vector<std::string>{a, b}));
  EXPECT_TRUE(factory.unique && factory.stored);
  ASSERT_TRUE(factory.tile);
  EXPECT_EQ(factory.tile->size, 3.0f);
  // Only x and y were given, so the z entry stays 0.
  EXPECT_EQ(*factory.new_scale, (std::vector<double>{0.5, 0.25, 0}));
  ASSERT_EQ(factory.attributes.size(), 1u);
  const auto& attribute = factory.attributes[0];
  EXPECT_EQ(attribute.type, 3);
  EXPECT_EQ(*attribute.description, "above ground");
  EXPECT_EQ(attribute.scale, 0.5);
  EXPECT_EQ(attribute.offset, 0.0);
  // Of the optional numbers after the description three are given: 0.5, 0 and 7. The third lands
  // in second_scale, and no_data keeps its preset value because a fourth is absent.
  EXPECT_EQ(attribute.second_scale, 7.0);
  EXPECT_EQ(attribute.no_data, 2e+307);
  // The leading digits give the start value. The word is taken as part of the option, so it
  // appears neither in the file list nor among the words left.
  EXPECT_EQ(factory.source_start, 2);  // taken from "2file.las"
  ASSERT_TRUE(factory.filter);
  EXPECT_EQ(factory.filter->criteria_count(), 1u);
  ASSERT_TRUE(factory.transform);  // shift, and the point source for the numbering
  EXPECT_EQ(factory.transform->operation_count(), 2u);
  EXPECT_EQ(args.left(), (std::vector<std::string>{"-keep"}));

  // Numbering without a number, before another option.
  PointReaderFactory numbered;
  // The following word is itself an option, so numbering starts at 1 and -stdin is still parsed.
  Args plain({"-files_are_sources", "-stdin"});
  ASSERT_TRUE(parse(numbered, plain));
  EXPECT_EQ(numbered.source_start, 1);
  EXPECT_TRUE(numbered.stdin_pending);
}

TEST(PointReaderFactoryOptions, BadOptionsAndHelp) {
  // These fail for an empty area, missing arguments, a zero scale or step, an unreadable list, a
  // zero margin, or an option set where none is accepted. The rectangle from x = 5 to x = 5 has no
  // width.
  const std::vector<std::vector<std::string>> bad = {
      {"-inside_tile", "0", "0", "0"},          {"-inside", "5", "0", "5", "10"},
      {"-inside_square", "1"},                  {"-inside_circle", "1", "2"},
      {"-rescale", "0.1", "0", "0.1"},          {"-iskip", "0"},
      {"-iset_select", "3"},                    {"-list", "/nonexistent/list.txt"},
      {"-files_margin", "0"}};
  for (const auto& words : bad) {
    PointReaderFactory factory;
    Args args(words);
    EXPECT_FALSE(parse(factory, args)) << words.front();
  }
  // Numbers out of range are refused with a message naming the option (a
  // buffer of -1 bytes asked for 4 GB).
  const std::vector<std::vector<std::string>> out_of_range = {
      {"-io_ibuffer", "-1"},         {"-io_ibuffer", "0"},
      {"-io_ibuffer", "2147483647"}, {"-iskip", "-3"},
      {"-iscale_intensity", "nan"},  {"-itranslate_scan_angle", "inf"},
      {"-rescale", "0.1", "inf", "0.1"}, {"-reoffset", "0", "nan", "0"},
      {"-iadd_attribute", "11", "name", "description"}};
  for (const auto& words : out_of_range) {
    PointReaderFactory factory;
    Args args(words);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(factory.parse(args.argc(), args.argv.data(), false)) << words.front();
    const std::string said = testing::internal::GetCapturedStderr();
    // The attribute message names the refused type; the others quote the option itself.
    const std::string named = words.front() == "-iadd_attribute" ? "type 11" : "'" + words.front() + "'";
    EXPECT_NE(said.find(named), std::string::npos) << said;
  }
  PointReaderFactory largest;
  // 1073741824 is 2 to the power of 30 and still accepted, whereas 2147483647 was refused above.
  Args gigabyte({"-io_ibuffer", "1073741824"});
  EXPECT_TRUE(parse(largest, gigabyte));
  // Two main files with neighbours; the margin alone is not enough.
  testkit::TempDir dir;
  testkit::writeFile(dir / "a.las", "x");
  testkit::writeFile(dir / "b.las", "x");
  PointReaderFactory two;
  Args neighbours({"-i", (dir / "a.las").string(), (dir / "b.las").string(), "-neighbours",
                   (dir / "a.las").string(), "-files_margin", "5"});
  EXPECT_FALSE(parse(two, neighbours));
  // The opposite case: a single main file with a neighbour, but no margin to say how far to reach.
  PointReaderFactory no_margin;
  Args without({"-i", (dir / "a.las").string(), "-neighbours", (dir / "b.las").string()});
  EXPECT_FALSE(parse(no_margin, without));

  // Help answers at once; the bad option after it is not looked at.
  PointReaderFactory help;
  // The tile of size 0 would be refused on its own, so success shows that parsing stopped at the
  // help option.
  Args helped({"-h", "-inside_tile", "0", "0", "0"});
  testing::internal::CaptureStderr();
  EXPECT_TRUE(help.parse(helped.argc(), helped.argv.data(), false));
  std::string usage = testing::internal::GetCapturedStderr();
  EXPECT_NE(usage.find("-inside_tile"), std::string::npos);
  EXPECT_NE(usage.find("-iset_select"), std::string::npos);

  // The option set where it is accepted.
  PointReaderFactory with_set;
  Args set_args({"-iset_select", "3", "40", "-iset_option5"});
  ASSERT_TRUE(with_set.parse(set_args.argc(), set_args.argv.data(), true));
  ASSERT_TRUE(with_set.option_set);
  EXPECT_EQ(with_set.option_set->selection[0], 1u << 3);
  // Selections are bits in 32-bit words: 40 = 32 + 8 is bit 8 of the second word, while 3 is bit 3
  // of the first.
  EXPECT_EQ(with_set.option_set->selection[1], 1u << 8);
  EXPECT_EQ(with_set.option_set->flags, 0x3u | 0x900u);
  EXPECT_TRUE(set_args.left().empty());
}

namespace {

// Both files hold the same uncompressed points and differ in their source IDs, 21 and 22, so a
// changed ID is easy to notice. The second has the .laz ending all the same, so opening it depends
// on its contents.
struct ListedFiles {
  testkit::TempDir dir;
  std::string a, b;
  ListedFiles() {
    a = (dir / "a.las").string();
    b = (dir / "b.laz").string();
    testkit::writeFile(a, diagonal_las(21));
    testkit::writeFile(b, diagonal_las(22));
  }
};

}  // namespace

TEST(PointReaderFactoryOpen, ListedFilesOneAfterTheOther) {
  ListedFiles files;
  PointReaderFactory factory;
  factory.add_name(files.a.c_str(), false);
  factory.add_name(files.b.c_str(), false);
  factory.set_source_start(5);
  factory.transform = std::make_unique<PointTransform>();
  // The 0 is a placeholder: with numbering on, the factory puts in the number of the file it
  // opens, here 5 and then 6.
  factory.transform->set_point_source(0);
  for (uint16_t expected_source : {5, 6}) {
    std::unique_ptr<PointReader> reader(factory.open());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->header.file_source_ID, expected_source);
    ASSERT_TRUE(reader->read_point());
    EXPECT_EQ(reader->point.point_source_ID, expected_source);
  }
  EXPECT_EQ(factory.get_file_index(), 2u);
  // Opening again past the end of the list gives null rather than starting over.
  EXPECT_EQ(factory.open(), nullptr);

  // Merged: one reader for the whole list, which then counts as read.
  PointReaderFactory merged;
  merged.add_name(files.a.c_str(), false);
  merged.add_name(files.b.c_str(), false);
  merged.set_merge(true);
  CollectingSink sink;
  merged.set_message_sink(&sink);
  std::unique_ptr<PointReader> both(merged.open());
  ASSERT_TRUE(both);
  // Ten points from each file, delivered by a single reader.
  EXPECT_EQ(x_values(*both).size(), 20u);
  EXPECT_EQ(merged.get_file_index(), 2u);
  EXPECT_EQ(merged.open(), nullptr);

  // A name that holds the LAS text anywhere goes to the LAS reader.
  PointReaderFactory by_name;
  by_name.set_message_sink(&sink);
  // The sink was used for the merged read before, so it is emptied to let the later check see only
  // messages from this part.
  sink.errors.clear();
  std::filesystem::create_directory(files.dir / "cloud.las");
  // The ending .xyz alone would not suggest LAS; the directory name puts ".las" into the path.
  testkit::writeFile(files.dir / "cloud.las" / "points.xyz", diagonal_las());
  std::unique_ptr<PointReader> reader(by_name.open((files.dir / "cloud.las" / "points.xyz").c_str()));
  EXPECT_TRUE(reader);
  // The file does not exist. The error mentioning PLY shows that the ending picked the reader
  // before the open failed.
  EXPECT_EQ(by_name.open((files.dir / "points.ply").c_str()), nullptr);
  ASSERT_FALSE(sink.errors.empty());
  EXPECT_NE(sink.errors.back().find("PLY"), std::string::npos);
}

TEST(PointReaderFactoryOpen, AreasIndexesAndWrappers) {
  ListedFiles files;
  // An index beside a.las whose single cell lists points 2 to 4 only, so that
  // a read through it shows that it was used.
  lastest::IndexBuilder index;
  index.levels = 0;
  index.max_x = index.max_y = 16;
  // One cell covering the whole 16 by 16 square lists three points in the interval 2 to 4. A full
  // scan of the rectangle would find eight, so getting three proves that the index was used.
  index.cells = {{0, 3, {{2, 4}}}};
  testkit::writeFile(files.dir / "a.lax", index.build());
  PointReaderFactory factory;
  factory.set_rectangle(0, 0, 8, 8);
  // A rectangle and a tile are both set, and the rectangle must win. The tile of size 1 would hold
  // just the point at 0.5.
  factory.set_tile(0, 0, 1);
  std::unique_ptr<PointReader> reader(factory.open(files.a.c_str()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->area_kind(), PointReader::area_rectangle);
  ASSERT_TRUE(reader->get_index());
  EXPECT_EQ(x_values(*reader), (std::vector<double>{2.5, 3.5, 4.5}));

  // A damaged index: a warning, and the rectangle is read by a full scan.
  testkit::writeFile(files.dir / "a.lax", index.build().substr(0, 30));
  CollectingSink sink;
  factory.set_message_sink(&sink);
  reader.reset(factory.open(files.a.c_str()));
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->get_index());
  EXPECT_TRUE(sink.warned("a.lax"));
  EXPECT_EQ(x_values(*reader), (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5}));

  // Stored inside pipe-on inside... the LAS reader.
  factory.set_stored(true);
  factory.set_pipe_on(true);
  std::fflush(stdout);
  // The capture starts before the file is opened, so that output written during the opening is
  // caught as well.
  testing::internal::CaptureStdout();
  reader.reset(factory.open(files.b.c_str()));
  ASSERT_TRUE(reader);
  auto* tee = dynamic_cast<PointReader_tee*>(reader.get());
  ASSERT_TRUE(tee);
  // The tee is the outermost wrapper, the cached reader sits inside it and the LAS reader is
  // innermost, so points pass through the cached copy before they reach the output.
  auto* cached = dynamic_cast<PointReader_cached*>(tee->inner);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(dynamic_cast<PointReader_las*>(cached->inner));
  EXPECT_EQ(x_values(*reader).size(), 8u);
  // Destroying the reader before the capture ends keeps its last output away from the test log.
  reader.reset();
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
}

TEST(PointReaderFactoryOpen, StandardInputWhenNothingIsListed) {
  testkit::TempDir dir;
  testkit::writeFile(dir / "in.las", diagonal_las());
  // Redirects standard input for the whole process, and nothing restores it, so later tests in the
  // same run cannot count on the original input.
  ASSERT_TRUE(std::freopen((dir / "in.las").c_str(), "rb", stdin));
  PointReaderFactory factory;
  // Data is waiting, but it is read only when stdin_pending asks for it.
  EXPECT_EQ(factory.open(), nullptr);  // not asked for
  factory.stdin_pending = true;
  factory.set_circle(5, 5, 1);
  std::unique_ptr<PointReader> reader(factory.open());
  ASSERT_TRUE(reader);
  EXPECT_FALSE(factory.has_more());
  EXPECT_TRUE(factory.populate_header);
  // The points at 4.5 and 5.5 lie about 0.71 from the centre (5, 5). The next ones, at 3.5 and
  // 6.5, are about 2.12 away and outside the radius of 1.
  EXPECT_EQ(x_values(*reader), (std::vector<double>{4.5, 5.5}));
  // Standard input can be read only once, so the request is used up by the first open.
  EXPECT_EQ(factory.open(), nullptr);
}

// Every program and library of the project opens a file by name for reading
// in one way (InputFileOpen.h) and writes one in one way (OutputFile.h, and
// on tavenor's Qt side TKqSafeFile). This reads the project's own sources
// (OpeningScan.h) and names every other place that opens, creates, copies,
// renames, links or removes a file by its name or starts a shell, and every
// exception below that no longer allows a place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "OpeningScan.h"

namespace fs = std::filesystem;

namespace {

// Folders left out of the scan, each with its reason. The list is used twice: scan_tree takes it
// to decide what to pass over, and the last loop of the test requires each name here to turn up in
// scan.skipped_used. An entry whose folder has gone from the tree therefore fails the test and has
// to be taken out.
const std::vector<srcscan::SkippedFolder> kSkipped = {
    {"tests", true,
     "tests make the FIFOs, links, damaged and growing files the programs are tried with, "
     "and read what they wrote"},
    {"fuzz", true, "fuzz targets make their inputs and read their seed corpora"},
    {"bench", false, "benchmarks make the files they time"},
    {"testkit", false, "the tests' own helpers: temporary folders, files written and read back"},
};

// The places allowed to open by name besides the one opening and the one
// writer, each with its reason; one entry for each place.
const std::vector<srcscan::Exception> kExceptions = {
    // The one opening and the one writer.
    {"platform/posix/InputFileOpen.cpp", "open_named", "open", "the one opening for reading"},
    {"platform/posix/OutputFile.cpp", "OutputFile::openTemporary", "open",
     "the one writer: its temporary, unnamed in the target's folder (O_TMPFILE)"},
    {"platform/posix/OutputFile.cpp", "OutputFile::openTemporary", "open",
     "the one writer: its temporary where the file system has no unnamed files, made new (O_EXCL)"},
    {"platform/posix/OutputFile.cpp", "OutputFile::commit", "linkat",
     "the one writer: its unnamed temporary given a fresh name of its own before the rename"},
    {"platform/posix/OutputFile.cpp", "OutputFile::open", "open",
     "the one writer: a device or FIFO written in place"},
    {"platform/posix/OutputFile.cpp", "OutputFile::open", "open",
     "the one writer: a file added to at its end"},
    {"platform/posix/OutputFile.cpp", "OutputFile::commit", "rename",
     "the one writer: its temporary put in place"},
    {"platform/posix/OutputFile.cpp", "OutputFile::discard", "unlink",
     "the one writer: its uncommitted temporary removed"},
    {"framework/KqSafeFile.cpp", "TKqSafeFile::sKeepDamagedF", "QFile",
     "tavenor's writer compares a damaged copy it kept before (a regular file, asked just before) with the "
     "one to keep"},

    // The system's own files and descriptors.
    {"platform/posix/StandardStreams.cpp", "open_standard_descriptors", "open",
     "/dev/null opened in place of a closed descriptor 0, 1 or 2"},
    {"platform/posix/ProcStat.cpp", "slurp", "fopen",
     "the kernel's /proc files of this process and its children"},
    {"framework/KqSystemTools.cpp", "TKqSystemTools::xMemoryStatusF", "QFile", "the kernel's /proc/meminfo"},
    {"framework/KqStrings.cpp", "xParamsF", "QFile", "the kernel's /proc/self/cmdline"},
    {"platform/dataset/KqSqlConnection.cpp", "TSqlConnection::Connect", "sqlite3_open_v2",
     "a database: SQLite reads and writes it in place, with its own journal and locks"},
    {"platform/posix/RedirectTarget.cpp", "openRedirectTarget", "open",
     "a console line's redirect (> and >>): written in place as output arrives, as sh does"},
    {"data/BaseDataMainZeos.cpp", "TdmBaseZeos::sSchemaSqlF", "QFile",
     "a Qt resource compiled into the program (:/sql/), no file on disk"},

    // Locks, logs and folders.
    {"framework/KqDataLock.cpp", "TKqDataLock::fAcquireF", "open",
     "the data folder's lock file, made when missing"},
    {"framework/KqDataLock.cpp", "TKqDataLock::fHeldElsewhereF", "open",
     "the data folder's lock file, asked whether another instance holds it"},
    {"framework/KqDataLock.cpp", "StartAnewP", "open",
     "the logs emptied in place by the data folder's lock owner"},
    {"framework/ui/KqLog2File.cpp", "TKqLog2File::TKqLog2File", "open",
     "tavenor's log: each line added at its end, beside other instances"},
    {"framework/ui/KqProjTwins.cpp", "TKqProjTwins::TTwinLock::TTwinLock", "open",
     "a project's folder opened for its lock (O_DIRECTORY); no file"},
    {"framework/KqIniFile.cpp", "TKqIniFile::TKqIniFile", "open",
     "tavenor's settings, opened without waiting and read only when a regular file, as the damaged-settings "
     "rules say"},
    {"framework/KqIniFile.cpp", "TKqIniFile::TKqIniFile", "QFile",
     "a QFile over the settings' descriptor opened above"},

    // Files the program makes for itself, and the ones the user deletes.
    {"data/DataUser.cpp", "TdmUser::DbCreateP", "QTemporaryFile",
     "a new database built by SQLite in a scratch file of a new name, removed at the end"},
    {"data/DataUser.cpp", "TdmUser::DbCreateP", "QFile",
     "that scratch file read back for TKqSafeFile to write"},
    {"launcher/gui/ToolCommand.cpp", "write_names", "mkstemps",
     "the list file of names for a tool, made new by this call (never an existing file or a link)"},
    {"launcher/gui/ToolCommand.cpp", "write_names", "unlink",
     "that list file removed when it could not be made"},
    {"launcher/gui/ToolCommand.cpp", "write_names", "unlink",
     "that list file removed when it could not be written"},
    {"launcher/gui/ToolCommand.cpp", "discard_list_file", "unlink",
     "that list file removed after the tool's run"},
    {"launcher/gui/ToolRunner.cpp", "end_by_signal", "unlink",
     "that list file removed when a signal ends the launcher"},
    {"framework/ui/KqProjTwins.cpp", "TKqProjTwins::TwinDecideDoP", "QFile::remove",
     "a project's automatic-save twin removed once decided so, under the folder's lock"},
    {"framework/ui/KqProjTwins.cpp", "TKqProjTwins::TwinAsideP", "QFile::rename",
     "the automatic-save twin moved aside as a recovery copy; QFile::rename never replaces a file"},
    {"framework/ui/KqProjStore.cpp", "TKqProjStore::OpenP", "QFile::rename",
     "a newer recovery copy moved back as the twin; QFile::rename never replaces a file"},
    {"app/LasFiles.cpp", "TfrLasFiles::FileDeleteP", "QFile::remove",
     "the point file the user deletes, once asked"},
    {"view3d/LasColorPropList.cpp", "TfrLasColorPropList::FavoriteDelP", "QFile::remove",
     "the favourite colour setting the user deletes"},
};

// Gives the root of the sources to scan. The environment variable TAV_SOURCE_TREE wins over the
// folder fixed at build time, so one built test can be pointed at another checkout without
// compiling it again. The build has to define TAV_SOURCE_DIR as something a path can be made from,
// or this does not compile.
fs::path source_tree() {
  // getenv returns nullptr for an unset variable, so the pointer is tested before its first
  // character is read. A variable set to the empty string counts as unset: TAV_SOURCE_TREE= falls
  // through to TAV_SOURCE_DIR.
  if (const char* given = std::getenv("TAV_SOURCE_TREE"); given && *given) return given;
  return TAV_SOURCE_DIR;
}

// Runs in three stages: find the tree, collect its openings with scan_tree, then let judge compare
// them with kExceptions. Only the check of the root ends the test early. The later checks are
// EXPECTs or ADD_FAILUREs, so one run reports unreadable files, unlisted places, outdated
// exceptions and unused skipped folders together.
TEST(SourceOpenings, FilesAreOpenedByNameOnlyThroughTheOneOpeningAndTheOneWriter) {
  const fs::path root = source_tree();
  // An ASSERT, since nothing after it means anything under a wrong root. The platform folder
  // serves as the mark of the project's tree, and the message prints the root that was tried.
  ASSERT_TRUE(fs::is_directory(root / "platform")) << root;
  const srcscan::TreeScan scan = srcscan::scan_tree(root, kSkipped);
  // Guards against a pass for the wrong reason: a scan that read next to nothing would also find
  // no unlisted place. The bound is strict, so 100 files fail and 101 pass. It is a floor for a
  // plausible scan and need not follow the real number of files.
  EXPECT_GT(scan.files_read, 100u) << "the sources were not found under " << root;
  // A file that could not be read may hold an opening nobody sees, so each one is a failure of its
  // own and the loop still goes on to name the rest.
  for (const auto& f : scan.unreadable) ADD_FAILURE() << "cannot read " << f;
  // The verdict works in both directions: unlisted holds openings that no exception covers, stale
  // holds exceptions that no longer cover an opening. Entries of kExceptions that differ only in
  // their reason, such as the two for unlink in write_names, stand for separate places and are not
  // duplicates to merge.
  const srcscan::Verdict verdict = srcscan::judge(scan.openings, kExceptions);
  // Gathers the names into one text, a line each, so that a single failure message shows the whole
  // list. With two unlisted places the message starts with 2 and ends with two indented lines.
  std::string said;
  for (const auto& f : verdict.unlisted) said += "  " + f + "\n";
  EXPECT_TRUE(verdict.unlisted.empty())
      << verdict.unlisted.size()
      << " place(s) open, create, copy, rename, link or remove a file by name, or start a shell, outside "
         "the one opening (InputFileOpen.h) and the one writer (OutputFile.h, TKqSafeFile):\n"
      << said;
  // The text is used again for the second list. Without clearing it, the unlisted places would
  // appear once more under the exceptions no longer needed.
  said.clear();
  for (const auto& s : verdict.stale) said += "  " + s + "\n";
  EXPECT_TRUE(verdict.stale.empty()) << "exception(s) no longer needed:\n" << said;
  // Does for kSkipped what the stale list does for kExceptions: a folder name that matched nothing
  // during the scan fails here, so the list cannot keep dead entries.
  for (const auto& f : kSkipped)
    EXPECT_TRUE(scan.skipped_used.count(f.name)) << "no folder " << f.name << " is left out";
}

}  // namespace

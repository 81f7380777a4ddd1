// The table of the dataset benchmarks: 1,000,000 rows of seven columns in a
// file beside the benchmark program, made once and kept for later runs.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QString>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "KqDatasetAll.h"

namespace benchdb {

// Supplies the benchmark programs with one SQLite table whose content is the same on each build,
// plus a main that prepares it. The row values are computed from the row number alone, so timings
// from different runs compare like with like. iBenchMainF builds or checks the file before the
// benchmarks run, and TableSetP then points a connection at the same path. The row count serves as
// the mark of a complete file, so a change to it causes a rebuild on the next start.
constexpr int iRows = 1000000;

inline long iRssKbF() {
  std::ifstream f("/proc/self/status");
  std::string s;
  // The text after the six characters of "VmRSS:" is blanks, the number and " kB"; stol skips the
  // blanks and stops at the unit. Without such a line the result is 0.
  while (std::getline(f, s))
    if (s.rfind("VmRSS:", 0) == 0) return std::stol(s.substr(6));
  return 0;
}

// People with names (some with umlauts), towns, notes, numbers and dates.
inline QString sBenchDbF() {
  const std::filesystem::path xFile =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "dataset_bench.db3";
  const QString sFile = QString::fromStdString(xFile.string());
  sqlite3* x = nullptr;
  if (std::filesystem::exists(xFile)) {
    sqlite3_open(xFile.c_str(), &x);
    sqlite3_stmt* s = nullptr;
    int iCount = 0;
    if (sqlite3_prepare_v2(x, "SELECT count(*) FROM People", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      iCount = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(x);
    // A file with another count, or without the table (iCount stays 0), is removed and written
    // anew below.
    if (iCount == iRows) return sFile;
    std::filesystem::remove(xFile);
  }
  static const char* asNames[] = {"Maier",  "Müller", "Schmidt", "Öztürk",  "Weiß",  "Becker", "Schäfer", "Koch",
                                  "Zander", "Bauer",  "Richter", "Jäger",   "Wolf",  "Krüger", "Hofmann", "Lange"};
  static const char* asTowns[] = {"Köln", "Bremen", "Düsseldorf", "Essen", "Leipzig", "Lübeck", "Mainz"};
  sqlite3_open(xFile.c_str(), &x);
  sqlite3_exec(x,
               "PRAGMA journal_mode=WAL; CREATE TABLE People(Id INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL,"
               " Town VARCHAR(30), Note TEXT, Qty INTEGER, Price REAL, At DATETIME); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(x, "INSERT INTO People(Name, Town, Note, Qty, Price, At) VALUES (?,?,?,?,?,?)", -1, &s, nullptr);
  char ac[128];
  for (int i = 0; i < iRows; ++i) {
    // Unsigned multiplication wraps modulo 2^32 and scatters neighbouring rows. For i = 1, u is
    // 2654435761: name index 3, number 435761, town index 5 (Lübeck), price 357.61.
    const unsigned u = static_cast<unsigned>(i) * 2654435761u;
    std::snprintf(ac, sizeof ac, "%s %06u", asNames[(u >> 7) % 16], u % 1000000);
    // ac is overwritten before the step, so SQLite must take its own copy; the town literals live
    // as long as the program and need none.
    sqlite3_bind_text(s, 1, ac, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, asTowns[(u >> 11) % 7], -1, SQLITE_STATIC);
    std::snprintf(ac, sizeof ac, "Lieferung %u, Lager %u", u % 9973, (u >> 3) % 97);
    sqlite3_bind_text(s, 3, ac, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 4, static_cast<int>(u % 1000));
    sqlite3_bind_double(s, 5, (u % 100000) / 100.0);
    std::snprintf(ac, sizeof ac, "2026-%02u-%02u %02u:%02u:%02u.000", 1 + u % 12, 1 + (u >> 4) % 28, (u >> 2) % 24,
                  (u >> 5) % 60, (u >> 9) % 60);
    sqlite3_bind_text(s, 6, ac, -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  // The inserts form a single transaction, opened by the BEGIN above. Emptying the log and leaving
  // WAL mode puts all rows into the one database file.
  sqlite3_exec(x, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(x);
  return sFile;
}

// The table of the benchmarks on a connection of its own.
inline void TableSetP(TSqlConnection& xConn, TSqlTable& xTb) {
  xConn.SetDatabaseName(sBenchDbF());
  xTb.SetConnection(&xConn);
  xTb.TableName = "People";
}

// The benchmarks' main: an offscreen application and the table made first.
inline int iBenchMainF(int argc, char** argv) {
  // Qt reads the platform while QApplication is constructed, so this has to come first.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication xApp(argc, argv);
  sBenchDbF();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchdb

// Shared pieces of the dataset tests: a database file in a fresh folder with
// a small table of people, and a run of the sqlite3 program on it.
#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <ostream>

#include "KqDatasetAll.h"
#include "TestKit.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct TDbFile {
  testkit::TempDir xDir;
  QString sFile = QString::fromStdString((xDir / "test.db3").string());
  TSqlConnection xConn;
  TDbFile() { xConn.SetDatabaseName(sFile); }
  // People: Id, Name (VARCHAR 30, required), City, Age, Active, Born.
  void PeopleP(const QStringList& asNames = {"Maier", "Müller", "Schmidt", "Öztürk", "adler"}) {
    xConn.Connect();
    xConn.ExecSql(QStringLiteral(
        "CREATE TABLE People(Id INTEGER PRIMARY KEY, Name VARCHAR(30) NOT NULL, City VARCHAR, Age INTEGER,"
        " Active BOOLEAN, Born DATETIME)"));
    int i = 0;
    for (const QString& s : asNames)
      xConn.ExecSql(QStringLiteral("INSERT INTO People(Name, City, Age, Active) VALUES (?,?,?,?)"),
                    {s, QStringLiteral("City%1").arg(i % 2), 20 + i, i % 2}), ++i;
  }
  // The output of the sqlite3 program for the SQL, trimmed.
  std::string Sqlite3F(const std::string& sSql) const {
    const testkit::RunResult x = testkit::run({"sqlite3", sFile.toStdString(), sSql});
    std::string s = x.out + x.err;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
};

// The names of all records in shown order, separated by ",".
// Two damaged databases in DIR: a text file named like one, and a real one cut
// in half (its table T cannot be read whole).
inline QStringList asDamagedDbsF(const testkit::TempDir& xDir) {
  const QString sText = QString::fromStdString((xDir / "text.db3").string());
  testkit::writeFile(sText.toStdString(), std::string(4096, 'x'));
  const QString sCut = QString::fromStdString((xDir / "cut.db3").string());
  {
    TSqlConnection c;
    c.SetDatabaseName(sCut);
    c.ExecSql("CREATE TABLE T(A TEXT)");
    c.StartTransaction();
    for (int i = 0; i < 2000; ++i) c.ExecSql("INSERT INTO T VALUES (?)", {QString(100, QChar('a' + i % 26))});
    c.Commit();
  }
  std::filesystem::resize_file(sCut.toStdString(), std::filesystem::file_size(sCut.toStdString()) / 2);
  return {sText, sCut};
}

inline QString sNamesF(TDataSet& xDs, const QString& sField = QStringLiteral("Name")) {
  QStringList as;
  const TBookmark iKeep = xDs.Bookmark();
  for (xDs.First(); !xDs.Eof(); xDs.Next()) as << xDs.FieldByName(sField)->AsString();
  if (iKeep != iBookmarkNone) xDs.GotoBookmark(iKeep);
  return as.join(u',');
}

// A damaged database file is reported once, naming the file; every later use
// of the same connection fails silently, so that the log holds one error
// and not one per user of the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "DatasetTestSupport.h"
#include "KqExceptions.h"

TEST(SqlDamage, ADamagedFileIsReportedOnce) {
  testkit::TempDir xDir;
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
  for (const QString& sFile : {sText, sCut}) {
    SCOPED_TRACE(sFile.toStdString());
    TSqlConnection c;
    c.SetDatabaseName(sFile);
    int iReported = 0, iSilent = 0;
    for (int i = 0; i < 5; ++i) {
      try {
        c.ExecSql("SELECT count(*), max(A) FROM T");
      } catch (const EDatabaseError& e) {
        ++iReported;
        EXPECT_TRUE(e.Message().contains(sFile)) << e.Message().toStdString();
      } catch (const EAbort&) {
        ++iSilent;
      }
    }
    EXPECT_EQ(iReported, 1);
    EXPECT_EQ(iSilent, 4);
  }
}

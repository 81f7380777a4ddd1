// A damaged database file is reported once, naming the file; every later use
// of the same connection fails silently, so that the log holds one error
// and not one per user of the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "DatasetTestSupport.h"
#include "KqExceptions.h"

TEST(SqlDamage, ADamagedFileIsReportedOnce) {
  testkit::TempDir xDir;
  for (const QString& sFile : asDamagedDbsF(xDir)) {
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

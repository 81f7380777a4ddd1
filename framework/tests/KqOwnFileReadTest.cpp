// The program's own files read whole by name: the bytes, a missing name told
// apart from a refusal, and a refusal said as the window shows it.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <filesystem>
#include <string>

#include "FifoRescue.h"
#include "KqOwnFileRead.h"
#include "TestKit.h"

TEST(KqOwnFileRead, ReadsWholeTellsAMissingFileApartAndSaysWhyItRefuses) {
  testkit::TempDir xDir;
  const std::filesystem::path d = xDir.path();
  // The explicit length keeps the zero byte and the four characters after it; a plain literal
  // would end at the zero.
  testkit::writeFile(d / "project", std::string("{\"a\":1}\0tail", 12));
  testkit::writeFile(d / "empty", "");
  testkit::makeFifo(d / "fifo");
  std::filesystem::create_directory(d / "folder");
  const std::string sFifo = (d / "fifo").string(), sFolder = (d / "folder").string();
  // An empty file and a missing one both give no data and no reason, so only fAbsent tells them
  // apart.
  const struct {
    const char* sName;
    QByteArray xData;
    bool fAbsent;
    std::string sWhy;
  } ax[] = {
      {"project", QByteArray("{\"a\":1}\0tail", 12), false, ""},
      {"empty", "", false, ""},
      {"missing", "", true, ""},
      {"fifo", "", false, "die Datei ist nicht lesbar: '" + sFifo + "' is not a regular file"},
      {"folder", "", false, "die Datei ist nicht lesbar: '" + sFolder + "' is not a regular file"},
  };
  for (const auto& c : ax) {
    SCOPED_TRACE(c.sName);
    // Has to be in place before the read starts: rescued() then tells whether the read got stuck
    // on the FIFO.
    testkit::FifoRescue xRescue(d / "fifo", true);
    const TKqOwnFileRead x = xOwnFileReadF(QFile::decodeName((d / c.sName).c_str()));
    EXPECT_FALSE(xRescue.rescued()) << "the read waited on the FIFO";
    EXPECT_EQ(x.xData, c.xData);
    EXPECT_EQ(x.fAbsent, c.fAbsent);
    EXPECT_EQ(x.sWhy.toStdString(), c.sWhy);
    // A read counts as done only if the file exists and no reason was given, so an empty file
    // counts as read.
    EXPECT_EQ(x.fReadF(), !c.fAbsent && c.sWhy.empty());
  }
}

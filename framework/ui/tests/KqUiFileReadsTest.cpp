// The files the visual layer reads by a name it is given (a text shown in
// the editor, its syntax definition and theme, a style) refuse a FIFO with no
// writer at once, each in the way its place reports a file it cannot read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>

#include "FifoRescue.h"
#include "KqUiTestSupport.h"
#include "KqVclStyles.h"
#include "KqVclTextEditor.h"
#include "TestKit.h"

namespace {

TEST(KqUiFileReads, AFifoIsRefusedAtOnceNamingIt) {
  xUiAppF();
  testkit::TempDir xDir;
  QWidget xForm;
  auto* xTe = new TKqTextEditor(&xForm);
  xTe->InitP(tesmFrame, nullptr);
  xTe->setPlainText("kept");
  TRecordingSink xSink;
  const auto sLogF = [&] { return xSink.xTexts().join('\n').toStdString(); };
  const struct {
    const char* sName;
    std::function<std::string(const QString&)> xRead;  // what the place says of the file
  } cases[] = {
      {"text.txt", [&](const QString& s) { return testkit::thrownBy([&] { xTe->LoadFromFileP(s); }); }},
      {"syntax.jhl", [&](const QString& s) { xTe->HighlighterLoadFromFileP(s); return sLogF(); }},
      {"theme.jcs", [&](const QString& s) { xTe->ThemeLoadFromFileP(s); return sLogF(); }},
      {"style.vsf", [&](const QString& s) { return testkit::thrownBy([&] { StyleApplyF(s); }); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sName);
    xSink.xEntries.clear();
    const std::string sFifo = (xDir / c.sName).string();
    EXPECT_THAT(testkit::fifoRefusal(sFifo, [&] { return c.xRead(QString::fromStdString(sFifo)); }),
                testing::HasSubstr("'" + sFifo + "' is not a regular file"));
  }
  EXPECT_EQ(xTe->toPlainText(), "kept");
}

}  // namespace

// The files the visual layer reads by a name it is given (a text shown in
// the editor, its syntax definition and theme, a style) refuse a FIFO with no
// writer at once, each in the way its place reports a file it cannot read.
#include <gtest/gtest.h>

#include <QWidget>

#include "../../tests/KqFifoPlaces.h"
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
  ExpectFifoRefusedAtOnceP(
      xDir.path(), xSink,
      {{"text.txt", [&](const QString& s) { return testkit::thrownBy([&] { xTe->LoadFromFileP(s); }); }},
       {"syntax.jhl",
        [&](const QString& s) {
          xTe->HighlighterLoadFromFileP(s);
          return sLoggedF(xSink);
        }},
       {"theme.jcs",
        [&](const QString& s) {
          xTe->ThemeLoadFromFileP(s);
          return sLoggedF(xSink);
        }},
       {"style.vsf", [&](const QString& s) { return testkit::thrownBy([&] { StyleApplyF(s); }); }}});
  EXPECT_EQ(xTe->toPlainText(), "kept");
}

}  // namespace

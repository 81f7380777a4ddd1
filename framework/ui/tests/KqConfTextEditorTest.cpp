// A text editor in the settings keeps its font size, never its text: also
// when no handler of the main window is there (as while the window's frames
// are destroyed and save their settings).
#include <gtest/gtest.h>

#include "KqComponentValue.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqUiTestSupport.h"
#include "KqVclTextEditor.h"
#include "TestKit.h"

TEST(ConfTextEditor, KeepsTheFontSizeAndNeverTheText) {
  xUiAppF();
  testkit::TempDir xDir;
  const QString sIni = QString::fromStdString((xDir.path() / "t.ini").string());
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
  ASSERT_FALSE(TComponentValue::xInstF()->OnUserGet);
  {
    QWidget xOwner;
    xOwner.setObjectName("frView");
    auto* xTe = new TKqTextEditor(&xOwner);
    xTe->setObjectName("xtextInfo");
    xTe->TextSizeSaveIndividual = true;
    xTe->FontSizeSetP(13);
    xTe->setPlainText(QString(20000, u'x'));
    TKqConfList xConf(&xOwner);
    xConf.AddP(xTe, "", "fontsize", ctIni);
    xConf.SaveP();
    // Loading gives the size back and leaves the text alone.
    xTe->FontSizeSetP(9);
    xConf.LoadP();
    EXPECT_EQ(xTe->FontSize(), 13);
    EXPECT_EQ(xTe->toPlainText().size(), 20000);
  }
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  const std::string sFile = testkit::readFile(sIni.toStdString());
  EXPECT_NE(sFile.find("xtextInfo=13"), std::string::npos) << sFile.substr(0, 200);
  EXPECT_EQ(sFile.find("xxxx"), std::string::npos);
}

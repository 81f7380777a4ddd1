// The main window in one language at a time: started with a stored language,
// every text a user can see (captions, hints, menus, tool bar, tabs, list
// items, column titles, frame and panel captions) is read, the language is
// switched through the main window's language menu, and every text is read
// again. A text that reads the same in German and English and is not a name
// that is the same in both was not translated.
#include <gtest/gtest.h>

#include <QProcess>

#include "LangTexts.h"
#include "Settings.h"
#include "TavenorTestSupport.h"

namespace {

using namespace langtexts;

// The language menu's entry for a language, as the user picks it.
void LangPickP(TfmMainTavenor& xMain, TLangIso639 e) {
  auto* x = xMain.findChild<QAction*>(QStringLiteral("acLang") + QString::fromLatin1(asLangIsoCode[e]));
  ASSERT_TRUE(x);
  x->trigger();
}

class MainTavenorLang : public ::testing::TestWithParam<TLangIso639> {};

TEST_P(MainTavenorLang, EveryTextFollowsTheLanguageChosen) {
  const TLangIso639 eStart = GetParam(), eOther = eStart == eLi_de ? eLi_en : eLi_de;
  // The start is what is tested, and a program makes one main window: when
  // another test of this program made it already (the program run whole, not
  // one test at a time as CTest runs it), this test runs in a program of its own.
  if (fmMainTavenor) {
    const ::testing::TestInfo* x = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString sTest = QString::fromUtf8(x->test_suite_name()) + u'.' + QString::fromUtf8(x->name());
    QProcess xChild;
    xChild.setProcessChannelMode(QProcess::MergedChannels);
    xChild.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + sTest});
    ASSERT_TRUE(xChild.waitForFinished(600000)) << sTest.toStdString();
    const QString sOut = QString::fromLocal8Bit(xChild.readAll());
    EXPECT_EQ(xChild.exitStatus(), QProcess::NormalExit) << sOut.toStdString();
    EXPECT_EQ(xChild.exitCode(), 0) << sOut.toStdString();
    // a filter that matched nothing would pass as well
    EXPECT_TRUE(sOut.contains(QStringLiteral("[  PASSED  ] 1 test."))) << sOut.toStdString();
    return;
  }
  xMainAppF();
  auto* xLang = dynamic_cast<TKqLangTextfile*>(xKqLang);
  ASSERT_TRUE(xLang);
  xLang->SetFilename(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  // the stored choice: German is the first column, English the second
  sShellSettingsMore = QStringLiteral("frLang=%1\n").arg(eStart == eLi_de ? 1 : 2);
  TfmMainTavenor& xMain = xShellF();
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eStart)) << sLogViewTextF().toStdString();
  // the language menu offers the languages the language file has texts for
  QStringList asOffered;
  for (QAction* x : xMain.findChildren<QAction*>())
    if (x->objectName().startsWith(QStringLiteral("acLang")) && x->objectName().size() == 8)
      asOffered << x->objectName().mid(6);
  asOffered.sort();
  EXPECT_EQ(asOffered, (QStringList{"de", "en"}));
  // the frames made on demand too: run statistics, colour tables, the settings page
  for (const char* s : {"acLasExecStat", "acLasColorMap", "acSettings"}) {
    auto* x = xMain.findChild<QAction*>(QString::fromLatin1(s));
    ASSERT_TRUE(x) << s;
    x->trigger();
  }
  const TTexts xFirst = xTextsF();
  // a status text shown before the switch follows it
  const QString sSearchEn = QStringLiteral("Autodetect Brekkans bin dir..."),
                sSearchDe = QStringLiteral("Brekkans-Programmordner wird gesucht...");
  xMain.xlbInfo->setText(eStart == eLi_de ? sSearchDe : sSearchEn);
  LangPickP(xMain, eOther);
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eOther));
  EXPECT_EQ(xMain.xlbInfo->text(), eOther == eLi_de ? sSearchDe : sSearchEn);
  const TTexts xSecond = xTextsF();
  const TTexts& xDe = eStart == eLi_de ? xFirst : xSecond;
  const TTexts& xEn = eStart == eLi_de ? xSecond : xFirst;
  const QStringList xSame = xSameF(xDe, xEn);
  EXPECT_GT(xDe.size(), 200);
  EXPECT_TRUE(xSame.isEmpty()) << "not translated (" << xSame.size() << "):\n"
                               << xSame.join(u'\n').toStdString();
  // and back: every text as it was, or a German text of the same meaning
  // (the way back goes through the English text)
  LangPickP(xMain, eStart);
  const TTexts xBack = xTextsF();
  TLangRef xRef;
  QStringList xChanged;
  for (auto it = xFirst.begin(); it != xFirst.end(); ++it)
    if (xBack.contains(it.key()) && xBack.value(it.key()) != it.value() &&
        xRef.sEnF(xBack.value(it.key())).compare(xRef.sEnF(it.value()), Qt::CaseInsensitive) != 0)
      xChanged << it.key() + " = " + it.value() + " / " + xBack.value(it.key());
  EXPECT_TRUE(xChanged.isEmpty()) << xChanged.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Start, MainTavenorLang, ::testing::Values(eLi_de, eLi_en),
                         [](const auto& x) { return std::string(x.param == eLi_de ? "German" : "English"); });

}  // namespace

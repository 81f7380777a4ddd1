// The main window in one language at a time: started with a stored language,
// every text a user can see (captions, hints, menus, tool bar, tabs, list
// items, column titles, frame and panel captions) is read, the language is
// switched through the main window's language menu, and every text is read
// again. A text that reads the same in German and English and is not a name
// that is the same in both was not translated.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include "KqLangTextfile.h"
#include "LasConsole.h"
#include "LasConsolePopup.h"
#include "Settings.h"
#include "TavenorTestSupport.h"

namespace {

// Texts that read the same in both languages: names, formats, units, the
// English terms the German interface uses, and contents (tool and argument
// names, the project in the caption).
bool fSameInBothF(const QString& s) {
  static const QStringList xSame = {
      "tavenor", "Brekkans", "Brekkan", "quistal", "LAS", "LAZ", "OK", "Ok", "Zoom", "Log", "Auto", "Version",
      "Info", "Name", "Start", "Status", "Filter", "Filter:", "Export", "Export...", "Sync.", "Esperanto", "Hindi",
      "RGB", "Hex", "Alpha", "Shine", "Exclusive", "Details", "Position", "Raster", "Shape", "Return",
      "Point source", "Scan angle", "DB", "DB:", "NoDebugExceptions", "MB", "Kurzhilfe: LAS/LAZ", "tool", "module",
      "verbose", "compressed", "cores", "epsg", "i", "nc", "set_version", "v", "vv", "x", "y", "z", "Z"};
  if (xSame.contains(s)) return true;
  // numbers, units and symbols; file names; the caption with its project
  static const QRegularExpression xNoWord(
      R"(^[^A-Za-zÄÖÜäöüß]*$|^[\w.-]+\.(las|laz|lay|db3|ini|pdf|txt)$|^tavenor \[.*\]$)");
  return xNoWord.match(s).hasMatch();
}

// The program's language file, looked up from German into English without
// touching the program's translator.
struct TLangRef : TKqLangTextfile {
  TLangRef() : TKqLangTextfile(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng")) {
    eLangIsoNew = eLi_en;
  }
  QString sEnF(const QString& s) { return sTxtDeXxF(s); }
};

using TTexts = QMap<QString, QString>;  // place -> text

void AddP(TTexts& xOut, const QString& sPlace, const QString& sText) {
  const QString s = QString(sText).remove(u'&').trimmed();
  if (!s.isEmpty()) xOut.insert(sPlace, s);
}

QString sPathF(const QObject* x) {
  QStringList xNames;
  for (const QObject* p = x; p; p = p->parent())
    xNames.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
  return xNames.join(u'.');
}

// Every text an object shows; objects named "x..." show contents, not texts.
void CollectP(TTexts& xOut, QObject* xObj) {
  const QString sPlace = sPathF(xObj);
  const bool fContents = xObj->objectName().startsWith(u'x');
  if (!fContents) {
    if (auto* x = qobject_cast<QAction*>(xObj)) {
      if (!x->isSeparator()) {
        AddP(xOut, sPlace + ":text", x->text());
        AddP(xOut, sPlace + ":hint", x->toolTip());
      }
    } else if (auto* x = qobject_cast<QWidget*>(xObj)) {
      AddP(xOut, sPlace + ":hint", x->toolTip());
      if (x->isWindow() || qobject_cast<QDockWidget*>(x)) AddP(xOut, sPlace + ":caption", x->windowTitle());
      if (auto* xLb = qobject_cast<QLabel*>(x)) AddP(xOut, sPlace + ":text", xLb->text());
      if (auto* xBtn = qobject_cast<QAbstractButton*>(x)) AddP(xOut, sPlace + ":text", xBtn->text());
      if (auto* xGbx = qobject_cast<QGroupBox*>(x)) AddP(xOut, sPlace + ":text", xGbx->title());
      if (auto* xMnu = qobject_cast<QMenu*>(x)) AddP(xOut, sPlace + ":text", xMnu->title());
      if (auto* xEd = qobject_cast<QLineEdit*>(x)) AddP(xOut, sPlace + ":placeholder", xEd->placeholderText());
      if (auto* xTab = qobject_cast<QTabWidget*>(x))
        for (int i = 0; i < xTab->count(); ++i) AddP(xOut, sPlace + ":tab" + QString::number(i), xTab->tabText(i));
      if (auto* xTab = qobject_cast<QTabBar*>(x); xTab && !qobject_cast<QTabWidget*>(x->parent()))
        for (int i = 0; i < xTab->count(); ++i) {
          AddP(xOut, sPlace + ":tab" + QString::number(i), xTab->tabText(i));
          AddP(xOut, sPlace + ":tabhint" + QString::number(i), xTab->tabToolTip(i));
        }
      if (auto* xCbo = qobject_cast<QComboBox*>(x); xCbo && !xCbo->isEditable())
        for (int i = 0; i < xCbo->count(); ++i)
          AddP(xOut, sPlace + ":item" + QString::number(i), xCbo->itemText(i));
      if (auto* xLst = qobject_cast<QListWidget*>(x))
        for (int i = 0; i < xLst->count(); ++i)
          AddP(xOut, sPlace + ":item" + QString::number(i), xLst->item(i)->text());
      if (auto* xView = qobject_cast<QAbstractItemView*>(x); xView && xView->model()) {
        const QAbstractItemModel* m = xView->model();
        for (int i = 0; i < std::min(m->columnCount(), 40); ++i)
          AddP(xOut, sPlace + ":column" + QString::number(i), m->headerData(i, Qt::Horizontal).toString());
      }
    }
  }
  for (QObject* x : xObj->children()) CollectP(xOut, x);
}

TTexts xTextsF() {
  QCoreApplication::processEvents();
  TTexts x;
  CollectP(x, fmMainTavenor.data());
  for (QWidget* xTop : QApplication::topLevelWidgets())
    if (xTop != fmMainTavenor.data() && !xTop->parent()) CollectP(x, xTop);
  return x;
}

// The language menu's entry for a language, as the user picks it.
void LangPickP(TfmMainTavenor& xMain, TLangIso639 e) {
  auto* x = xMain.findChild<QAction*>(QStringLiteral("acLang") + QString::fromLatin1(asLangIsoCode[e]));
  ASSERT_TRUE(x);
  x->trigger();
}

class MainTavenorLang : public ::testing::TestWithParam<TLangIso639> {};

TEST_P(MainTavenorLang, EveryTextFollowsTheLanguageChosen) {
  const TLangIso639 eStart = GetParam(), eOther = eStart == eLi_de ? eLi_en : eLi_de;
  // the start is what is tested: one window per test program (CTest runs each test alone)
  if (fmMainTavenor) GTEST_SKIP() << "the main window of another test exists already";
  xMainAppF();
  auto* xLang = dynamic_cast<TKqLangTextfile*>(xKqLang);
  ASSERT_TRUE(xLang);
  xLang->SetFilename(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  // the stored choice: German is the first column, English the second
  sShellSettingsMore = QStringLiteral("frLang=%1\n").arg(eStart == eLi_de ? 1 : 2);
  TfmMainTavenor& xMain = xShellF();
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eStart)) << sLogViewTextF().toStdString();
  // the frames made on demand too: run statistics, colour tables, the settings page
  for (const char* s : {"acLasExecStat", "acLasColorMap", "acSettings"}) {
    auto* x = xMain.findChild<QAction*>(QString::fromLatin1(s));
    ASSERT_TRUE(x) << s;
    x->trigger();
  }
  const TTexts xFirst = xTextsF();
  LangPickP(xMain, eOther);
  ASSERT_EQ(int(xKqLang->LangIsoApplication()), int(eOther));
  const TTexts xSecond = xTextsF();
  const TTexts& xDe = eStart == eLi_de ? xFirst : xSecond;
  const TTexts& xEn = eStart == eLi_de ? xSecond : xFirst;
  QStringList xSame;
  for (auto it = xDe.begin(); it != xDe.end(); ++it)
    if (xEn.value(it.key()) == it.value() && !fSameInBothF(it.value())) xSame << it.key() + " = " + it.value();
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

// The input assistant's frame in its popup beside a plain command editor
// that stands in for the console: showing under the caret, keys typed in the
// list reaching the filter, commit by Enter and by click, cancel, caret keys
// handed to the editor, and a picture of the list.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMainWindow>
#include <QTest>
#include <QVBoxLayout>

#include "ConsoleTestSupport.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqInstance.h"
#include "KqLangTextfile.h"
#include "KqRes.h"
#include "KqVclPopup.h"
#include "KqVclTextEditor.h"
#include "LasConsolePopup.h"
#include "ListLri.h"

namespace {

// The editor lines as the command model reads them.
class TEditorLines : public ILriLines {
 public:
  explicit TEditorLines(TKqTextEditor* x) : xTe(x) {}
  int iLineCountF() const override { return xTe->document()->blockCount(); }
  QString sLineF(int i) const override { return xTe->LineText(i); }
  TKqTextEditor* xTe;
};

// A window with a command editor and what the console does for its assistant.
class TFakeConsole : public ILasConsolePopupHost {
 public:
  TSampleCatalogue xCat;
  QMainWindow xWindow;
  TKqTextEditor* xTe;
  TEditorLines xLines{nullptr};
  std::unique_ptr<TListLri> xList;
  std::unique_ptr<ILasConsolePopup> xPopup;
  TLriToken xEditLt;
  QStringList xSlHist;
  int iClosed = 0, iCaretMoves = 0, iHideCalls = 0;

  TFakeConsole() {
    // The assistant's frame lives as long as the program, its settings too.
    static testkit::TempDir xConfDir;
    static TfmRes* xRes = new TfmRes(&xUiAppF());  // the pictures of the list
    (void)xRes;
    TKqConfManager::ConfWriterSetP(
        ctIni, std::make_shared<TKqConfReadWriteIni>(QString::fromStdString((xConfDir / "settings.ini").string())));
    xWindow.resize(640, 400);
    xTe = new TKqTextEditor(&xWindow);
    xWindow.setCentralWidget(xTe);
    xLines.xTe = xTe;
    xList = std::make_unique<TListLri>(&xLines, xCat.xCache.get());
    LasConsolePopupInstallP();
    xPopup.reset(xLasConsolePopupFactoryF()(this, xTe));
    xWindow.show();
  }
  ~TFakeConsole() override { xPopup.reset(); }
  // Types the line and puts the caret at its end, then asks the assistant.
  bool fTypeF(const QString& sLine) {
    xTe->setPlainText(sLine);
    xTe->CaretSetP(0, int(sLine.size()));
    xList->MatchFullP();
    TLasRunItem* x = nullptr;
    EXPECT_TRUE(xList->fLasRunItemOfLineF(0, x));
    xEditLt = x->xLriTokenF(int(sLine.size()), 0);
    if (!xPopup->fPrepareF(xEditLt, int(sLine.size()) - xEditLt.iCx)) return false;
    const QRect r = xTe->cursorRect();
    xPopup->ShowAtP(xTe, QPoint(r.left(), r.bottom() + 2));
    return true;
  }
  // What the console's timer does with the result: the word is replaced.
  QString sAppliedF() {
    const QString sRes = xPopup->sResultF();
    QString s = xTe->LineText(0);
    if (!sRes.isEmpty()) s.replace(xEditLt.iCx, xEditLt.iLen, sRes);
    return s;
  }

  bool fHistUpdateDoneF() const override { return true; }
  const QStringList& xSlArgHistF() const override { return xSlHist; }
  TdmArgumentCache* xCacheF() const override { return xCat.xCache.get(); }
  TKqTextEditor* xTextConsoleF() const override { return xTe; }
  void PopupHideP(bool fCancel) override {
    ++iHideCalls;
    xPopup->HideP(fCancel);
  }
  void TextConsoleCaretMoveP(int) override { ++iCaretMoves; }
  void HighlighterLoadP(TKqTextEditor*) override {}
  void PopupClosedP() override { ++iClosed; }
};

TfrLasConsolePopup* xFrF() {
  for (TfrKqPopup* x : TPopupList::xInstF())
    if (auto* xFr = x ? qobject_cast<TfrLasConsolePopup*>(x->FrEdit()) : nullptr) return xFr;
  return nullptr;
}

void KeyP(QWidget* w, int iKey, Qt::KeyboardModifiers eMod = Qt::NoModifier) {
  QTest::keyClick(w, Qt::Key(iKey), eMod);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

TEST(LasConsolePopup, LettersInTheListFilterAndEnterReplacesTheWord) {
  TFakeConsole x;
  ASSERT_TRUE(x.fTypeF(QStringLiteral("quist -i a.laz")));  // caret after "a.laz": a parameter of a command
  ASSERT_TRUE(x.fTypeF(QStringLiteral("quist")));
  TfrLasConsolePopup* xFr = xFrF();
  ASSERT_TRUE(xFr);
  EXPECT_TRUE(x.xPopup->fVisibleF());
  EXPECT_FALSE(x.xPopup->fHasFocusF());
  EXPECT_FALSE(xFr->pnlFilter->isVisible());
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "quistal");
  // The editor's Down key moves in the list.
  QKeyEvent xDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  EXPECT_TRUE(x.xPopup->fKeyForwardF(&xDown));
  EXPECT_EQ(xFr->xSelectedF()->sText, "quistor");

  x.xPopup->FocusP();
  QCoreApplication::processEvents();
  EXPECT_TRUE(x.xPopup->fHasFocusF());
  EXPECT_EQ(xFr->xSelectedF()->sText, "quistal");
  KeyP(xFr->clist, Qt::Key_T);
  KeyP(xFr->clist, Qt::Key_O);
  EXPECT_EQ(xFr->edFilter->text(), "to");
  EXPECT_TRUE(xFr->pnlFilter->isVisible());
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "quistor");
  EXPECT_EQ(xFr->xlbFilterCnt->text(), QStringLiteral("Zeige %1 von 30 Einträgen").arg(xFr->xModel.iUsedCountF()));
  EXPECT_EQ(xFr->edFilter->palette().color(QPalette::Base), QColor(144, 238, 144));
  EXPECT_TRUE(x.xPopup->fHasFocusF());  // the list keeps the keyboard
  const QImage xShot = x.xWindow.grab().toImage();
  EXPECT_TRUE(xShot.save(QCoreApplication::applicationDirPath() + "/console_assistant_plain.png"));
  KeyP(xFr->clist, Qt::Key_Return);
  EXPECT_FALSE(x.xPopup->fVisibleF());
  EXPECT_EQ(x.iClosed, 1);
  EXPECT_EQ(x.xPopup->sResultF(), "quistor");
  EXPECT_EQ(x.sAppliedF(), "quistor");

  // Backspace shortens the filter; a filter without hits keeps the list.
  ASSERT_TRUE(x.fTypeF(QStringLiteral("quist -i a.laz")));
  ASSERT_TRUE(x.fTypeF(QStringLiteral("quist")));
  x.xPopup->FocusP();
  KeyP(xFr->clist, Qt::Key_Q);
  KeyP(xFr->clist, Qt::Key_Q);
  EXPECT_EQ(xFr->xModel.iUsedCountF(), 30);
  EXPECT_EQ(xFr->xlbFilterCnt->text(), "Nicht gefunden. 30 Einträge");
  EXPECT_EQ(xFr->edFilter->palette().color(QPalette::Base), QColor(250, 128, 114));
  KeyP(xFr->clist, Qt::Key_Backspace);
  KeyP(xFr->clist, Qt::Key_Backspace);
  EXPECT_EQ(xFr->edFilter->text(), "");
  EXPECT_FALSE(xFr->pnlFilter->isVisible());
  // Alt+Right goes to the console; Escape cancels.
  KeyP(xFr->clist, Qt::Key_Right, Qt::AltModifier);
  EXPECT_EQ(x.iCaretMoves, 1);
  KeyP(xFr->clist, Qt::Key_Escape);
  EXPECT_FALSE(x.xPopup->fVisibleF());
  EXPECT_EQ(x.iClosed, 2);
  EXPECT_EQ(x.xPopup->sResultF(), "");
}

TEST(LasConsolePopup, ClickCommitsAfterTheSettingAndCaretKeysMoveTheEditor) {
  TFakeConsole x;
  ASSERT_TRUE(x.fTypeF(QStringLiteral("dunmere -keep")));
  TfrLasConsolePopup* xFr = xFrF();
  ASSERT_TRUE(xFr);
  EXPECT_TRUE(xFr->acToolArgumentsOnly->isVisible());
  EXPECT_EQ(xFr->xModel.xUsedF(0)->sText, "keep_class");
  xFr->acToolArgumentsOnly->trigger();
  EXPECT_EQ(xFr->xlbInfo->text(), "Nur Argumente für dieses Tool");
  EXPECT_EQ(xFr->xModel.iUsedCountF(), 5);  // cores, keep_class, parse, sep, vv
  xFr->acToolArgumentsOnly->trigger();
  EXPECT_EQ(xFr->xlbInfo->text(), "Alle Argumente");
  x.xPopup->FocusP();
  // The caret moves one character in the editor.
  KeyP(xFr->clist, Qt::Key_Left);
  EXPECT_EQ(x.xTe->CaretColumn(), 12);
  const QRect r0 = xFr->clist->visualRect(xFr->clist->model()->index(0, 0));
  xFr->acSingleClickCommit->setChecked(false);
  QTest::mouseClick(xFr->clist->viewport(), Qt::LeftButton, {}, r0.center());
  EXPECT_TRUE(x.xPopup->fVisibleF());
  xFr->acSingleClickCommit->setChecked(true);
  QTest::mouseClick(xFr->clist->viewport(), Qt::LeftButton, {}, r0.center());
  EXPECT_FALSE(x.xPopup->fVisibleF());
  EXPECT_EQ(x.sAppliedF(), "dunmere -keep_class");
  xFr->acSingleClickCommit->setChecked(false);
}

// The assistant's status line speaks the language now shown, whether the
// language was chosen before the assistant was made or switched while it shows.
TEST(LasConsolePopup, StatusLineFollowsTheLanguageWhateverCameFirst) {
  xUiAppF();
  TKqLangTextfile xLang(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  TKqLang* xOld = xKqLang;
  xKqLang = &xLang;
  TKqLang::xRootsF = [] {
    QList<QObject*> x;
    for (TfrKqPopup* xPopup : TPopupList::xInstF()) x << xPopup;
    return x;
  };
  const QString sDe = QStringLiteral("Strg-Leer/Alt↓: zu Liste wechseln. Alt→ nächste Position. Alt↵ übernehmen");
  const QString sEn = QStringLiteral("Ctrl-Space/Alt↓: to the list. Alt→ next position. Alt↵ accept");
  xLang.SetLangIsoApplication(eLi_en);
  {
    TFakeConsole x;  // the language first, then the assistant
    ASSERT_TRUE(x.fTypeF(QStringLiteral("dunmere -keep")));
    TfrLasConsolePopup* xFr = xFrF();
    ASSERT_TRUE(xFr);
    // Every character shown has a glyph in the label's font: no empty box.
    auto GlyphsCheckP = [xFr] {
      const QFontMetrics xFm(xFr->xlbInfo->font());
      for (const char32_t c : xFr->xlbInfo->text().toUcs4())
        EXPECT_TRUE(xFm.inFontUcs4(c)) << "U+" << std::hex << unsigned(c);
    };
    EXPECT_EQ(xFr->xlbInfo->text(), sEn);
    GlyphsCheckP();
    xFr->edFilter->setText(QStringLiteral("qqq"));
    EXPECT_TRUE(xFr->xlbFilterCnt->text().startsWith(QStringLiteral("Not found"))) << xFr->xlbFilterCnt->text().toStdString();
    // the assistant first, then the language
    xLang.SetLangIsoApplication(eLi_de);
    EXPECT_EQ(xFr->xlbInfo->text(), sDe);
    GlyphsCheckP();
    EXPECT_TRUE(xFr->xlbFilterCnt->text().startsWith(QStringLiteral("Nicht gefunden")));
    xFr->acToolArgumentsOnly->trigger();
    xLang.SetLangIsoApplication(eLi_en);
    EXPECT_EQ(xFr->xlbInfo->text(), QStringLiteral("Only arguments of this tool"));
    xFr->acToolArgumentsOnly->trigger();
    xFr->edFilter->clear();
    KeyP(xFr->clist, Qt::Key_Escape);
  }
  xLang.SetLangIsoApplication(eLi_de);
  TKqLang::xRootsF = nullptr;
  xKqLang = xOld;
}

TEST(LasConsolePopup, ValuesWithHistoryPicture) {
  TFakeConsole x;
  x.xSlHist = {QStringLiteral("keep_random_fraction0=0.5;0.25")};
  ASSERT_TRUE(x.fTypeF(QStringLiteral("dunmere -keep_random_fraction ")));
  TfrLasConsolePopup* xFr = xFrF();
  ASSERT_TRUE(xFr);
  EXPECT_EQ(xFr->xModel.iUsedCountF(), 12);
  EXPECT_EQ(xFr->xModel.xCpList.at(1)->sText, "0.1");
  // The history entries last, with their picture.
  EXPECT_EQ(xFr->xModel.xCpList.at(10)->sText, "0.25");
  EXPECT_EQ(xFr->xModel.xCpList.at(11)->eClis, clisHistory);
  xFr->clist->setCurrentIndex(xFr->clist->model()->index(10, 0));
  EXPECT_TRUE(x.xWindow.grab().toImage().save(QCoreApplication::applicationDirPath() +
                                               "/console_assistant_values.png"));
  x.xPopup->HideP(true);
}

}  // namespace

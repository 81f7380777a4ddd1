#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclEditSearch.h"
#include "KqVclTextEditor.h"
#include "TestKit.h"

namespace {

struct TEditorHost {
  QWidget xForm;
  TKqTextEditor* xTe;
  explicit TEditorHost(bool fReadOnly, TTextEditSearchMode eTesm = tesmFrame) {
    xTe = new TKqTextEditor(&xForm);
    xTe->setReadOnly(fReadOnly);
    xTe->InitP(eTesm, nullptr);
    xTe->setPlainText("alpha beta\nBeta gamma\nbeta delta");
    xForm.resize(600, 300);
    xTe->resize(600, 300);
    xForm.show();
  }
};

// The same with a bar made at once and with one made at the first Ctrl+F.
TEST(KqVclTextEditor, SearchBarTakesShortSelectionsOnly) {
  xUiAppF();
  for (const TTextEditSearchMode eTesm : {tesmFrame, tesmOnDemand}) {
    SCOPED_TRACE(int(eTesm));
    TEditorHost h(false, eTesm);
    EXPECT_EQ(h.xTe->frSearch == nullptr, eTesm == tesmOnDemand);
    h.xTe->SelectP(6, 4);
    QTest::keyClick(h.xTe, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(h.xTe->frSearch);
    EXPECT_TRUE(h.xTe->frSearch->isVisible());
    EXPECT_EQ(h.xTe->CbxSearch()->currentText(), "beta");
    EXPECT_EQ(h.xTe->frSearch->ValueText(), "beta");
    EXPECT_EQ(h.xTe->Search().xHits.size(), 3);
    // the bar sits in the editor's top right corner
    EXPECT_EQ(h.xTe->frSearch->geometry().right(), h.xTe->geometry().right() - 30);
    EXPECT_EQ(h.xTe->frSearch->y(), h.xTe->y() + 15);
    h.xTe->SelectP(0, 15);  // holds a line break
    QTest::keyClick(h.xTe, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(h.xTe->CbxSearch()->currentText(), "beta");

    // a text without hits colours the box; emptying it restores the colour
    h.xTe->CbxSearch()->setEditText("omega");
    EXPECT_EQ(h.xTe->CbxSearch()->lineEdit()->palette().color(QPalette::Base), xQColorF(xClSearchNotFound));
    h.xTe->CbxSearch()->setEditText("");
    EXPECT_NE(h.xTe->CbxSearch()->lineEdit()->palette().color(QPalette::Base), xQColorF(xClSearchNotFound));
    EXPECT_FALSE(h.xTe->frSearch->acSearchNext->isEnabled());
  }
}

// The search bar may sit in another panel that goes before the editor: its
// box is torn down while the editor still filters its events, and the editor
// must not reach into the half-destroyed box nor keep using it afterwards.
TEST(KqVclTextEditor, SearchBarInAPanelThatGoesFirst) {
  xUiAppF();
  QWidget xForm;
  auto* xPanel = new QWidget(&xForm);
  auto* xTe = new TKqTextEditor(&xForm);
  xTe->setReadOnly(true);
  xTe->InitP(tesmFrame, xPanel);
  xTe->setPlainText("alpha beta");
  xForm.resize(600, 300);
  xForm.show();
  xTe->frSearch->show();
  xTe->CbxSearch()->lineEdit()->setFocus();
  QApplication::processEvents();
  delete xPanel;
  EXPECT_EQ(xTe->CbxSearch(), nullptr);
  QTest::keyClick(xTe, Qt::Key_B);  // typing no longer feeds a search box
  QTest::keyClick(xTe, Qt::Key_F3);
  EXPECT_EQ(xTe->toPlainText(), "alpha beta");
}

// The same with a bar made at once and with one made at the first key.
TEST(KqVclTextEditor, TypingSearchesAReadOnlyEditorAndHitsEnterTheHistory) {
  xUiAppF();
  for (const TTextEditSearchMode eTesm : {tesmFrame, tesmOnDemand}) {
    SCOPED_TRACE(int(eTesm));
    TEditorHost h(true, eTesm);
    h.xTe->fSearchAutoAdd = true;
    h.xTe->setFocus();
    QTest::keyClicks(h.xTe, "bet");
    ASSERT_TRUE(h.xTe->CbxSearch());
    EXPECT_EQ(h.xTe->CbxSearch()->currentText(), "bet");
    QTest::keyClick(h.xTe, Qt::Key_F3);
    EXPECT_EQ(h.xTe->textCursor().selectionStart(), 6);
    EXPECT_EQ(h.xTe->textCursor().selectedText(), "bet");
    QTest::keyClick(h.xTe, Qt::Key_F3);
    EXPECT_EQ(h.xTe->textCursor().selectionStart(), 11);
    QTest::keyClick(h.xTe, Qt::Key_F4);
    EXPECT_EQ(h.xTe->textCursor().selectionStart(), 6);
    EXPECT_EQ(h.xTe->CbxSearch()->itemText(0), "bet");
    EXPECT_EQ(h.xTe->xSearchHist->toPlainText(), "bet");
    QTest::keyClick(h.xTe, Qt::Key_Backspace);
    EXPECT_EQ(h.xTe->CbxSearch()->currentText(), "be");
    QTest::keyClick(h.xTe, Qt::Key_Delete);
    EXPECT_EQ(h.xTe->CbxSearch()->currentText(), "");
    EXPECT_TRUE(h.xTe->fSearchThisF("gamma"));
    EXPECT_FALSE(h.xTe->fSearchThisF("omega"));
  }
}

// The search history goes into the settings as a list and comes back as
// the search box's entries.
TEST(KqVclTextEditor, SearchHistoryIsStoredAndFillsTheSearchBox) {
  xUiAppF();
  testkit::TempDir xDir;
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(
                                            QString::fromStdString((xDir.path() / "t.ini").string())));
  {
    TEditorHost h(true);
    h.xForm.setObjectName("fmNotes");
    auto* xConf = new TKqConfList(&h.xForm);
    h.xTe->SearchHistStoreP(xConf, ctIni);
    EXPECT_EQ(h.xTe->CbxSearch()->count(), 0);
    for (const char* sText : {"gamma", "delta"}) {  // a shown hit enters the history
      ASSERT_TRUE(h.xTe->fSearchThisF(sText));
      ASSERT_TRUE(h.xTe->fSearchNextF());
    }
    xConf->SaveP();
  }
  TEditorHost h(true);
  h.xForm.setObjectName("fmNotes");
  h.xTe->SearchHistStoreP(new TKqConfList(&h.xForm), ctIni);
  ASSERT_EQ(h.xTe->CbxSearch()->count(), 2);
  EXPECT_EQ(h.xTe->CbxSearch()->itemText(0), "delta");
  EXPECT_EQ(h.xTe->CbxSearch()->itemText(1), "gamma");
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}

TEST(KqVclTextEditor, ClearFontSizeAndBrokenHighlighters) {
  xUiAppF();
  TEditorHost h(false);
  h.xTe->setPlainText("eine Zeile");
  QAction* xClear = nullptr;
  for (QAction* a : h.xTe->xPpm->actions())
    if (a->text() == "Alles löschen") xClear = a;
  ASSERT_NE(xClear, nullptr);
  xClear->trigger();  // one line: no question
  EXPECT_TRUE(h.xTe->toPlainText().isEmpty());

  h.xTe->FontSizeSetP(10);
  h.xTe->ComponentValueSetP("14", "fontsize");
  EXPECT_EQ(h.xTe->FontSize(), 10);  // only with an individual size
  h.xTe->TextSizeSaveIndividual = true;
  h.xTe->ComponentValueSetP("14", "fontsize");
  EXPECT_EQ(h.xTe->FontSize(), 14);
  h.xTe->ComponentValueSetP("200", "fontsize");
  EXPECT_EQ(h.xTe->FontSize(), 14);
  EXPECT_EQ(h.xTe->sComponentValueGetF("fontsize"), "14");
  EXPECT_EQ(h.xTe->sComponentValueGetF("other"), "");

  h.xTe->FontSizeSetP(129);
  QWheelEvent xUp(QPointF(5, 5), h.xTe->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(h.xTe->viewport(), &xUp);
  EXPECT_EQ(h.xTe->FontSize(), 130);
  QApplication::sendEvent(h.xTe->viewport(), &xUp);
  EXPECT_EQ(h.xTe->FontSize(), 130);

  TRecordingSink xSink;
  h.xTe->HighlighterLoadFromStringP("{kein json und mehr Text");
  ASSERT_EQ(xSink.xEntries.size(), 1);
  EXPECT_TRUE(xSink.xEntries[0].sText.startsWith("HLstr[{kein json ...] failed"))
      << xSink.xEntries[0].sText.toStdString();
  h.xTe->HighlighterLoadFromFileP("/nowhere/hl.json");
  EXPECT_TRUE(xSink.xEntries.last().sText.startsWith("HL[/nowhere/hl.json] error"));
  h.xTe->setPlainText("weiter");
  EXPECT_EQ(h.xTe->LineCurrent(), "weiter");

  TfmRes xRes(nullptr);
  xRes.TextEditorSetDefaultP(h.xTe);
  EXPECT_EQ(h.xTe->palette().color(QPalette::Base), QColor(0x2D, 0x2D, 0x2D));
  EXPECT_EQ(h.xTe->FontSize(), 9);
}

}  // namespace

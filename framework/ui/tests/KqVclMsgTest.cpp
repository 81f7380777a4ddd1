/*
 * Checks the message dialogs in two ways. Some are built without being shown, so that their
 * buttons and layout can be read directly; the others run modally and are answered by a handler
 * given to ModalAnswerP. That handler has to be set before the call that opens the dialog, because
 * this call returns only once the dialog is answered. The later tests cover questions that can be
 * switched off, the overwrite question, and the choice between log and message box.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "KqUiTestSupport.h"
#include "KqVclMsg.h"
#include "TestKit.h"

namespace {

// Children come in the order they were added to the dialog, so comparing this list also checks the
// order of the buttons.
QStringList xButtonNamesF(QDialog* x) {
  QStringList xOut;
  for (QPushButton* b : x->findChildren<QPushButton*>()) xOut << b->objectName();
  return xOut;
}

// Finds the button by object name, not by its caption; the name must exist, as the result is used
// unchecked.
void ClickP(QDialog* x, const char* sName) {
  x->findChild<QPushButton*>(sName)->click();
}

TEST(KqVclMsg, DialogButtonsDefaultsAndCancel) {
  xUiAppF();
  struct TCase {
    TMsgDlgButtons seButtons;
    QStringList xNames;
    const char* sDefault;
    // Null means that the dialog has no cancel button.
    const char* sCancel;
  };
  // Without mbCancel the No button takes the cancel role, and a lone OK is both default and
  // cancel. Abort, Retry, Ignore has no cancel button, and its default is the second button.
  const TCase aCases[] = {
      {{mbYes, mbNo, mbCancel}, {"Yes", "No", "Cancel"}, "Yes", "Cancel"},
      {{mbYes, mbNo}, {"Yes", "No"}, "Yes", "No"},
      {{mbOK}, {"OK"}, "OK", "OK"},
      {{mbAbort, mbRetry, mbIgnore}, {"Abort", "Retry", "Ignore"}, "Retry", nullptr},
  };
  for (const TCase& c : aCases) {
    std::unique_ptr<TMessageForm2> x(xMessageDialogCreateF("Nachricht", mtConfirmation, c.seButtons));
    SCOPED_TRACE(c.xNames.join(",").toStdString());
    EXPECT_EQ(xButtonNamesF(x.get()), c.xNames);
    EXPECT_EQ(x->xDefaultButton->objectName(), c.sDefault);
    EXPECT_TRUE(x->xDefaultButton->isDefault());
    if (c.sCancel)
      EXPECT_EQ(x->xCancelButton->objectName(), c.sCancel);
    else
      EXPECT_EQ(x->xCancelButton, nullptr);
    // the buttons stand left to right below the text, inside the dialog
    const QList<QPushButton*> xBtns = x->findChildren<QPushButton*>();
    for (qsizetype i = 1; i < xBtns.size(); ++i) EXPECT_GT(xBtns[i]->x(), xBtns[i - 1]->x());
    EXPECT_GT(xBtns[0]->y(), x->findChild<QLabel*>("Message")->geometry().bottom());
    EXPECT_LE(xBtns.last()->geometry().right(), x->width());
  }
  std::unique_ptr<TMessageForm2> x(xMessageDialogCreateF("Text", mtCustom, {mbOK, mbHelp}));
  EXPECT_EQ(x->findChild<QLabel*>("Image"), nullptr);
  // right() is the last column inside the button, so a dialog 200 wide has it at 198 and keeps one
  // column free.
  EXPECT_EQ(x->findChild<QPushButton*>("Help")->geometry().right(), x->width() - 2);
  EXPECT_EQ(x->findChild<QPushButton*>("OK")->text(), "OK");
}

TEST(KqVclMsg, ModalResultsAndEscape) {
  xUiAppF();
  ModalAnswerP([](QDialog* x) { ClickP(x, "No"); });
  EXPECT_EQ(iMessageDlgF("Frage?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrNo);
  // QDialog turns Escape into reject(); the result is then that of the cancel button, so mrCancel
  // here but mrNo for Yes and No alone.
  ModalAnswerP([](QDialog* x) { x->reject(); });
  EXPECT_EQ(iMessageDlgF("Frage?", mtConfirmation, {mbYes, mbNo, mbCancel}, 0), mrCancel);
  ModalAnswerP([](QDialog* x) { x->reject(); });
  EXPECT_EQ(iMessageDlgF("Frage?", mtConfirmation, {mbYes, mbNo}, 0), mrNo);
  ModalAnswerP([](QDialog* x) {
    // The position is read while the dialog is still open.
    EXPECT_EQ(x->pos(), QPoint(7, 9));
    ClickP(x, "OK");
  });
  EXPECT_EQ(iMessageDlgPosHelpF("Info", mtInformation, {mbOK}, 5, 7, 9, "h.chm"), mrOk);
}

TEST(KqVclMsg, ConfirmationWithDontAskAgain) {
  xUiAppF();
  bool fAsk = false;
  EXPECT_TRUE(fConfirmAskAgainF(fAsk, "Löschen?", "", true));  // nothing shown

  struct TCase {
    bool fCheck;
    const char* sAnswer;
    bool fResult, fAskAfter;
  };
  // Only a ticked box together with Yes switches the question off; a No is not remembered, even
  // with the tick.
  const TCase aCases[] = {{true, "Yes", true, false}, {false, "Yes", true, true}, {true, "No", false, true}};
  for (const TCase& c : aCases) {
    // Set anew for each case, since the first one clears it and the next would then open no
    // dialog.
    fAsk = true;
    QString sCaption;
    ModalAnswerP([&](QDialog* x) {
      auto* xCbx = x->findChild<QCheckBox*>();
      sCaption = xCbx->text();
      EXPECT_TRUE(xCbx->isVisible());
      EXPECT_EQ(xCbx->geometry().bottom(), x->height() - 2);
      xCbx->setChecked(c.fCheck);
      ClickP(x, c.sAnswer);
    });
    EXPECT_EQ(fConfirmAskAgainF(fAsk, "Löschen?", "", true), c.fResult);
    EXPECT_EQ(fAsk, c.fAskAfter);
    EXPECT_EQ(sCaption, "Zukünftig nicht mehr nachfragen");
  }

  QCheckBox xSetting;
  EXPECT_TRUE(fConfirmCheckBoxF("Entfernen?", &xSetting, "Nie", true, true));  // not checked: the default
  xSetting.setChecked(true);
  ModalAnswerP([](QDialog* x) {
    EXPECT_EQ(x->findChild<QCheckBox*>()->text(), "Nie");
    x->findChild<QCheckBox*>()->setChecked(true);
    ClickP(x, "Yes");
  });
  EXPECT_TRUE(fConfirmCheckBoxF("Entfernen?", &xSetting, "Nie", true, false));
  // The tick means "never ask", so it clears the setting that means "ask".
  EXPECT_FALSE(xSetting.isChecked());
}

TEST(KqVclMsg, OverwriteQuestionAndMessageOrLog) {
  xUiAppF();
  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir.path() / "a.txt").string());
  {
    // The sink's scope matters: while it lives, MessageOrLogP writes to the log, and after the
    // block the same call opens a box.
    TRecordingSink xSink;
    EXPECT_TRUE(fFileOverwriteConfirmF(sFn));
    EXPECT_EQ(xSink.xTexts(), QStringList{"Datei [" + sFn + "] wird geschrieben."});
    testkit::writeFile(xDir.path() / "a.txt", "x");
    // Emptied so that the check after the No sees only what the refusal logs, which is nothing.
    xSink.xEntries.clear();
    ModalAnswerP([](QDialog* x) { ClickP(x, "No"); });
    EXPECT_FALSE(fFileOverwriteConfirmF(sFn));
    EXPECT_TRUE(xSink.xEntries.isEmpty());
    ModalAnswerP([](QDialog* x) { ClickP(x, "Yes"); });
    EXPECT_TRUE(fFileOverwriteConfirmF(sFn));
    EXPECT_EQ(xSink.xTexts(), QStringList{"Datei [" + sFn + "] wird überschrieben."});

    MessageOrLogP("nur ins Log", ltWarning);
    EXPECT_EQ(xSink.xTexts().last(), "nur ins Log");
  }
  bool fShown = false;
  ModalAnswerP([&](QDialog* x) {
    fShown = true;
    x->accept();
  });
  MessageOrLogP("in einer Box", ltWarning);
  EXPECT_TRUE(fShown);
}

}  // namespace

// The console's command editor: matching the commands to the text after an
// edit, the token at the caret, token colours, keys, and showing, hiding and
// applying the input assistant.
#include <QAction>
#include <QDockWidget>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqInstance.h"
#include "KqStrings.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleRes.h"

namespace {

QColor xRgbF(quint32 i) { return QColor::fromRgb(i); }

}  // namespace

TTokenPaint TfrLasConsole::xTokenPaintF(const TLriToken& xLt) {
  // Foreground by the command's kind; the first word's background by its
  // run state, or by its result once it has run.
  static const quint32 aiKind[] = {0xF9AE57, 0x87CEFA, 0xFFFFFF, 0xD3D3D3};
  static const quint32 aiState[] = {0x252526, 0x4B0082, 0x800080};
  static const quint32 aiRes[] = {0x113A18, 0x3A3A11, 0x3A1111};
  TTokenPaint x;
  const TLasRunItem* xLri = xLt.xLri;
  if (!xLri) return x;
  x.xFg = xRgbF(aiKind[xLri->eLriType]);
  if (xLt.iIdx == 0 && xLri->eLriType != lriComment)
    x.xBg = xRgbF(xLri->eLrisState == lrisDone ? aiRes[xLri->eLrirRes] : aiState[xLri->eLrisState]);
  if (xLt.eLtt == lttArgument && xLt.xArgument) {
    x.xFg = xRgbF(xLt.eParamOfArgStateF() == poasValid ? 0x98FB98 : 0xFFC0CB);
    x.fFgOverRules = true;
  } else if (xLt.eLtt == lttParameter && xLt.xArgument) {
    TLriToken xArg;
    const int iPos = xLt.fArgOfParamF(xArg) ? xLt.iIdx - xArg.iIdx : xLt.iParIdx + 1;
    x.xFg = xRgbF(iPos > xLt.xArgument->iParamCount ? 0xFFC0CB : 0xDAA520);
    x.fFgOverRules = true;
  }
  return x;
}

QList<TTokenColor> TfrLasConsole::xTokenColorsF(int iLine) const {
  QList<TTokenColor> xTokens;
  TLasRunItem* x = nullptr;
  if (!xListLri->fLasRunItemOfLineF(iLine, x)) return xTokens;
  for (const TLriToken& t : x->xListLt) {
    if (t.iCy != iLine) continue;
    const TTokenPaint p = xTokenPaintF(t);
    // The kind's colour under the highlighter's, what the token means over it.
    if (!p.fFgOverRules) xTokens.append({t.iCx, t.iLen, p.xFg, QColor(), false});
    if (p.fFgOverRules || p.xBg.isValid())
      xTokens.append({t.iCx, t.iLen, p.fFgOverRules ? p.xFg : QColor(), p.xBg, true});
  }
  return xTokens;
}

QList<TTokenColor> TfrLasConsole::xActiveLineGapsF(int iLine) const {
  // The first word keeps its own background (its run state) on the active
  // line; a comment's first word the editor's.
  QList<TTokenColor> xGaps;
  TLasRunItem* x = nullptr;
  if (!xListLri->fLasRunItemOfLineF(iLine, x) || x->xListLt.isEmpty()) return xGaps;
  const TLriToken& t = x->xListLt.first();
  if (t.iCy != iLine) return xGaps;
  QColor xBg = xTokenPaintF(t).xBg;
  if (!xBg.isValid()) xBg = textConsole->palette().color(QPalette::Base);
  xGaps.append({t.iCx, t.iLen, QColor(), xBg});
  return xGaps;
}

void TfrLasConsole::ItemRepaintP(const TLasRunItem* x) {
  fColoring = true;
  for (int i = x->iEditLineStart; i <= x->iEditLineEnd; ++i) {
    const QTextBlock b = textConsole->document()->findBlockByNumber(i);
    if (b.isValid()) textConsole->Highlighter()->rehighlightBlock(b);
  }
  fColoring = false;
  textConsole->ActiveLineUpdateP();
  textConsole->viewport()->update();
}

void TfrLasConsole::TextChangeNoteP(int iPos, int iAdded) {
  // Recolouring reports changes too; the text stays as it was.
  if (fColoring || textConsole->Highlighter()->fFormattingF()) return;
  const QTextDocument* xDoc = textConsole->document();
  const int iLast = std::max(0, xDoc->blockCount() - 1);
  const QTextBlock bFirst = xDoc->findBlock(iPos), bLast = xDoc->findBlock(iPos + iAdded);
  xListLri->EditRangeP(bFirst.isValid() ? bFirst.blockNumber() : iLast, bLast.isValid() ? bLast.blockNumber() : iLast);
}

void TfrLasConsole::textEditChange() {
  if (fColoring) return;
  xLasConsoleHostF().ProjChangedP(false);
  // The caret token refers to items a full pass may free.
  xEditLt = TLriToken();
  const int iFull = xListLri->iFullPassCount;
  xListLri->EditChangedP(textConsole->CaretLine());
  if (xListLri->iFullPassCount != iFull) {
    MarksSyncP();
    fColoring = true;
    textConsole->Highlighter()->rehighlight();
    fColoring = false;
    textConsole->ActiveLineUpdateP();
  } else {
    TLasRunItem* x = nullptr;
    if (xListLri->fLasRunItemOfLineF(textConsole->CaretLine(), x)) ItemRepaintP(x);
  }
  xEditLt = xTokenAtF(-1, -1, 0);
  // The caret may have moved before the lines were read (a paste into an
  // empty editor): what can run follows the text as read now.
  ExecActionsUpdateP();
}

TLriToken TfrLasConsole::xTokenAtF(int iCol, int iLine, int iStep) const {
  if (iCol < 0) {
    iCol = textConsole->CaretColumn();
    iLine = textConsole->CaretLine();
  }
  TLasRunItem* x = nullptr;
  if (!xListLri->fLasRunItemOfLineF(iLine, x)) return TLriToken();
  TLriToken t = x->xLriTokenF(iCol, iLine);
  for (; iStep > 0; --iStep) {
    TLriToken xNext;
    if (!t.fNextF(xNext, true)) break;
    t = xNext;
  }
  for (; iStep < 0; ++iStep) {
    TLriToken xPrev;
    if (!t.fPrevF(xPrev, true)) break;
    t = xPrev;
  }
  return t;
}

void TfrLasConsole::TextConsoleCaretMoveP(int iStep) {
  const TLriToken t = xTokenAtF(-1, -1, iStep);
  if (t.xLri && t.iCy >= 0) textConsole->CaretSetP(t.iCy, t.iCx);
}

void TfrLasConsole::CaretChangedP() {
  xEditLt = xTokenAtF(-1, -1, 0);
  ExecActionsUpdateP();
  FileCurrentUpdateP();
  PopupShowP(false);
}

void TfrLasConsole::ExecActionsUpdateP() {
  acExecLine->setEnabled(xEditLt.xLri && xEditLt.xLri->fCanRunF());
  acExecSel->setEnabled(textConsole->textCursor().hasSelection() || acExecLine->isEnabled());
}

void TfrLasConsole::FileCurrentUpdateP() {
  acFileCurrentVisualize->setEnabled(xEditLt.xLri && xEditLt.eLtt == lttParameter &&
                                     xLasConsoleHostF().fFileVisualizableF(xEditLt.sContentUnquotedF()));
}

bool TfrLasConsole::fEditorKeyDownF(QKeyEvent* e) {
  const Qt::KeyboardModifiers eMod = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const int k = e->key();
  const bool fEnter = k == Qt::Key_Return || k == Qt::Key_Enter;
  const bool fShown = xFrPop && fPopupShowing;
  // Every key that takes the assistant's entry (Tab, Ctrl+Space, Alt+Enter)
  // takes it only where it fits the typed word, the filter found it or the
  // user moved to it; otherwise the word stays as typed.
  auto fTakeF = [this] {
    if (!xFrPop->fTabTakesF()) return false;
    PopupHideP(false);
    return true;
  };
  if (eMod == Qt::NoModifier) {
    if (k == Qt::Key_Escape) {
      fPopupHidden = true;
      PopupHideP(true);
      return true;
    }
    if (k == Qt::Key_Delete) {
      // The key still deletes; the assistant looks at the text after it.
      QTimer::singleShot(0, this, [x = QPointer<TfrLasConsole>(this)] {
        if (x) x->PopupShowP(false);
      });
      return false;
    }
    // Without the assistant Tab moves the focus to the next control, as
    // Shift+Tab moves it back.
    if (k == Qt::Key_Tab) {
      if (fShown) fTakeF();
      else focusNextChild();
      return true;
    }
    // Enter takes the highlighted entry of the shown list, as in the list
    // itself; where the entry would change nothing, it starts a new line.
    if (fEnter && fShown && xFrPop->fVisibleF() && xFrPop->fEnterTakesF()) {
      PopupHideP(false);
      return true;
    }
  }
  if (k == Qt::Key_Backtab) {
    focusPreviousChild();
    return true;
  }
  if (eMod == Qt::AltModifier) {
    if (fEnter && xFrPop && xFrPop->fVisibleF()) {
      fTakeF();
      return true;
    }
    if (k == Qt::Key_Down) {
      if (fShown) xFrPop->FocusP();
      else PopupShowP(true);
      return true;
    }
    if (k == Qt::Key_Right || k == Qt::Key_Left) {
      TextConsoleCaretMoveP(k == Qt::Key_Right ? 1 : -1);
      return true;
    }
  }
  if (eMod == Qt::ControlModifier) {
    if (k == Qt::Key_F) {
      if (textConsole->CbxSearch()) {
        textConsole->CbxSearch()->setFocus();
        textConsole->CbxSearch()->lineEdit()->selectAll();
      }
      return true;
    }
    if (k == Qt::Key_Space) {
      // Shown, it closes either way: with the entry only where it fits.
      if (!fShown) PopupShowP(true);
      else if (!fTakeF()) PopupHideP(true);
      return true;
    }
    if (k == Qt::Key_J) {
      PopupShowP(true);
      return true;
    }
  }
  if (eMod == (Qt::ControlModifier | Qt::ShiftModifier) && fEnter) {
    if (!acExecSel->isEnabled()) NothingToRunInfoP();
    acExecSel->trigger();
    return true;
  }
  if (eMod == Qt::ControlModifier || eMod == Qt::ShiftModifier) {
    if (fEnter) {
      if (!acExecLine->isEnabled()) NothingToRunInfoP();
      acExecLine->trigger();
      return true;
    }
    if (k == Qt::Key_Escape) {
      acExecAbort->trigger();
      return true;
    }
  }
  // The assistant may take list keys while it shows.
  return xFrPop && xFrPop->fVisibleF() && xFrPop->fKeyForwardF(e);
}

void TfrLasConsole::NothingToRunInfoP() {
  // The caret below a pasted line that ended in a line break, a comment, a
  // running command: the key runs nothing, and says why.
  const int iLine = textConsole->CaretLine();
  const QString sMsg =
      xEditLt.xLri ? sFormatSafeF(sTranslateF(QStringLiteral("Zeile %d: der Befehl läuft schon oder ist ein Kommentar")),
                                  {iLine + 1})
                   : sFormatSafeF(sTranslateF(QStringLiteral("Zeile %d enthält keinen Befehl: die Schreibmarke in die "
                                                             "Zeile des Befehls setzen")),
                                  {iLine + 1});
  LogP(sMsg, ltInfo);
  if (xKqMainForm) xKqMainForm->InfoP(sMsg, ltWarning, 10.0, false);
}

void TfrLasConsole::EditorEnterP() {
  if ((xFrPop && xFrPop->fVisibleF() && !fPopupShowing) || tmEdit->isActive()) return;
  if (xKqMainForm)
    xKqMainForm->InfoP(sTranslateF(eLrtRunState == lrtRunning ? QStringLiteral("Shift-Escape: Ausführung abbrechen")
                                                              : QStringLiteral("Strg-Return: Zeile ausführen | F5: Alles ausführen")),
                       ltInfo, 60, false);
  fPopupHidden = false;
  PopupShowP(false);
}

void TfrLasConsole::EditorExitP() {
  if (xFrPop && !xFrPop->fHasFocusF()) PopupHideP(true);
}

void TfrLasConsole::PopupShowP(bool fForce) {
  if (fForce) fPopupHidden = false;
  const bool fOff = xLasConsoleHostF().fConsoleAssistantOffF();
  if (!(fPopupShowing || fForce || (!fOff && !fPopupHidden))) return;
  // Only under an editor that is seen and, unless asked for, has the
  // keyboard (or its assistant has): a caret set by a program (a project
  // loaded at start, a file inserted from the file list) shows nothing over
  // other panels.
  // (a panel behind another tab of its group stays "visible", moved out of sight)
  if (!textConsole->isVisible() || textConsole->visibleRegion().isEmpty()) return;
  if (QDockWidget* d = xDockPanelF(); d && d != xPopupPanel) {
    xPopupPanel = d;
    connect(d, &QDockWidget::visibilityChanged, this, [this](bool fSeen) {
      if (!fSeen && xFrPop && xFrPop->fVisibleF()) PopupHideP(true);
    });
  }
  if (!fForce && !textConsole->hasFocus() && !(xFrPop && xFrPop->fHasFocusF())) return;
  if (!xFrPop) {
    const TLasConsolePopupFactory& xFactory = xLasConsolePopupFactoryF();
    if (!xFactory) return;
    xFrPop.reset(xFactory(this, textConsole));
    if (!xFrPop) return;
  }
  fPopupShowing = true;
  xacShowPopup->setVisible(fOff || fPopupHidden);
  // Below the caret's line, at the caret's column.
  const QRect r = textConsole->cursorRect();
  const QPoint xPos = textConsole->viewport()->mapTo(textConsole, QPoint(r.left(), r.bottom() + 2));
  if (xFrPop->fPrepareF(xEditLt, textConsole->CaretColumn() - xEditLt.iCx)) {
    sEditRes.clear();
    xFrPop->ShowAtP(textConsole, xPos);
  } else {
    PopupHideP(false);
  }
}

void TfrLasConsole::PopupHideP(bool fCancel) {
  fPopupShowing = false;
  xacShowPopup->setVisible(xLasConsoleHostF().fConsoleAssistantOffF() || fPopupHidden);
  if (!xFrPop || !xFrPop->fVisibleF()) return;
  LogP(QStringLiteral("PopupHideP ") + (fCancel ? QStringLiteral("[cancel]") : QString()), ltInfo);
  xFrPop->HideP(fCancel);
  if (fCancel && xKqMainForm)
    xKqMainForm->InfoP(sTranslateF(QStringLiteral("Strg-J um die Eingabehilfe erneut anzuzeigen")), ltInfo, 10, false);
}

void TfrLasConsole::PopupSettingChangedP() {
  const bool fOff = xLasConsoleHostF().fConsoleAssistantOffF();
  xacShowPopup->setVisible(fOff || fPopupHidden);
  if (fOff) PopupHideP(true);
  else PopupShowP(true);
}

void TfrLasConsole::PopupClosedP() {
  sEditRes = xFrPop ? xFrPop->sResultF() : QString();
  tmEdit->start();
}

void TfrLasConsole::tmEditTimer() {
  if (sEditRes.isEmpty()) return;
  const QString sRes = sEditRes;
  sEditRes.clear();
  fTextWriteF([&] { EditResultInsertP(sRes); });
}

void TfrLasConsole::EditResultInsertP(const QString& sRes) {
  if (textConsole->document()->isEmpty()) {
    textConsole->setPlainText(sRes);
    textConsole->CaretSetP(0, int(sRes.size()));
  } else {
    const int iLine = textConsole->CaretLine();
    // A made-up token (the caret between words) stands for no text: the
    // result is inserted there.
    const bool fReal = xEditLt.xLri && xEditLt.iCy == iLine && xEditLt.sContent != QLatin1String(" ");
    const int iCx = xEditLt.xLri && xEditLt.iCx >= 0 ? xEditLt.iCx : textConsole->CaretColumn();
    const QString sLine = textConsole->LineText(iLine);
    const int iFrom = std::min(iCx, int(sLine.size()));
    const int iLen = fReal ? std::min(xEditLt.iLen, int(sLine.size()) - iFrom) : 0;
    QTextCursor c(textConsole->document()->findBlockByNumber(iLine));
    c.setPosition(c.block().position() + iFrom);
    c.setPosition(c.block().position() + iFrom + iLen, QTextCursor::KeepAnchor);
    // An inserted word stays apart from the word after it.
    const bool fBlank = !fReal && iFrom < sLine.size() && sLine.at(iFrom) != u' ';
    c.insertText(fBlank ? sRes + u' ' : sRes);
    textConsole->CaretSetP(iLine, iFrom + int(sRes.size()) + 1);
  }
  textConsole->viewport()->update();
}

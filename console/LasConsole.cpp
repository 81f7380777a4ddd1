// The console frame: its controls, start-up, the insert operations other
// frames use, saving as a script, the project part, the user mode and the
// layout rules. Scheduling is in LasConsoleRun.cpp, the editor interaction
// in LasConsoleEdit.cpp.
#include "LasConsole.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ConsoleExecStat.h"
#include "KqCmdLine.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqIOUtils.h"
#include "KqProjTextLimit.h"
#include "KqSafeFile.h"
#include "KqStrings.h"
#include "KqVclEditSearch.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"
#include "KqVclProjJson.h"
#include "KqVclRunTask.h"
#include "KqVclTextEditor.h"
#include "LasConsoleRes.h"
#include "dprocess.h"

namespace {

// Names of the console's entries in the project data, shared by fProjLoadF and ProjSaveP. Changing
// one makes the text or the editor height of projects already saved unreachable.
constexpr char csKeyConsole[] = "Console";
constexpr char csKeyConHeight[] = "ConHeight";

// The console's own pictures where the shared list has none: the run
// actions, sequential mode, the assistant, and the line marks (a result dot,
// ringed while the command's pane has the focus).
QIcon xConsoleIconF(int iIndex) {
  // A picture of the shared list wins, except for 24, 32 and 41 to 43, which are drawn here in any
  // case. So 141 is drawn only when the list has none, while 41 is a dot always.
  if (const QIcon x = xImageF(iIndex); !x.isNull() && iIndex != 24 && iIndex != 32 && (iIndex < 41 || iIndex > 43))
    return x;
  QPixmap xPm(16, 16);
  xPm.fill(Qt::transparent);
  QPainter p(&xPm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor xGreen(0x2E, 0x9D, 0x3A);
  auto TriangleP = [&](double dX, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(dX, 2), QPointF(dX + 9, 8), QPointF(dX, 14)}));
  };
  auto DotP = [&](const QColor& c, bool fRing) {
    p.setPen(fRing ? QPen(QColor(0x1E, 0x5A, 0xC8), 2) : QPen(c.darker(140), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(3, 3, 10, 10));
  };
  switch (iIndex) {
    case 141:  // all
      TriangleP(1, xGreen);
      TriangleP(6, xGreen.lighter(130));
      break;
    case 142:  // selection
      p.fillRect(QRectF(1, 3, 5, 2), QColor(0x55, 0x55, 0x55));
      p.fillRect(QRectF(1, 7, 5, 2), QColor(0x55, 0x55, 0x55));
      p.fillRect(QRectF(1, 11, 5, 2), QColor(0x55, 0x55, 0x55));
      TriangleP(7, xGreen);
      break;
    case 143:  // line
      TriangleP(4, xGreen);
      break;
    case 67:  // one after the other
      for (int i = 0; i < 3; ++i) p.fillRect(QRectF(2 + i * 4, 2 + i * 4, 6, 3), QColor(0x3C, 0x6E, 0xB4));
      break;
    case 220:  // assistant: a small list
      p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
      p.setBrush(QColor(0xFF, 0xF5, 0xC8));
      p.drawRect(QRectF(1.5, 1.5, 13, 13));
      for (int i = 0; i < 3; ++i) p.drawLine(QPointF(4, 5 + i * 3), QPointF(12, 5 + i * 3));
      break;
    case 41:
    case 32:
      DotP(QColor(0x4C, 0xC2, 0x5A), iIndex == 32);
      break;
    case 43:
      DotP(QColor(0xE8, 0xC8, 0x30), false);
      break;
    case 42:
      DotP(QColor(0xE0, 0x4A, 0x3C), false);
      break;
    case 24:
      DotP(QColor(0xE0, 0x8A, 0x3C), true);
      break;
    // Other numbers have no drawing and give an empty icon.
    default:
      return QIcon();
  }
  return QIcon(xPm);
}

QToolBar* xToolBarF(QWidget* xParent, const QString& sName) {
  auto* x = new QToolBar(xParent);
  x->setObjectName(sName);
  x->setIconSize(QSize(16, 16));
  x->setToolButtonStyle(Qt::ToolButtonIconOnly);
  x->setMovable(false);
  x->setFloatable(false);
  x->setStyleSheet(QStringLiteral("QToolBar { border: 0px; spacing: 1px; }"));
  return x;
}

}  // namespace

// Builds the controls, actions, timers and helper objects. The host is touched only inside
// callbacks, never directly here; whatever needs it or the settings waits for InitP and
// tmInitTimer.
TfrLasConsole::TfrLasConsole(QObject* AOwner, TdmArgumentCache* xCache, TdmUser* xDmUser)
    : TfrKqAll(AOwner), xCache(xCache) {
  resize(861, 506);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  // The editor goes before the panel that holds its search bar.
  textConsole = new TKqTextEditor(this);
  textConsole->setObjectName(QStringLiteral("xtextConsole"));
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(22);
  auto* xTop = new QHBoxLayout(pnlTop);
  xTop->setContentsMargins(0, 0, 0, 0);
  xTop->setSpacing(2);
  tbrConsole = xToolBarF(pnlTop, QStringLiteral("tbrConsole"));
  tbrTopRight = xToolBarF(pnlTop, QStringLiteral("tbrTopRight"));
  cbxVerbose = new QCheckBox(QStringLiteral("verbose"), pnlTop);
  cbxVerbose->setObjectName(QStringLiteral("cbxVerbose"));
  cbxVerbose->setToolTip(QStringLiteral("Immer \"-v\" verwenden"));
  cbxVerbose->setChecked(true);
  xTop->addWidget(tbrConsole);
  xTop->addStretch(1);
  xTop->addWidget(cbxVerbose);
  xTop->addWidget(tbrTopRight);

  spHor = new QSplitter(Qt::Vertical, this);
  spHor->setObjectName(QStringLiteral("spHor"));
  spHor->setHandleWidth(5);
  // Together with the minimum height of pnlEdit this keeps the user from dragging the editor away
  // completely.
  spHor->setChildrenCollapsible(false);
  pnlEdit = new QWidget(spHor);
  pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
  pnlEdit->setMinimumHeight(26);
  auto* xEdit = new QHBoxLayout(pnlEdit);
  xEdit->setContentsMargins(0, 0, 0, 0);
  xEdit->setSpacing(0);
  textConsole->setParent(pnlEdit);
  sbxRunStack = new QScrollArea(pnlEdit);
  sbxRunStack->setObjectName(QStringLiteral("sbxRunStack"));
  sbxRunStack->setFixedWidth(125);
  sbxRunStack->setFrameShape(QFrame::NoFrame);
  sbxRunStack->setWidgetResizable(true);
  sbxRunStack->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* xStack = new QWidget(sbxRunStack);
  xStack->setObjectName(QStringLiteral("xRunStack"));
  xLayRunStack = new QVBoxLayout(xStack);
  xLayRunStack->setContentsMargins(0, 0, 0, 0);
  xLayRunStack->setSpacing(1);
  xLayRunStack->addStretch(1);
  sbxRunStack->setWidget(xStack);
  xEdit->addWidget(textConsole, 1);
  xEdit->addWidget(sbxRunStack);
  pnlBtm = new QWidget(spHor);
  pnlBtm->setObjectName(QStringLiteral("pnlBtm"));
  auto* xBtm = new QHBoxLayout(pnlBtm);
  xBtm->setContentsMargins(0, 0, 0, 0);
  // However many panes there are, they share the panel's room: beyond their
  // least widths the row scrolls, it never widens the console.
  sbxPanes = new QScrollArea(pnlBtm);
  sbxPanes->setObjectName(QStringLiteral("sbxPanes"));
  sbxPanes->setFrameShape(QFrame::NoFrame);
  sbxPanes->setWidgetResizable(true);
  // not the scroll area's own least size (room for both scroll bars): the
  // editor above may take all but a sliver, as without panes
  sbxPanes->setMinimumSize(1, 1);
  spPanes = new QSplitter(Qt::Horizontal);
  spPanes->setObjectName(QStringLiteral("xspPanes"));
  spPanes->setHandleWidth(3);
  spPanes->setChildrenCollapsible(false);
  sbxPanes->setWidget(spPanes);
  xBtm->addWidget(sbxPanes);
  spHor->addWidget(pnlEdit);
  spHor->addWidget(pnlBtm);
  // Height gained or lost by the frame goes to the panes, while the editor keeps its own.
  spHor->setStretchFactor(0, 0);
  spHor->setStretchFactor(1, 1);
  spHor->setSizes({107, 377});
  xLay->addWidget(pnlTop);
  xLay->addWidget(spHor, 1);
  connect(spHor, &QSplitter::splitterMoved, this, [this] { spHorMoved(); });
  // The search bar in this panel is placed by hand in pnlTopResize, so the frame must learn of
  // each size or layout change of the panel.
  pnlTop->installEventFilter(this);

  acExecAll = xActionCreateF(al, QStringLiteral("acExecAll"), QStringLiteral("Alles ausführen"), 141,
                             [this] { acExecAllExecute(); });
  acExecAll->setShortcut(QKeySequence(Qt::Key_F5));
  // F5 works while the focus is in this frame or in one of its children. That needs the action to
  // be added to the frame itself, which the addAction call in the loop below does.
  acExecAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  acExecSel = xActionCreateF(al, QStringLiteral("acExecSel"), QStringLiteral("Auswahl ausführen (Strg-Umsch-Eingabe)"),
                             142, [this] { acExecSelExecute(); });
  acExecLine = xActionCreateF(al, QStringLiteral("acExecLine"), QStringLiteral("Zeile ausführen (Strg-Eingabe)"), 143,
                              [this] {
                                // The preparation has to come before the range is run;
                                // AddFullLineRunP uses the same pair. First and last line are
                                // equal here, the caret's line.
                                RunPrepareP();
                                RunRangeP(textConsole->CaretLine(), textConsole->CaretLine());
                              });
  acExecAbort = xActionCreateF(al, QStringLiteral("acExecAbort"), QStringLiteral("Ausführung abbrechen (Shift-Escape)"),
                               imgKill, [this] { acExecAbortExecute(); });
  acSaveAsCmd = xActionCreateF(al, QStringLiteral("acSaveAsCmd"), QStringLiteral("Als Batchdatei speichern..."), imgSave,
                               [this] { acSaveAsCmdExecute(); });
  acSequential = xActionCreateF(al, QStringLiteral("acSequential"), QStringLiteral("Befehle immer nacheinander"), 67, {});
  acSequential->setCheckable(true);
  acFileCurrentVisualize = xActionCreateF(al, QStringLiteral("acFileCurrentVisualize"), QStringLiteral("Datei anzeigen"),
                                          -1, [this] {
                                            if (xEditLt.eLtt == lttParameter)
                                              xLasConsoleHostF().fFileSelectByNameF(xEditLt.sContentUnquotedF());
                                          });
  acFileCurrentVisualize->setEnabled(false);
  for (QAction* x : {acExecAll, acExecSel, acExecLine, acExecAbort, acSaveAsCmd, acSequential, acFileCurrentVisualize}) {
    x->setToolTip(x->text());
    x->setProperty("Category", QStringLiteral("Execute"));
    addAction(x);
  }
  acExecAbort->setEnabled(false);
  for (QAction* x : {acExecAll, acExecSel, acExecLine, acExecAbort}) tbrConsole->addAction(x);
  btnShowPopup = new QToolButton(tbrConsole);
  btnShowPopup->setObjectName(QStringLiteral("btnShowPopup"));
  btnShowPopup->setText(QStringLiteral("Eingabehilfe"));
  btnShowPopup->setToolTip(QStringLiteral("Eingabehilfe"));
  btnShowPopup->setIcon(xConsoleIconF(220));
  btnShowPopup->setAutoRaise(true);
  // A click must leave the focus in the editor: losing it would run EditorExitP through the event
  // filter.
  btnShowPopup->setFocusPolicy(Qt::NoFocus);
  connect(btnShowPopup, &QToolButton::clicked, this, [this] { PopupShowP(true); });
  // Visibility of a widget inside a toolbar is switched through this action, not through the
  // button, hence the separate member that InitP uses.
  xacShowPopup = tbrConsole->addWidget(btnShowPopup);
  xacShowPopup->setObjectName(QStringLiteral("xacShowPopup"));
  tbrTopRight->addAction(acSaveAsCmd);
  tbrTopRight->addAction(acSequential);
  for (QAction* x : {acExecAll, acExecSel, acExecLine, acExecAbort}) ppm->addAction(x);
  ppm->addSeparator();
  ppm->addAction(acSaveAsCmd);

  tmRunList = new QTimer(this);
  tmRunList->setObjectName(QStringLiteral("tmRunList"));
  // Only the interval is set; the timer does not start here.
  tmRunList->setInterval(iRunListMs);
  connect(tmRunList, &QTimer::timeout, this, [this] { tmRunListTimer(); });
  tmEdit = xOneShotTimerF(this, QStringLiteral("tmEdit"), 50, [this] { tmEditTimer(); });

  xNotiConsole = new TKqNotifier<TConsoleTask*>(this);
  xNotiConsole->setObjectName(QStringLiteral("xNotiConsole"));
  xExecStat = new TConsoleExecStat(xDmUser, this);
  // Passed as functions so that folder and project name are asked for when needed, not frozen at
  // construction.
  xExecStat->xFolderF = [] { return xLasConsoleHostF().DirectoryF(); };
  xExecStat->xProjectF = [] { return xLasConsoleHostF().sProjNameF(); };
  xListLri = std::make_unique<TListLri>(static_cast<const ILriLines*>(this), xCache);
  // The callbacks capture the frame, so the destructor has to take them off before the list itself
  // goes.
  xListLri->OnMarkUpdate = [this](TLasRunItem* x) { MarkUpdateP(x); };
  xListLri->OnStateChanged = [this](TLasRunItem* x, TLasRunItmState eOld) { ItemStateChangedP(x, eOld); };
  xListLri->OnItemFree = [this](TLasRunItem* x) { ItemFreeP(x); };
}

// The list is cleared while its callbacks are still set, so freed items can still be reported to
// the frame. The callbacks are removed afterwards, because the list member is destroyed only after
// this body, when the frame can no longer serve them.
TfrLasConsole::~TfrLasConsole() {
  xFrPop.reset();
  tmRunList->stop();
  // An exception leaving a destructor would end the program, so it is logged and goes no further.
  try {
    xListLri->LrlClearP();
  } catch (...) {
    LogExceptionP(QStringLiteral("Lrl.Clr"), ltError);
  }
  xListLri->OnMarkUpdate = nullptr;
  xListLri->OnStateChanged = nullptr;
  xListLri->OnItemFree = nullptr;
}

// Draws the icons for 141 to 143 and 67 where the shared list has no picture, reading each number
// back from the action's ImageIndex property.
void TfrLasConsole::AfterConstruction() {
  TfrKqAll::AfterConstruction();
  for (QAction* x : {acExecAll, acExecSel, acExecLine, acSequential})
    x->setIcon(xConsoleIconF(x->property("ImageIndex").toInt()));
}

void TfrLasConsole::InitP() {
  TfrKqAll::InitP();
  SetCaption(sTranslateF(QStringLiteral("Konsole")));
  // the editor's own "Clear all" too goes through the console's gate
  textConsole->fClearGateF = [this](const std::function<void()>& xClear) { return fTextWriteF(xClear, true); };
  textConsole->InitP(tesmFrame, pnlTop);
  if (fmRes) fmRes->TextEditorSetDefaultP(textConsole);
  textConsole->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
  textConsole->MarginWidthSetP(18);
  textConsole->xMarkIconF = xConsoleIconF;
  // The console's own token colours are appended to those the highlighter has already collected
  // for the line.
  textConsole->Highlighter()->OnTokenColors = [this](int iLine, const QString&, QList<TTokenColor>& xTokens) {
    xTokens += xTokenColorsF(iLine);
  };
  textConsole->OnActiveLineGaps = [this](int iLine) { return xActiveLineGapsF(iLine); };
  textConsole->ActiveLineShowP(true);
  mnuShowPopup = xMenuItemAddF(textConsole->xPpm, sTranslateF(QStringLiteral("Eingabehilfe")), [this] { PopupShowP(true); }, -1);
  mnuShowPopup->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
  // The button is shown just when the host reports the assistant as off; the menu entry with
  // Ctrl+J is there either way.
  xacShowPopup->setVisible(xLasConsoleHostF().fConsoleAssistantOffF());
  xConf->AddP(cbxVerbose, QString(), QString(), ctDbLocal);
  textConsole->SearchHistStoreP(xConf, ctDbLocal);
  xConf->AddP(textConsole, QString(), QStringLiteral("fontsize"), ctDbLocal);
  // Of the two change signals only contentsChange tells where and how much was added, so it feeds
  // TextChangeNoteP, while textChanged drives the general reaction.
  connect(textConsole->document(), &QTextDocument::contentsChange, this,
          [this](int iPos, int, int iAdded) { TextChangeNoteP(iPos, iAdded); });
  connect(textConsole, &QPlainTextEdit::textChanged, this, [this] { textEditChange(); });
  connect(textConsole, &QPlainTextEdit::cursorPositionChanged, this, [this] { CaretChangedP(); });
  // The assistant is hidden when the text scrolls, since the place it was opened for moves away.
  connect(textConsole, &TTextEditor::TopLineChanged, this, [this] { PopupHideP(true); });
  textConsole->installEventFilter(this);
}

// Second stage of the start-up, after InitP. The tools folder is read here so that commands
// inserted later get the right executable name from Brekkan3264FixP.
void TfrLasConsole::tmInitTimer() {
  TfrKqAll::tmInitTimer();
  textConsole->xPpm->addAction(acFileCurrentVisualize);
  xLasConsoleHostF().UserModeInitThisP(this);
  ToolDiscoveryP();
  HighlighterLoadP(textConsole);
  xExecStat->HistLoadP(xLasConsoleHostF().iExecStatDaysF());
}

// Records which executables the tools folder holds. The folder is listed once into a set, and each
// tool then costs two look-ups instead of file checks. The flags live in the tool objects, and a
// refresh of the cache makes new ones without them, so this has to run again after it. Without a
// folder or cache the flags stay as they are.
void TfrLasConsole::ToolDiscoveryP() {
  const QString sDir = xLasConsoleHostF().BrekkanDirF();
  if (sDir.isEmpty() || !xCache) return;
  try {
    QSet<QString> xNames;
    for (const QFileInfo& x : QDir(sDir).entryInfoList(QDir::Files | QDir::Executable))
      xNames.insert(x.fileName());
    for (const TDataBrekkanPtr& x : std::as_const(xCache->xDataBrekkan)) {
      // The file name must match exactly, including case. With only "foo64" in the folder, tool
      // "foo" gets fHas32 false and fHas64 true.
      x->fHas32 = xNames.contains(x->sBrekkan);
      x->fHas64 = xNames.contains(x->sBrekkan + QStringLiteral("64"));
    }
  } catch (...) {
    LogExceptionP(QStringLiteral("dir exe"), ltError);
  }
}

// A null target means the console's own editor; other editors can be given to get the same
// colours.
void TfrLasConsole::HighlighterLoadP(TKqTextEditor* xTarget) {
  if (!xTarget) xTarget = textConsole;
  const QString sDir = sProgramDirF() + u'/';
  // Each file on its own: a missing or broken one leaves the other working.
  for (const QString& sFn : {sDir + QStringLiteral("brekkans_console.jhl"), sDir + QStringLiteral("brekkans_console.jct")}) {
    if (!QFileInfo::exists(sFn)) {
      LogP(QStringLiteral("console.jhl: not found ") + sFn, ltInfo);
      continue;
    }
    // The ending picks the loader: ".jhl" holds the highlighting rules, the other file the theme.
    if (sFn.endsWith(QLatin1String(".jhl"))) xTarget->HighlighterLoadFromFileP(sFn);
    else xTarget->ThemeLoadFromFileP(sFn);
  }
}

// Once the items are gone the run timer has nothing to watch, so it is stopped and the run state
// set to done.
void TfrLasConsole::ClearP() {
  TfrKqAll::ClearP();
  textConsole->clear();
  xListLri->LrlClearP();
  tmRunList->stop();
  SetLrtRunState(lrtDone);
}

int TfrLasConsole::iLineCountF() const { return textConsole->LineCount(); }

QString TfrLasConsole::sLineF(int i) const { return textConsole->LineText(i); }

bool TfrLasConsole::fHistUpdateDoneF() const { return xExecStat->fHistUpdateDone(); }

const QStringList& TfrLasConsole::xSlArgHistF() const { return xExecStat->xSlArgHist(); }

// Gives "tool;argument" for the token at the caret. On a parameter it first goes back to the
// argument the parameter belongs to; on any other token the part after the semicolon stays empty,
// as in "foo;". Without a command item the result is empty.
QString TfrLasConsole::sHelpContextGetF() const {
  TLriToken t = xEditLt;
  if (t.eLtt == lttParameter) {
    TLriToken xArg;
    if (t.fArgOfParamF(xArg)) t = xArg;
  }
  const QString sArg = t.eLtt == lttArgument ? t.sContent : QString();
  if (!t.xLri || t.xLri->xListLt.isEmpty()) return QString();
  return t.xLri->xListLt.first().sContent + u';' + sArg;
}

// ---- inserting -------------------------------------------------------------

QString TfrLasConsole::sCommandTextF(int& iFirst, int& iLast) const {
  const int n = textConsole->LineCount();
  auto fContinuesF = [this](int i) { return textConsole->LineText(i).trimmed().endsWith(u'^'); };
  // The inner max keeps the upper bound at 0 or more, as std::clamp requires a bound not below the
  // lower one.
  iFirst = iLast = std::clamp(textConsole->CaretLine(), 0, std::max(0, n - 1));
  while (iFirst > 0 && fContinuesF(iFirst - 1)) --iFirst;
  while (iLast < n - 1 && fContinuesF(iLast)) ++iLast;
  QStringList xParts;
  for (int i = iFirst; i <= iLast; ++i) {
    QString s = textConsole->LineText(i).trimmed();
    if (s.endsWith(u'^')) s = s.chopped(1).trimmed();
    xParts << s;
  }
  return xParts.join(u' ').trimmed();
}

// Replaces the text of one existing line through a cursor, which keeps the undo history that
// setPlainText would drop. The new text must not contain a line break, or the numbers of the
// following lines would shift.
void TfrLasConsole::LineSetP(int iLine, const QString& s) {
  QTextCursor c(textConsole->document()->findBlockByNumber(iLine));
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.insertText(s);
}

// The frame is shown before the focus is set, because a hidden editor cannot take it at once.
void TfrLasConsole::EditDoneP() {
  textConsole->viewport()->update();
  if (!isVisible()) ShowP();
  textConsole->setFocus();
}

// Puts a command at the caret's command without losing arguments already there. On "foo -i a.las",
// adding "bar" gives "bar -i a.las", or "bar64 -i a.las" when the tools folder holds that
// executable. An empty command changes nothing.
void TfrLasConsole::AddCommandP(const QString& sCmd) {
  const TCmdLine xNew(sCmd.trimmed());
  if (xNew.Words().isEmpty()) return;
  // The new command's program word gets its 64-bit name; the rest stays as written.
  const TCmdWord& xProg = xNew.Words().first();
  QString sFirst = xProg.sText;
  // A program word whose raw form differs from its text, a quoted one for example, is taken over
  // as written and gets no 64-bit name.
  if (xCache && xProg.sRaw == xProg.sText) xCache->xDataBrekkan.Brekkan3264FixP(sFirst);
  const QString sNew = xProg.sRaw == xProg.sText ? xNew.sReplaceF(xProg.iPos, xProg.iLen, sFirst) : xNew.sLineF();
  fTextWriteF([&] {
    int iFirst = 0, iLast = 0;
    // Called only for iFirst, the line that carries the program word; the joined text is not used.
    sCommandTextF(iFirst, iLast);
    const TCmdLine xL(textConsole->LineText(iFirst).trimmed());
    const int iProg = xL.iProgramWordF();
    QString sLine;
    // No program word: an empty line becomes the command, and otherwise the command goes behind
    // what the line holds.
    if (iProg < 0) {
      sLine = xL.Words().isEmpty() ? sNew : xL.sLineF() + u' ' + sNew;
    } else {
      // A line of arguments only gets the command in front; otherwise the
      // command takes the program word's place and the arguments stay.
      const TCmdWord& w = xL.Words().at(iProg);
      sLine = w.sRaw.startsWith(u'-') ? xL.sInsertF(w.iPos, sNew) : xL.sReplaceF(w.iPos, w.iLen, sNew);
    }
    LineSetP(iFirst, sLine);
    EditDoneP();
  });
}

// Values the argument already has are replaced by the sample; a new argument goes to the end of
// the command.
void TfrLasConsole::AddArgumentP(const TArgument& xArg) {
  ArgumentInsertP(xArg.sName, xArg.sSampleF(), false, false);
}

// Files add up instead of replacing each other. The new name goes directly behind "-i", so adding
// b.las to "foo -i a.las" gives "foo -i b.las a.las". A refused name throws while the value is
// being made, before the text is changed.
void TfrLasConsole::AddFileP(const QString& sFn) {
  ArgumentInsertP(QStringLiteral("i"), sFileArgF(sFn), true, true);
}

QString TfrLasConsole::sFileArgF(const QString& sFn) {
  // The name stays one word that the shell takes literally, whatever runs it.
  if (fShellNameOkF(sFn)) return sShellFileArgF(sFn);
  QString sShown = sFn;
  // Tested one character at a time, so that the message shows the name with just the refused
  // characters as "?".
  for (QChar& c : sShown)
    if (!fShellNameOkF(QString(c))) c = u'?';
  throw EOwnNonFatal(sFormatSafeF(
      sTranslateF(QStringLiteral("Der Dateiname [%s] enthält einen Zeilenumbruch oder ein Steuerzeichen und kann nicht "
                                 "in eine Befehlszeile eingefügt werden.")),
      {sShown}));
}

// Runs nothing when the text may not be changed. AddFullLineP leaves an empty last line, so the
// new one is second to last: three lines before make five after, and 5 - 2 = 3 is its index
// counted from 0. This holds as long as sLine is a single line.
void TfrLasConsole::AddFullLineRunP(const QString& sLine) {
  if (!fTextWriteF([&] { AddFullLineP(sLine); })) return;
  // The line just added, not the empty one the caret went to.
  const int iLine = textConsole->LineCount() - 2;
  RunPrepareP();
  RunRangeP(iLine, iLine);
}

void TfrLasConsole::ArgumentInsertP(const QString& sName, const QString& sValue, bool fAfterTool, bool fAddValue) {
  fTextWriteF([&] { ArgumentInsertDoP(sName, sValue, fAfterTool, fAddValue); });
}

// If the command already has the argument, its values are replaced or extended in place and the
// work ends with the first match. Otherwise name and value are inserted together, behind the
// program word or at the end of the command. An argument is therefore not doubled by repeated use.
void TfrLasConsole::ArgumentInsertDoP(const QString& sName, const QString& sValue, bool fAfterTool, bool fAddValue) {
  const QString sA = u'-' + sName;
  int iFirst = 0, iLast = 0;
  sCommandTextF(iFirst, iLast);
  // Trailing blanks are cut so that text added at the end does not follow a gap.
  auto sLineF = [this](int i) {
    QString s = textConsole->LineText(i);
    while (s.endsWith(u' ')) s.chop(1);
    return s;
  };
  // Everything works on the words of the lines: text in quotes is never
  // taken for an argument or cut at its blanks.
  for (int i = iFirst; i <= iLast; ++i) {
    const TCmdLine xL(sLineF(i));
    const int k = xL.iWordF(sA);
    if (k < 0) continue;
    const QList<TCmdWord>& xW = xL.Words();
    // The values end where the next argument, a redirect or the line's "^" starts.
    int kEnd = k + 1;
    // Looks at the raw words, so a quoted value that begins with a dash inside its quotes does not
    // end the list. In "foo -keep 2 6 -v" the argument is word 1 and kEnd stops at word 4, which
    // leaves words 2 and 3 as the values.
    while (kEnd < xW.size() && !xW.at(kEnd).sRaw.startsWith(u'-') && !xW.at(kEnd).fRedirect &&
           xW.at(kEnd).sRaw != QLatin1String("^"))
      ++kEnd;
    QString sNew;
    // An argument without values has nothing to replace, so the value is inserted in that case
    // too. In the other case the whole span from the first value to the last is exchanged: "3"
    // turns "foo -keep 2 6 -v" into "foo -keep 3 -v".
    if (fAddValue || kEnd == k + 1) sNew = xL.sInsertF(xW.at(k).iEndF(), sValue);
    else sNew = xL.sReplaceF(xW.at(k + 1).iPos, xW.at(kEnd - 1).iEndF() - xW.at(k + 1).iPos, sValue);
    while (sNew.endsWith(u' ')) sNew.chop(1);
    LineSetP(i, sNew);
    EditDoneP();
    return;
  }
  const QString sArg = sA + u' ' + sValue;
  if (fAfterTool) {
    const TCmdLine xL(sLineF(iFirst));
    const int iProg = xL.iProgramWordF();
    // Without a program word the argument goes to the end of the first line.
    LineSetP(iFirst, iProg < 0 ? xL.sInsertF(xL.sLineF().size(), sArg)
                               : xL.sInsertF(xL.Words().at(iProg).iEndF(), sArg));
  } else {
    // At the end of the command, before its redirects.
    const TCmdLine xL(sLineF(iLast));
    // Starts at the end of the line and moves back to the first redirect, if there is one. Adding
    // "-v" to "foo -i a.las > log.txt" gives "foo -i a.las -v > log.txt".
    qsizetype iPos = xL.sLineF().size();
    for (const TCmdWord& w : xL.Words()) {
      if (!w.fRedirect) continue;
      iPos = w.iPos;
      break;
    }
    LineSetP(iLast, xL.sInsertF(iPos, sArg));
  }
  EditDoneP();
}

// Appends at the end of the text, wherever the caret was, and leaves the caret in a new empty line
// below. An empty editor gets no line break in front, so the first command stands in the first
// line.
void TfrLasConsole::AddFullLineP(const QString& sLine) {
  fTextWriteF([&] {
    QTextCursor c(textConsole->document());
    c.movePosition(QTextCursor::End);
    if (!textConsole->toPlainText().isEmpty()) c.insertBlock();
    c.insertText(sLine);
    c.insertBlock();
    textConsole->setTextCursor(c);
    EditDoneP();
  });
}

void TfrLasConsole::LoadFromFileP(const QString& sFn) {
  fTextWriteF([&] {
    // Asks only when there is something other than blanks and line breaks to lose.
    if (!textConsole->toPlainText().trimmed().isEmpty() &&
        iMessageDlgF(sTranslateF(QStringLiteral("Konsoleninhalt überschreiben?")), mtConfirmation, {mbYes, mbNo},
                     0) != mrYes)
      return;
    textConsole->LoadFromFileP(sFn);
    textConsole->viewport()->update();
  });
}

// Gate for changes made by code rather than by typing. It is needed beside the editor's read-only
// state, which stops the user but not calls such as insertText or clear. While a kept text exists,
// xWrite is not called and the result is false. True means xWrite ran, not that it changed
// something: LoadFromFileP also gets true when the user answers no.
bool TfrLasConsole::fTextWriteF(const std::function<void()>& xWrite, bool fClear) {
  if (xConsoleKept) {
    const QString sWhy =
        fClear ? sTranslateF(QStringLiteral("Der Konsolentext des Projekts ist zu groß zum Bearbeiten und bleibt "
                                            "unverändert: nichts gelöscht."))
               : sTranslateF(QStringLiteral("Der Konsolentext des Projekts ist zu groß zum Bearbeiten und bleibt "
                                            "unverändert: nichts eingefügt."));
    LogP(sWhy, ltWarning);  // a warning: the status line says it too
    return false;
  }
  xWrite();
  return true;
}

void TfrLasConsole::acSaveAsCmdExecute() {
  // the lines the project holds: kept ones as they came, not what the editor says of them
  const QString sText = xConsoleKept ? QString::fromStdString(*xConsoleKept) : textConsole->toPlainText();
  if (sText.trimmed().isEmpty()) return;
  const QString sFolder = xLasConsoleHostF().DirectoryF();
  const QString sFirst = sText.section(u'\n', 0, 0);
  QString sFn;
  // The first line may name the script: "# run.sh nightly" gives "run.sh". Only the first word
  // counts.
  for (const QString& sIntro : {QStringLiteral(":: "), QStringLiteral("# ")}) {
    if (!sFirst.startsWith(sIntro)) continue;
    const QString sWord = sFirst.mid(sIntro.size()).trimmed().section(u' ', 0, 0);
    const QString sExt = QFileInfo(sWord).suffix().toLower();
    // The check of the ending keeps an ordinary comment such as "# first step" from being used as
    // a file name.
    if (sExt == QLatin1String("sh") || sExt == QLatin1String("cmd") || sExt == QLatin1String("bat")) sFn = sWord;
    break;
  }
  if (!sFn.isEmpty()) {
    LogP(QStringLiteral("Use first comment to get filename: ") + sFn, ltInfo);
    // A relative name belongs to the file list's folder, not to the current directory of the
    // program.
    if (QFileInfo(sFn).isRelative()) sFn = QDir(sFolder).absoluteFilePath(sFn);
  } else {
    // A function set in xSaveNameAskF takes the place of the file dialog. An empty answer cancels
    // the save.
    sFn = xSaveNameAskF ? xSaveNameAskF()
                        : QFileDialog::getSaveFileName(this, sTranslateF(QStringLiteral("Speichern in Datei")),
                                                       sFolder, QStringLiteral("*.sh (*.sh);;*.cmd (*.cmd);;*.bat (*.bat);;*.* (*)"));
    if (sFn.isEmpty()) return;
    if (QFileInfo(sFn).suffix().isEmpty()) sFn += QStringLiteral(".sh");
  }
  // Asked for both ways of getting a name, since a name from the comment has not been through a
  // dialog.
  if (!fFileOverwriteConfirmF(sFn)) return;
  QByteArray xBytes = xConsoleKept ? QByteArray::fromStdString(*xConsoleKept) : sText.toUtf8();
  // Ends the last command with a line break, adding one only where it is missing.
  if (!xBytes.endsWith('\n')) xBytes += '\n';
  TKqSafeFile::WriteAllP(sFn, xBytes);
  xLasConsoleHostF().FileRefreshP();
}

// ---- project, user mode, layout --------------------------------------------

void TfrLasConsole::ProjResetP() {
  // The kept text goes first; otherwise the emptied editor would stay read-only and ProjSaveP
  // would still write the old lines.
  ConsoleKeptSetP(std::nullopt);
  textConsole->clear();
  // the panes of the project before go with its lines, pinned ones too
  for (TfrLasConsoleRes* x : PanesF()) LasConsoleCloseMsgP(x);
}

// The kept text and the read-only state belong together, so both are changed here. std::nullopt
// makes the editor writable again.
void TfrLasConsole::ConsoleKeptSetP(std::optional<std::string> x) {
  xConsoleKept = std::move(x);
  textConsole->setReadOnly(xConsoleKept.has_value());
}

// A missing entry, or one that is not a string, counts as empty text. The result tells whether the
// editor shows anything but blanks, which is also true when it shows only the note about a text
// that is too large.
bool TfrLasConsole::fProjLoadF(const TKqJson& xJson) {
  const auto it = xJson.find(csKeyConsole);
  const QString s =
      it != xJson.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  // lines too large to lay out stay in the project as they are, neither edited
  // nor run here: the editor holds what it says of them, as a comment
  if (const QString sWhy = projtext::sTooLargeF(s, projtext::ptConsole); !sWhy.isEmpty()) {
    ConsoleKeptSetP(it->get<std::string>());
    textConsole->setPlainText(QStringLiteral("# ") + sWhy);
    LogP(sWhy, ltWarning);
  } else {
    ConsoleKeptSetP(std::nullopt);
    textConsole->setPlainText(s);
  }
  const auto itH = xJson.find(csKeyConHeight);
  // A height that is missing, not an integer or not positive is ignored and the present division
  // stays.
  if (itH != xJson.end() && itH->is_number_integer() && itH->get<int>() > 0) {
    // The wanted height is remembered unclipped, so that resizeEvent can reach it once the frame
    // has grown. With 400 wanted in a frame 300 high the editor gets 270 for now; the least is 30.
    iEditWanted = itH->get<int>();
    EditHeightSetP(std::max(30, std::min(iEditWanted, height() - 30)));
  }
  textConsole->viewport()->update();
  return !textConsole->toPlainText().trimmed().isEmpty();
}

void TfrLasConsole::ProjSaveP(TKqJson& xJson) {
  // A kept text is written back as it was read, so opening and saving a project does not replace
  // it with the note in the editor.
  xJson[csKeyConsole] = xConsoleKept ? *xConsoleKept : textConsole->toPlainText().toStdString();
  xJson[csKeyConHeight] = EditHeight();
}

int TfrLasConsole::EditHeight() const { return spHor->sizes().value(0); }

void TfrLasConsole::EditHeightSetP(int iHeight) {
  // Takes the larger of the splitter's own sum and the room below the top bar, because the
  // splitter's sizes can lag behind a frame not laid out yet. With 484 in total, a height of 107
  // leaves 377 for the panes; their share never goes below 0.
  const int iTotal = std::max(spHor->sizes().value(0) + spHor->sizes().value(1), height() - pnlTop->height());
  spHor->setSizes({iHeight, std::max(0, iTotal - iHeight)});
}

void TfrLasConsole::UserModeChangeP(TLasUserMode, bool fExpert) {
  // The check box is hidden outside expert mode, so an unchecked state could not be changed back
  // by the user.
  if (!fExpert) cbxVerbose->setChecked(true);
  for (QWidget* x : {static_cast<QWidget*>(tbrTopRight), static_cast<QWidget*>(cbxVerbose),
                     static_cast<QWidget*>(sbxRunStack)})
    x->setVisible(fExpert);
  if (textConsole->frSearch) textConsole->frSearch->setVisible(fExpert && pnlTop->width() > 0);
  // The final word on the search bar: it depends on the room the controls just shown or hidden
  // leave.
  pnlTopResize();
}

void TfrLasConsole::spHorMoved() {
  // Remembers the division as a share of the frame's height. While it is above 0, resizeEvent
  // follows it instead of the wanted height. The max avoids dividing by 0.
  dSpRatio = double(EditHeight()) / std::max(1, height());
}

void TfrLasConsole::resizeEvent(QResizeEvent* e) {
  TfrKqAll::resizeEvent(e);
  const int iH = e->size().height(), iTop = pnlTop->height();
  if (dSpRatio > 0) {
    // At a share of 0.25, a frame 600 high gives the editor 150. The upper limit leaves 50 below
    // it, and the lower limit of 30 wins when the two conflict.
    EditHeightSetP(std::max(30, std::min(int(std::lround(iH * dSpRatio)), iH - iTop - 50)));
  } else {
    // as high as wanted while the frame has the room (a frame hidden or
    // squeezed before it shows has almost none)
    const int iRoom = iH - iTop - 30;
    // In a frame 506 high with a top bar of 22 the room is 454, so a wanted 107 is granted in
    // full. In one 100 high the room is 48, below 60, and the editor gets the least height of 30.
    const int iWant = iRoom < 60 ? 30 : std::min(iEditWanted, iRoom);
    if (iWant != EditHeight() && (iWant < EditHeight() || EditHeight() < iEditWanted)) EditHeightSetP(iWant);
  }
}

// Fits the search bar between the left toolbar and the leftmost visible control on the right, at
// most 300 wide and aligned to the right. From 130 to 700 there are 570 free, so it is 300 wide
// and starts at 400.
void TfrLasConsole::pnlTopResize() {
  QWidget* xSearch = textConsole->frSearch;
  if (!xSearch) return;
  const int iLeft = tbrConsole->geometry().right() + 2;
  const QWidget* xRight = cbxVerbose->isVisible() ? static_cast<QWidget*>(cbxVerbose) : tbrTopRight;
  const int iRight = xRight->isVisible() ? xRight->geometry().left() - 2 : pnlTop->width();
  const int iRoom = iRight - iLeft;
  // Needs more than 150 pixels and the right toolbar, which is visible in expert mode only; so
  // this also overrules the visibility UserModeChangeP has set just before.
  const bool fShow = iRoom > 150 && tbrTopRight->isVisible();
  xSearch->setVisible(fShow);
  if (!fShow) return;
  const int w = std::min(300, iRoom);
  xSearch->setGeometry(iRight - w, 1, w, pnlTop->height() - 2);
}

bool TfrLasConsole::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == pnlTop && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)) {
    // Waits for the next turn of the event loop: a filter sees the event before the panel does,
    // and the controls whose positions are read have not been moved yet.
    QTimer::singleShot(0, this, [x = QPointer<TfrLasConsole>(this)] {
      if (x) x->pnlTopResize();
    });
  }
  if (xObj == textConsole) {
    // Returning true keeps the key from the editor, so fEditorKeyDownF has to return false for
    // whatever should still be typed.
    if (e->type() == QEvent::KeyPress && fEditorKeyDownF(static_cast<QKeyEvent*>(e))) return true;
    if (e->type() == QEvent::FocusIn) EditorEnterP();
    if (e->type() == QEvent::FocusOut) EditorExitP();
    // the assistant belongs under a console that is seen; a console going out
    // of sight (hidden by the user, a mode, a tab) takes nothing from it
    if (e->type() == QEvent::Hide && xFrPop && xFrPop->fVisibleF()) PopupHideP(true);
  }
  if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
    // A pane's editor took or lost the focus: its item's mark follows.
    for (TfrLasConsoleRes* x : PanesF())
      if (xObj == x->textRes && x->xLriObj) MarkUpdateP(x->xLriObj);
  }
  return TfrKqAll::eventFilter(xObj, e);
}

/*
 * Lists the arguments of one tool and keeps the picked one ready for the detail pane and the
 * console. A new tool, filter text or kind switch ends in RebuildP, which puts one list per filter
 * word into xListAolFlt; CombineP merges them into xAolFlt, and StatusP and ListFillP show the
 * result. xAolFlt and the list widget run in step, so a row number indexes both, and SelectP turns
 * it into xArgSel. InitP subscribes to the tool list and the argument browser, and the destructor
 * unsubscribes.
 */
#include "BrekkanArgumentList.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QSet>
#include <algorithm>

#include "ArgumentDetailInfo.h"
#include "ArgumentSelect.h"
#include "BrekkanList.h"
#include "DataArgumentCache.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqRes.h"
#include "KqVclGui.h"
#include "LasConsoleHost.h"

namespace {
// One height for all rows, which the list's uniform item sizes rely on.
constexpr int ciItemHeight = 18;

// Creates a checkable action without a handler; InitP connects its triggered signal later.
QAction* xSwitchF(QObject* al, const char* sName, const QString& sCaption, const QString& sButton) {
  auto* x = xActionCreateF(al, QLatin1String(sName), sCaption, -1, nullptr);
  x->setCheckable(true);
  x->setIconText(sButton);  // the short text of its tool bar button
  x->setToolTip(sCaption);
  return x;
}
}  // namespace

TfrBrekkanArgumentList::TfrBrekkanArgumentList(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(300, 460);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);

  acFilterAnd = xSwitchF(al, "acFilterAnd", QStringLiteral("UND Verknüpfung"), QStringLiteral("UND"));
  acFilterOr = xSwitchF(al, "acFilterOr", QStringLiteral("ODER Verknüpfung"), QStringLiteral("ODER"));
  acShowArgumentTool =
      xSwitchF(al, "acShowArgumentTool", QStringLiteral("Tool Argumente anzeigen"), QStringLiteral("Tool"));
  acShowArgumentModule =
      xSwitchF(al, "acShowArgumentModule", QStringLiteral("Modulargumente anzeigen"), QStringLiteral("Modul"));
  // Both kinds start switched on; SwitchP later keeps at least one of them on.
  acShowArgumentTool->setChecked(true);
  acShowArgumentModule->setChecked(true);
  acConsoleAdd = xActionCreateF(al, QStringLiteral("acConsoleAdd"), QStringLiteral("In Konsole einfügen"), imgInsert,
                                [this] {
                                  // Does nothing without a selected argument or a current console.
                                  if (!xArgSel) return;
                                  if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF()) x->AddArgumentP(*xArgSel);
                                });

  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setMinimumHeight(75);
  auto* xTopLay = new QVBoxLayout(pnlTop);
  xTopLay->setContentsMargins(2, 2, 2, 0);
  xTopLay->setSpacing(1);
  xlbStat = new QLabel(QStringLiteral("keine Einträge"), pnlTop);
  xlbStat->setObjectName(QStringLiteral("xlbStat"));
  xlbStat->setWordWrap(true);
  xTopLay->addWidget(xlbStat);
  tbrFilter = new QToolBar(pnlTop);
  tbrFilter->setObjectName(QStringLiteral("tbrFilter"));
  auto* xlbFilter = new QLabel(QStringLiteral("Filter"), tbrFilter);
  xlbFilter->setObjectName(QStringLiteral("lbFilter"));
  tbrFilter->addWidget(xlbFilter);
  edFilter = new QLineEdit(tbrFilter);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  tbrFilter->addWidget(edFilter);
  btnFilterClear = new QToolButton(tbrFilter);
  btnFilterClear->setObjectName(QStringLiteral("btnFilterClear"));
  btnFilterClear->setToolTip(QStringLiteral("Filter löschen"));
  btnFilterClear->setText(QStringLiteral("×"));
  tbrFilter->addWidget(btnFilterClear);
  xTopLay->addWidget(tbrFilter);
  tbrSwitch = new QToolBar(pnlTop);
  tbrSwitch->setObjectName(QStringLiteral("tbrSwitch"));
  tbrSwitch->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* x : {acFilterAnd, acFilterOr, acShowArgumentTool, acShowArgumentModule}) tbrSwitch->addAction(x);
  xTopLay->addWidget(tbrSwitch);
  xLay->addWidget(pnlTop);

  listArgument = new QListWidget(this);
  listArgument->setObjectName(QStringLiteral("listArgument"));
  listArgument->setUniformItemSizes(true);
  xLay->addWidget(listArgument, 1);

  frArgumentDetailInfo = xKqCreateF<TfrArgumentDetailInfo>(this);
  frArgumentDetailInfo->setObjectName(QStringLiteral("frArgumentDetailInfo"));
  xLay->addWidget(frArgumentDetailInfo);

  ppm->addAction(acConsoleAdd);
  ppm->addAction(acFilterAnd);
  ppm->addAction(acFilterOr);
  ppm->addAction(acShowArgumentTool);
  ppm->addAction(acShowArgumentModule);
}

// Undoes the subscriptions of InitP, so that no notification reaches a destroyed frame. Either
// frame may already be gone, hence the null tests.
TfrBrekkanArgumentList::~TfrBrekkanArgumentList() {
  if (TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>())
    x->xNotiLt->RemoveP(this, &TfrBrekkanArgumentList::BrekkanNotiP);
  if (TfrArgumentSelect* x = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>())
    x->xNoti->RemoveP(this, &TfrBrekkanArgumentList::ArgumentNotiP);
}

void TfrBrekkanArgumentList::InitP() {
  TfrKqAll::InitP();
  SetCaption(sTranslateF(QStringLiteral("Argumente")));
  fLangCaptionDyn = true;
  if (TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>())
    x->xNotiLt->AddP(this, &TfrBrekkanArgumentList::BrekkanNotiP);
  if (TfrArgumentSelect* x = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>())
    x->xNoti->AddP(this, &TfrBrekkanArgumentList::ArgumentNotiP);
  connect(acFilterAnd, &QAction::triggered, this, [this] { CombineP(TFilterCombine::fcAnd); });
  connect(acFilterOr, &QAction::triggered, this, [this] { CombineP(TFilterCombine::fcOr); });
  connect(acShowArgumentTool, &QAction::triggered, this, [this] { SwitchP(acShowArgumentTool, acShowArgumentModule); });
  connect(acShowArgumentModule, &QAction::triggered, this,
          [this] { SwitchP(acShowArgumentModule, acShowArgumentTool); });
  // Each edit rebuilds the list, and so does the clear button, because clearing a non-empty field
  // emits textChanged.
  connect(edFilter, &QLineEdit::textChanged, this, [this] { RebuildP(); });
  connect(btnFilterClear, &QToolButton::clicked, this, [this] {
    edFilter->clear();
    edFilter->setFocus();
  });
  connect(listArgument, &QListWidget::currentRowChanged, this, [this](int i) { SelectP(i); });
  // The first click of the double click has already made the row current, so xArgSel is the
  // argument under the mouse.
  connect(listArgument, &QListWidget::itemDoubleClicked, this, [this] { acConsoleAdd->trigger(); });
  listArgument->installEventFilter(this);
  tbrFilter->installEventFilter(this);
  // Hidden until RebuildP finds at least two filter words to combine.
  acFilterAnd->setVisible(false);
  acFilterOr->setVisible(false);
}

TdmArgumentCache* TfrBrekkanArgumentList::xCacheF() const { return TdmArgumentCache::xInstanceMayNilF(); }

// While hidden, only the name is kept; ShowP asks the tool list again and rebuilds then.
void TfrBrekkanArgumentList::BrekkanNotiP(const QString& s) {
  sBrekkan = s;
  if (isVisible()) RebuildP();
}

// Follows the argument browser when its argument is among the shown entries; otherwise the
// selection here stays.
void TfrBrekkanArgumentList::ArgumentNotiP(const TArgumentPtr& x) {
  if (!x) return;
  const int i = xAolFlt.iIdxOfArgumentF(*x);
  if (i < 0) return;
  listArgument->setCurrentRow(i);
  // Setting the row emits no signal when it is already current, so the detail is refreshed by a
  // direct call.
  SelectP(i);
}

void TfrBrekkanArgumentList::ShowP() {
  TfrKqAll::ShowP();
  if (const TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>()) sBrekkan = x->BrekkanSel();
  RebuildP();
}

void TfrBrekkanArgumentList::FrameEnter() {
  if (listArgument->count() > 0) return;
  if (const TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>()) sBrekkan = x->BrekkanSel();
  RebuildP();
}

void TfrBrekkanArgumentList::RebuildP() {
  // Emptied first, so that the exit without a tool leaves CombineP nothing to combine and the list
  // ends up empty.
  xListAolFlt.clear();
  const TdmArgumentCache* c = xCacheF();
  TDataBrekkanPtr xTool;
  if (c && !sBrekkan.isEmpty()) {
    for (const auto& b : c->xDataBrekkan)
      if (b->sBrekkan.compare(sBrekkan, Qt::CaseInsensitive) == 0) xTool = b;
    // a name the catalogue lacks (a stale selection) shows nothing
    if (!xTool) LogP(QStringLiteral("tool not found: ") + sBrekkan, ltWarning);
  }
  iHidden = 0;
  if (!xTool) {
    acFilterAnd->setVisible(false);
    acFilterOr->setVisible(false);
    CombineP(TFilterCombine::fcNone);
    return;
  }
  // The group selection counts only while the argument browser is visible; otherwise it would hide
  // arguments for a reason the user can't see.
  const TfrArgumentSelect* xAs = TfrKqAll::xInstanceMayNilF<TfrArgumentSelect>();
  const bool fGroups = xAs && xAs->isVisible();
  // Must precede the loop below, which reads the entries' iArgumentIdx as positions in the
  // catalogue.
  xTool->IdxInitP(c->xAc);
  QStringList xWords = xSplitWordsF(edFilter->text().trimmed().toUpper());
  // Without a filter text, one empty word gives one list that holds all arguments the switches and
  // groups let through.
  if (xWords.isEmpty()) xWords.append(QString());
  for (const QString& sWordRaw : std::as_const(xWords)) {
    const QString sWord = sWordRaw.trimmed();
    // An argument the tool has itself and through a module is listed once, and
    // counted once among the hidden when neither entry shows.
    TListArgumentOfBrekkan xList;
    QSet<int> xHidden;
    const auto fListedF = [&](int iId) {
      return std::any_of(xList.begin(), xList.end(), [iId](const TArgumentOfBrekkan& x) { return x.iArgumentId == iId; });
    };
    for (const TArgumentOfBrekkan& e : xTool->xAol) {
      // Entries without a valid catalogue position are skipped and not counted as hidden.
      if (e.iArgumentIdx < 0 || e.iArgumentIdx >= c->xAc.size() || fListedF(e.iArgumentId)) continue;
      const TArgument& a = *c->xAc.at(e.iArgumentIdx);
      // The separator keeps a word from matching across the end of the name and the start of the
      // description: "AB|CD" does not contain "BC". Both sides are upper case, so case is ignored.
      if (!sWord.isEmpty() && !(a.sName + u'|' + a.sDesc).toUpper().contains(sWord)) continue;
      // Only entries that match the word get this far, so the hidden count covers what the
      // switches or groups hold back, not what the text filter drops.
      const bool fKind = e.fModule ? acShowArgumentModule->isChecked() : acShowArgumentTool->isChecked();
      if (fKind && (!fGroups || c->xAc.fIdxInAGroupSelF(e.iArgumentIdx)))
        xList.append(e);
      else
        xHidden.insert(e.iArgumentId);
    }
    // With the tool switch off, an argument with id 5 goes into xHidden through its tool entry; if
    // its module entry is then listed, the id is taken out again here.
    for (const TArgumentOfBrekkan& e : xList) xHidden.remove(e.iArgumentId);
    iHidden += int(xHidden.size());
    xListAolFlt.append(xList);
  }
  const bool fTwo = xListAolFlt.size() >= 2;
  acFilterAnd->setVisible(fTwo);
  acFilterOr->setVisible(fTwo);
  // A rebuild doesn't keep an earlier AND or OR choice; the combination is decided anew from the
  // new lists.
  CombineP(TFilterCombine::fcNone);
}

// Merges the lists per word by argument id. For [1,2] and [2,3], AND gives [2] and OR gives
// [1,2,3]. fcNone tries AND first and falls back to OR when nothing is left, so [1] and [3] give
// [1,3]. An explicit fcAnd has no fallback and may show an empty list.
void TfrBrekkanArgumentList::CombineP(TFilterCombine e) {
  xAolFlt.ClearP();
  if (!xListAolFlt.isEmpty()) {
    auto fInF = [](const TListArgumentOfBrekkan& l, int iId) {
      return std::any_of(l.begin(), l.end(), [iId](const TArgumentOfBrekkan& x) { return x.iArgumentId == iId; });
    };
    if (e != TFilterCombine::fcOr) {
      // Starts from the first word's list, so its order is kept. With a single list there is
      // nothing to compare and it passes whole.
      for (const TArgumentOfBrekkan& x : xListAolFlt.first())
        if (std::all_of(xListAolFlt.begin() + 1, xListAolFlt.end(),
                        [&](const TListArgumentOfBrekkan& l) { return fInF(l, x.iArgumentId); }))
          xAolFlt.append(x);
      // setChecked does not emit triggered, so setting the switches here can't call CombineP
      // again.
      acFilterAnd->setChecked(true);
      acFilterOr->setChecked(false);
    }
    if (e == TFilterCombine::fcOr || (e == TFilterCombine::fcNone && xAolFlt.isEmpty())) {
      xAolFlt = xListAolFlt.first();
      // Later lists add only ids not yet present, behind those of the first word.
      for (qsizetype i = 1; i < xListAolFlt.size(); ++i)
        for (const TArgumentOfBrekkan& x : xListAolFlt.at(i))
          if (!fInF(xAolFlt, x.iArgumentId)) xAolFlt.append(x);
      acFilterAnd->setChecked(false);
      acFilterOr->setChecked(true);
    }
  }
  StatusP();
  ListFillP();
}

// Checks both the row and the catalogue position stored in the entry, so -1 for "no current row"
// gives null.
TArgumentPtr TfrBrekkanArgumentList::xArgumentOfF(int i) const {
  const TdmArgumentCache* c = xCacheF();
  if (!c || i < 0 || i >= xAolFlt.size()) return nullptr;
  const int iIdx = xAolFlt.at(i).iArgumentIdx;
  return iIdx >= 0 && iIdx < c->xAc.size() ? c->xAc.at(iIdx) : nullptr;
}

void TfrBrekkanArgumentList::ListFillP() {
  {
    // Blocks currentRowChanged during the refill, which would otherwise call SelectP on half-built
    // rows. The one SelectP after the block replaces those calls.
    const QSignalBlocker xBlock(listArgument);
    listArgument->clear();
    for (int i = 0; i < xAolFlt.size(); ++i) {
      const TArgumentPtr a = xArgumentOfF(i);
      // An entry without an argument still gets a row, or the rows and xAolFlt would run out of
      // step.
      auto* xItem = new QListWidgetItem(a ? a->sName : QStringLiteral("? ") + QString::number(i), listArgument);
      if (a) xItem->setToolTip(a->sDesc);
      xItem->setSizeHint(QSize(0, ciItemHeight));
    }
    if (listArgument->count() > 0) listArgument->setCurrentRow(0);
  }
  // In an empty list the current row is -1, which clears xArgSel and passes null to the detail
  // pane.
  SelectP(listArgument->currentRow());
  listArgument->viewport()->update();
}

void TfrBrekkanArgumentList::SelectP(int iItem) {
  xArgSel = xArgumentOfF(iItem);
  frArgumentDetailInfo->UpdateP(xArgSel.get());
}

// Builds label and caption from xAolFlt, iHidden and sBrekkan alone, so it can run again at any
// time, as after a language change.
void TfrBrekkanArgumentList::StatusP() {
  QString s = sFormatSafeF(sTranslateF(QStringLiteral("%d Argumente zu %s")), {int(xAolFlt.size()), sBrekkan});
  if (iHidden > 0)
    s += QStringLiteral(". ") + sFormatSafeF(sTranslateF(QStringLiteral("%d Argumente ausgeblendet")), {iHidden});
  xlbStat->setText(s);
  SetCaption(sTranslateF(QStringLiteral("Argumente")) + QStringLiteral(" [") + sBrekkan + u']');
}

void TfrBrekkanArgumentList::LangTransFinalFrP() {
  StatusP();
  TfrKqAll::LangTransFinalFrP();
}

// Called after the click has toggled xThis. Switching off the last kind switches the other on;
// setChecked emits no triggered, so RebuildP runs once.
void TfrBrekkanArgumentList::SwitchP(QAction* xThis, QAction* xOther) {
  // at least one kind of argument stays shown
  if (!xThis->isChecked() && !xOther->isChecked()) xOther->setChecked(true);
  RebuildP();
}

// Gives the filter field what the bar's other items leave, within 40 to 100 pixels. The bar holds
// three items, so two button widths are taken off: 90 wide with buttons of 20 gives 90 - 40 - 2 =
// 48, while 200 would give 158 and is cut to 100.
void TfrBrekkanArgumentList::FilterWidthP() {
  const int iButtons = int(tbrFilter->actions().size());
  const int w = tbrFilter->width() - (iButtons - 1) * btnFilterClear->sizeHint().width() - 2;
  edFilter->setFixedWidth(std::min(100, std::max(40, w)));
}

void TfrBrekkanArgumentList::resizeEvent(QResizeEvent* e) {
  // A frame 460 high allows the detail 150, one 200 high allows it 100, so the argument list keeps
  // room in a low frame.
  TfrKqAll::resizeEvent(e);
  // at most that height: a fixed one would keep the frame from ever getting lower again
  frArgumentDetailInfo->setMaximumHeight(height() >= 300 ? 150 : height() / 2);
}

// Only listens: both events still go on to the base class and to their widget.
bool TfrBrekkanArgumentList::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == tbrFilter && e->type() == QEvent::Resize) FilterWidthP();
  if (xObj == listArgument && e->type() == QEvent::FocusIn) FrameEnter();
  return TfrKqAll::eventFilter(xObj, e);
}

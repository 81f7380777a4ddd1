/*
 * Shows the readme of the selected tool in a read-only editor, beside a list of its headings and a
 * list of tools whose readmes contain the search text. UpdateP loads the file when its path
 * differs from sFnCurrent, then rebuilds the headings. A tool change heard while the frame is
 * hidden waits in sBrekkanUpd for tmInitTimer. OnSearchDelayed hands the search text to
 * xSearchAll, whose OnDone fills the hit list; a click there selects that tool in the tool list.
 * InitP must connect the buttons before it clicks them, as those clicks set the starting state.
 */
#include "BrekkanInfo.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "BrekkanList.h"
#include "DataArgumentCache.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqVclEditSearch.h"
#include "KqEditHistory.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclTextEditor.h"
#include "LasConsoleHost.h"

namespace {

// The contents list: variable heights by heading level, the text indented by it.
class TContentDelegate : public QStyledItemDelegate {
 public:
  // The list is also the parent, because setItemDelegate takes no ownership; the delegate is
  // deleted with it.
  explicit TContentDelegate(QListWidget* x) : QStyledItemDelegate(x), xList(x) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& xIdx) const override {
    // Width 0 leaves the horizontal extent to the view; only the height depends on the heading
    // level.
    return {0, iPpiScaleF(xList, TfrBrekkanInfo::iContentHeightF(xIdx.data(Qt::DisplayRole).toString()))};
  }
  void paint(QPainter* xP, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    const QString s = xIdx.data(Qt::DisplayRole).toString();
    const bool fSel = xOpt.state & QStyle::State_Selected;
    xP->fillRect(xOpt.rect, xOpt.palette.color(fSel ? QPalette::Highlight : QPalette::Base));
    QFont xFont = xOpt.font;
    // The font follows the row height, so it shrinks with the level: a row of 22 gives 12.76,
    // rounded up to 13 pixels, and a row of 14 gives 9.
    xFont.setPixelSize(int(std::ceil(xOpt.rect.height() * 0.58)));
    xP->setFont(xFont);
    xP->setPen(xOpt.palette.color(fSel ? QPalette::HighlightedText : QPalette::Text));
    const qsizetype iBlank = s.indexOf(u' ');
    // Draws the heading without its marks, "## Usage" as "Usage"; a line without a blank is drawn
    // whole.
    const QString sText = iBlank < 0 ? s : s.mid(iBlank + 1);
    xP->drawText(xOpt.rect.adjusted(iPpiScaleF(xList, TfrBrekkanInfo::iContentIndentF(s)) + 2, 0, 0, 0),
                 Qt::AlignVCenter | Qt::AlignLeft, sText);
  }

 private:
  QListWidget* xList;
};

// Builds a panel with a title, a close button and a list. The button and the list come back
// through the reference parameters, and the caller connects them. All of them are children of the
// panel and are deleted with it.
QWidget* xSidePanelF(QWidget* xParent, const char* sName, const QString& sTitle, QToolButton*& btnClose,
                     QListWidget*& xList, const char* sListName) {
  auto* x = new QWidget(xParent);
  x->setObjectName(QLatin1String(sName));
  QFont xFont = x->font();
  xFont.setPixelSize(13);
  x->setFont(xFont);
  auto* xLay = new QVBoxLayout(x);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);
  auto* xTop = new QHBoxLayout;
  xTop->setContentsMargins(2, 0, 0, 0);
  xTop->setSpacing(0);
  auto* xlb = new QLabel(sTitle, x);
  xlb->setObjectName(QLatin1String(sName) + QStringLiteral("Title"));
  xTop->addWidget(xlb, 1);
  btnClose = new QToolButton(x);
  btnClose->setObjectName(QLatin1String(sName) + QStringLiteral("Close"));
  btnClose->setText(QStringLiteral("<"));
  btnClose->setAutoRaise(true);
  btnClose->setFixedWidth(16);
  xTop->addWidget(btnClose);
  xLay->addLayout(xTop);
  xList = new QListWidget(x);
  xList->setObjectName(QLatin1String(sListName));
  xList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  xList->setTextElideMode(Qt::ElideRight);
  xLay->addWidget(xList, 1);
  return x;
}

}  // namespace

TfrBrekkanInfo::TfrBrekkanInfo(QObject* AOwner) : TfrKqAllPnl(AOwner) {
  resize(900, 520);
  xSearchAll = new TBrekkanSearchAll(this);
  xlbTitle->setText(QStringLiteral("Dokumentation"));
  auto* xCliLay = new QHBoxLayout(pnlCli);
  xCliLay->setContentsMargins(0, 0, 0, 0);
  xCliLay->setSpacing(0);
  // The editor goes before the panel of its search bar: its event filters
  // on the bar end before the bar is destroyed.
  textReadme = new TKqTextEditor(pnlCli);
  textReadme->setObjectName(QStringLiteral("xtextReadme"));
  textReadme->setReadOnly(true);

  pnlBrekkan = xSidePanelF(pnlCli, "pnlBrekkan", QStringLiteral("Vorkommen:"), btnBrekkanClose, xlbxBrekkan,
                           "xlbxBrekkan");
  pnlBrekkan->setFixedWidth(105);
  pnlBrekkan->setVisible(false);
  xlbxBrekkan->setStyleSheet(QStringLiteral("QListWidget::item { height: 25px; }"));
  auto* xDivider = new QFrame(pnlCli);
  // eventFilter finds the divider by this name, so both places must change together.
  xDivider->setObjectName(QStringLiteral("shBrekkanDivider"));
  xDivider->setFixedWidth(2);
  xDivider->setAutoFillBackground(true);
  QPalette xPal = xDivider->palette();
  xPal.setColor(QPalette::Window, Qt::gray);
  xDivider->setPalette(xPal);
  pnlContent = xSidePanelF(pnlCli, "pnlContent", QStringLiteral("Inhalt:"), btnContentClose, xlbxContent,
                           "xlbxContent");
  pnlContent->setFixedWidth(112);
  xlbxContent->setItemDelegate(new TContentDelegate(xlbxContent));
  xCliLay->addWidget(pnlBrekkan);
  xCliLay->addWidget(xDivider);
  xCliLay->addWidget(pnlContent);
  xCliLay->addWidget(textReadme, 1);
  // Lets eventFilter show and hide the divider along with the panel, whichever code changes the
  // panel's visibility.
  pnlBrekkan->installEventFilter(this);
  // The panel starts hidden, so the divider must too; from here on eventFilter keeps them in step.
  xDivider->setVisible(false);

  pnlSearch = new QWidget(pnlTop);
  pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
  pnlSearch->setMinimumWidth(344);
  pnlSearch->setFixedHeight(26);
  auto* xSearchLay = new QHBoxLayout(pnlSearch);
  xSearchLay->setContentsMargins(0, 0, 0, 0);
  xSearchLay->setSpacing(2);
  xlbSearchInfo = new QLabel(pnlSearch);
  xlbSearchInfo->setObjectName(QStringLiteral("xlbSearchInfo"));
  auto* tbrSearch = new QToolBar(pnlSearch);
  tbrSearch->setObjectName(QStringLiteral("tbrSearch"));
  btnSearchGlobal = new QToolButton(tbrSearch);
  btnSearchGlobal->setObjectName(QStringLiteral("btnSearchGlobal"));
  btnSearchGlobal->setToolTip(QStringLiteral("Suche in allen Dateien"));
  btnSearchGlobal->setText(QStringLiteral("∀"));
  btnSearchGlobal->setCheckable(true);
  btnShowContent = new QToolButton(tbrSearch);
  btnShowContent->setObjectName(QStringLiteral("btnShowContent"));
  btnShowContent->setToolTip(QStringLiteral("Inhaltsübersicht anzeigen"));
  btnShowContent->setText(QStringLiteral("≡"));
  btnShowContent->setCheckable(true);
  tbrSearch->addWidget(btnSearchGlobal);
  tbrSearch->addWidget(btnShowContent);
  xSearchLay->addStretch();
  xSearchLay->addWidget(xlbSearchInfo);
  xSearchLay->addWidget(tbrSearch);
  pnlTop->setFixedHeight(28);
  pnlTop->layout()->addWidget(pnlSearch);

  mniContentShow = new QAction(QStringLiteral("Inhaltsverzeichnis anzeigen"), al);
  mniContentShow->setObjectName(QStringLiteral("mniContentShow"));
  mniContentShow->setCheckable(true);
  ppm->addAction(mniContentShow);
}

// Undoes the subscription of InitP; the tool list may already be gone.
TfrBrekkanInfo::~TfrBrekkanInfo() {
  if (TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>())
    x->xNotiLt->RemoveP(this, &TfrBrekkanInfo::BrekkanNotiP);
}

void TfrBrekkanInfo::InitP() {
  TfrKqAllPnl::InitP();
  SetCaption(sTranslateF(QStringLiteral("Dokumentation")));
  if (TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>())
    x->xNotiLt->AddP(this, &TfrBrekkanInfo::BrekkanNotiP);
  textReadme->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
  // Must run before frSearch is tested below and moved into the title bar.
  textReadme->InitP(tesmFrame, pnlSearch);
  if (textReadme->frSearch) {
    // the bar stays in the title bar
    static_cast<QHBoxLayout*>(pnlSearch->layout())->insertWidget(0, textReadme->frSearch, 1);
    textReadme->frSearch->setMinimumWidth(250);
    textReadme->frSearch->show();
  }
  // The editor reports a changed search text here; the method of the same name then updates the
  // count and starts the search over all tools.
  textReadme->OnSearchDelayed = [this](QObject*) { OnSearchDelayed(); };
  xConf->AddP(textReadme, QString(), QStringLiteral("fontsize"), ctDbLocal);
  textReadme->SearchHistStoreP(xConf, ctDbLocal);
  // Receives the outcome of StartP. Readmes that could not be read are only logged; the hits of
  // the others are still shown. The list is stored before the refresh, which reads it.
  xSearchAll->OnDone = [this](const TListBrekkanSearch& xHits, const QStringList& asErr) {
    for (const QString& sWhy : asErr) LogP(QStringLiteral("Readme load: ") + sWhy, ltError);
    listSearchAll = xHits;
    HitListRefreshP();
  };
  connect(btnSearchGlobal, &QToolButton::clicked, this, [this](bool f) { SearchGlobalSetP(f); });
  connect(btnShowContent, &QToolButton::clicked, this, [this](bool f) { ContentShowP(f); });
  connect(mniContentShow, &QAction::triggered, this, [this](bool f) { ContentShowP(f); });
  connect(btnContentClose, &QToolButton::clicked, this, [this] { ContentShowP(false); });
  connect(btnBrekkanClose, &QToolButton::clicked, this, [this] { pnlBrekkan->setVisible(false); });
  // Needed for FrameEnter, which eventFilter calls when the editor gets the focus.
  textReadme->installEventFilter(this);
  connect(xlbxContent, &QListWidget::itemClicked, this, [this](QListWidgetItem* x) { ContentClickP(xlbxContent->row(x)); });
  connect(xlbxBrekkan, &QListWidget::itemClicked, this, [this](QListWidgetItem* x) { HitClickP(xlbxBrekkan->row(x)); });
  // Both buttons are still unchecked, so each click switches its feature on and runs the handler
  // connected above. Before the connects, the buttons would look pressed while nothing had been
  // switched on.
  btnSearchGlobal->click();
  btnShowContent->click();
  const QString sFn = sProgramDirF() + QStringLiteral("/markdown.jhl");
  // Without the highlighter file an error is logged and the frame goes on working.
  if (QFile::exists(sFn))
    textReadme->HighlighterLoadFromFileP(sFn);
  else
    LogP(QStringLiteral("BrekkanInfo init: ") + sFileNotFoundTextF(sFn), ltError);
}

// Loads at once only when visible. While hidden, the last non-empty name is kept for tmInitTimer,
// which saves reading files nobody sees.
void TfrBrekkanInfo::BrekkanNotiP(const QString& s) {
  if (isVisible())
    UpdateP(s, QString());
  else if (!s.isEmpty())
    sBrekkanUpd = s;
}

void TfrBrekkanInfo::tmInitTimer() {
  TfrKqAllPnl::tmInitTimer();
  if (sBrekkanUpd.isEmpty()) return;
  UpdateP(sBrekkanUpd, QString());
  // Cleared after use, so a later run of the timer doesn't bring back an old tool.
  sBrekkanUpd.clear();
}

void TfrBrekkanInfo::ShowP() {
  TfrKqAllPnl::ShowP();
  if (const TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>()) UpdateP(x->BrekkanSel(), QString());
  // The focus leads through eventFilter to FrameEnter and a second UpdateP. As the path is still
  // the same, the file is not read twice.
  textReadme->setFocus();
}

void TfrBrekkanInfo::FrameEnter() {
  if (const TfrBrekkanList* x = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>()) UpdateP(x->BrekkanSel(), QString());
}

// Shows the tool's readme and, when sArg is given, looks for that text in it once it is loaded.
void TfrBrekkanInfo::UpdateP(const QString& sBrekkan, const QString& sArg) {
  if (!sBrekkan.isEmpty()) {
    const QString sFn = sBrekkanReadmeF(xLasConsoleHostF().BrekkanDirF(), sBrekkan);
    if (sFn != sFnCurrent) {
      // Stored before the load, so a file that can't be read is not tried again each time the
      // editor gets the focus.
      sFnCurrent = sFn;
      SetCaption(sBrekkan);
      // Counts attempts, including those that fail.
      ++iReadmeReads;
      try {
        textReadme->LoadFromFileP(sFn);
      } catch (...) {
        // A failed load must not leave the previous tool's text under the new caption, so the
        // editor shows a message with the path instead.
        LogExceptionP(QStringLiteral("load readme"), ltError);
        textReadme->setPlainText(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] nicht gefunden.")), {sFn}) +
                                 QStringLiteral("\n\n") +
                                 sTranslateF(QStringLiteral(
                                     "Bitte den Pfad zu Brekkans in den Programm-Einstellungen korrekt eintragen.")));
      }
      // the hits of the search text in the new file
      if (textReadme->CbxSearch()) textReadme->SearchTextSetP(textReadme->CbxSearch()->currentText());
    }
  } else {
    textReadme->clear();
  }
  textReadme->viewport()->update();
  // Runs in both cases, since the headings carry line numbers of the text now in the editor.
  ContentBuildP();
  if (!sArg.isEmpty()) textReadme->fSearchThisF(sArg);
}

// The position of the first blank equals the number of heading marks: "## Usage" gives 2 and so a
// height of 19. Deeper levels, and lines without a blank (-1), get 14. The delegate scales the
// value for the screen.
int TfrBrekkanInfo::iContentHeightF(const QString& sLine) {
  switch (sLine.indexOf(u' ')) {
    case 1:
      return 22;
    case 2:
      return 19;
    case 3:
      return 16;
    default:
      return 14;
  }
}

// Four units per level below the first: "# A" gives 0 and "### C" gives 4 * (3 - 1) = 8. Without a
// blank the result would be negative and is raised to 0.
int TfrBrekkanInfo::iContentIndentF(const QString& sLine) { return 4 * std::max<int>(0, int(sLine.indexOf(u' ')) - 1); }

void TfrBrekkanInfo::ContentBuildP() {
  xlbxContent->clear();
  for (int i = 0; i < textReadme->LineCount(); ++i) {
    const QString s = textReadme->LineText(i);
    if (!s.startsWith(u'#')) continue;
    // The item keeps the raw line with its marks: the delegate reads the level from it, and
    // ContentClickP compares it with the editor.
    auto* x = new QListWidgetItem(s, xlbxContent);
    x->setData(Qt::UserRole, i);
    x->setToolTip(s);
  }
}

void TfrBrekkanInfo::ContentClickP(int iItem) {
  const QListWidgetItem* x = xlbxContent->item(iItem);
  if (!x) return;
  const int iLine = x->data(Qt::UserRole).toInt();
  // The stored line number is good only while that line still holds the same text; otherwise the
  // click does nothing instead of jumping to a wrong place.
  if (textReadme->LineText(iLine) != x->text()) return;
  textReadme->TopLineSetP(iLine);
  textReadme->CaretSetP(iLine, 0);
}

// Runs when the editor reports a new search text and when the global search is switched on.
void TfrBrekkanInfo::OnSearchDelayed() {
  const QString s = textReadme->CbxSearch() ? textReadme->CbxSearch()->currentText() : QString();
  if (s.isEmpty()) {
    // Cancelled before the list is emptied, so that a running search doesn't fill it again.
    xSearchAll->CancelP();
    xlbSearchInfo->clear();
    listSearchAll.clear();
    HitListRefreshP();
    return;
  }
  TKqEditHistory::HistItemAddCbxP(s, textReadme->CbxSearch(), textReadme->xSearchHist, 15);
  if (fSearchGlobal) {
    QStringList asBrekkan;
    if (const TdmArgumentCache* c = TdmArgumentCache::xInstanceMayNilF())
      for (const auto& b : c->xDataBrekkan) asBrekkan.append(b->sBrekkan);
    // The rows on screen stay until HitListRefreshP runs. They can still be clicked, because
    // HitClickP reads the row's text and not this list.
    listSearchAll.clear();
    // The search over all files follows the case setting of the editor's own search, so both look
    // for the same thing.
    xSearchAll->StartP(asBrekkan, xLasConsoleHostF().BrekkanDirF(), s,
                       textReadme->Search().fCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  }
  // Called here for the hit count it writes into xlbSearchInfo.
  LangTransFinalFrP();
}

void TfrBrekkanInfo::HitListRefreshP() {
  xlbxBrekkan->clear();
  for (const TBrekkanSearch& x : std::as_const(listSearchAll))
    xlbxBrekkan->addItem(x.sBrekkan + QStringLiteral(" (") + QString::number(x.iFoundCnt) + u')');
  // Hits that arrive after the global search was switched off don't bring the panel back.
  pnlBrekkan->setVisible(xlbxBrekkan->count() > 0 && fSearchGlobal);
}

void TfrBrekkanInfo::HitClickP(int iItem) {
  const QListWidgetItem* x = xlbxBrekkan->item(iItem);
  if (!x) return;
  // Takes the name back out of the row text, "abc (3)" giving "abc". It depends on the format
  // written by HitListRefreshP and on names without blanks.
  const QString sBrekkan = x->text().section(u' ', 0, 0);
  if (TfrBrekkanList* xList = TfrKqAll::xInstanceMayNilF<TfrBrekkanList>()) xList->SetBrekkanSel(sBrekkan);
  // Selecting the tool may already have loaded its readme through BrekkanNotiP; this covers the
  // cases where it did not.
  if (!isVisible() || sFnCurrent != sBrekkanReadmeF(xLasConsoleHostF().BrekkanDirF(), sBrekkan))
    UpdateP(sBrekkan, QString());
  if (textReadme->CbxSearch()) {
    textReadme->SearchTextSetP(textReadme->CbxSearch()->currentText());
    textReadme->fSearchNextF();
  }
}

// Switching on searches at once for the text already in the box; switching off stops the search
// and hides its hits.
void TfrBrekkanInfo::SearchGlobalSetP(bool f) {
  fSearchGlobal = f;
  btnSearchGlobal->setChecked(f);
  if (f)
    OnSearchDelayed();
  else {
    xSearchAll->CancelP();
    pnlBrekkan->setVisible(false);
  }
}

// The menu entry, the tool button and the panel's close button share this one state. setChecked
// emits neither triggered nor clicked, so the handlers don't call each other in a loop.
void TfrBrekkanInfo::ContentShowP(bool f) {
  mniContentShow->setChecked(f);
  btnShowContent->setChecked(f);
  pnlContent->setVisible(f);
}

bool TfrBrekkanInfo::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == textReadme && e->type() == QEvent::FocusIn) FrameEnter();
  if (xObj == pnlBrekkan && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
    if (auto* x = pnlCli->findChild<QFrame*>(QStringLiteral("shBrekkanDivider"))) x->setVisible(e->type() == QEvent::Show);
  return TfrKqAllPnl::eventFilter(xObj, e);
}

void TfrBrekkanInfo::LangTransFinalFrP() {
  TfrKqAllPnl::LangTransFinalFrP();
  // The count covers the open readme only; without hits the label stays empty rather than showing
  // 0.
  const int n = int(textReadme->Search().xHits.size());
  xlbSearchInfo->setText(n == 0 ? QString() : sFormatSafeF(sTranslateF(QStringLiteral("%d gefunden")), {n}));
}

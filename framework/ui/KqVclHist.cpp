/*
 * A frame that keeps a history of entered values and lets the user filter, pin and pick them. The
 * hidden text field xHist is the store, with one entry per line, and axObj holds an object for
 * each line at the same index. Every change reads both through xLinesF and axObjF, edits them side
 * by side and hands them to LinesSetP, which saves; ListRefreshP then rebuilds the visible list.
 * aiHistPos translates a visible row into a line of the store, because the filter hides lines.
 * Keys and mouse events come in through eventFilter, and a choice ends in SelectP, which reports
 * the value and hides the frame.
 */
#include "KqVclHist.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <numeric>

#include "KqConfList.h"
#include "KqConsole.h"
#include "KqFieldBound.h"
#include "KqLang.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"
#include "KqVclPopup.h"

// Read in InitP, like sHistConfAddon, so both must be set before that call. When true, neither the
// entries nor the maximum are registered with the configuration.
bool fHistNoConf = false;
QString sHistConfAddon;

namespace {

// The background of the filter label while a filter is active.
const TColor clFilterMark = xHexRgbF(0xFA8072);

// The character's integer value, 0 when it is no digit.
quint8 bDigitF(QChar c) {
  return c.isDigit() ? static_cast<quint8>(c.digitValue()) : 0;
}

}  // namespace

// A line is a version digit, a pin digit and the value: "01Foo" is version 0, pinned, "Foo". A
// line shorter than three characters gives an empty value, and only the digit 1 counts as pinned.
THistLine::THistLine(const QString& sLine) {
  if (!sLine.isEmpty()) bVersion = bDigitF(sLine.at(0));
  fPinned = sLine.size() > 1 && bDigitF(sLine.at(1)) == 1;
  sValue = sLine.mid(2);
}

// The counterpart of the constructor. Any version other than 0 is written as 1.
QString THistLine::sLineF() const {
  return QString(bVersion ? u'1' : u'0') + (fPinned ? u'1' : u'0') + sValue;
}

void THistLine::ClearP() {
  *this = THistLine();
}

// sFilter must already be in upper case, as ListRefreshP passes it. Pinned entries stay visible
// under every filter.
bool THistLine::fFilterOkF(const QString& sFilter) const {
  return fPinned || sFilter.isEmpty() || sValue.toUpper().contains(sFilter);
}

TfrKqHist::TfrKqHist(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(220, 260);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  lst = new QListWidget(this);
  lst->setObjectName(QStringLiteral("lst"));
  lst->setSelectionMode(QAbstractItemView::SingleSelection);
  // Keys and focus changes arrive at the list itself, wheel and context menu events at its
  // viewport, so eventFilter watches both.
  lst->installEventFilter(this);
  lst->viewport()->installEventFilter(this);

  pnlSettings = new QWidget(this);
  pnlSettings->setObjectName(QStringLiteral("pnlSettings"));
  auto* xSetLay = new QHBoxLayout(pnlSettings);
  xSetLay->setContentsMargins(4, 2, 4, 2);
  auto* lbMax = new QLabel(QStringLiteral("Maximal"), pnlSettings);
  lbMax->setObjectName(QStringLiteral("lbHistMax"));
  udHistMax = new QSpinBox(pnlSettings);
  udHistMax->setObjectName(QStringLiteral("udHistMax"));
  udHistMax->setRange(1, 100);
  udHistMax->setValue(15);
  // The edit inside the spin box. Read-only blocks typing, while stepping through 1 to 100 still
  // works.
  edHistMax = udHistMax->findChild<QLineEdit*>();
  edHistMax->setReadOnly(true);
  btnClear = new QToolButton(pnlSettings);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  xSetLay->addWidget(lbMax);
  xSetLay->addWidget(udHistMax);
  xSetLay->addStretch(1);
  xSetLay->addWidget(btnClear);
  pnlSettings->hide();

  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* xTopLay = new QHBoxLayout(pnlTop);
  xTopLay->setContentsMargins(2, 0, 0, 0);
  xlbFilter = new QLabel(pnlTop);
  xlbFilter->setObjectName(QStringLiteral("xlbFilter"));
  xlbFilter->setContentsMargins(4, 1, 4, 1);
  lbHintFirst = new QLabel(QStringLiteral("Tippen um zu Filtern"), pnlTop);
  lbHintFirst->setObjectName(QStringLiteral("lbHintFirst"));
  lbHintFirst->setEnabled(false);
  tbr = new QToolBar(pnlTop);
  tbr->setObjectName(QStringLiteral("tbr"));
  tbr->setIconSize(QSize(16, 16));
  tbr->setToolButtonStyle(Qt::ToolButtonIconOnly);
  xTopLay->addWidget(xlbFilter);
  xTopLay->addWidget(lbHintFirst);
  xTopLay->addStretch(1);
  xTopLay->addWidget(tbr);

  // Never shown by this code: it serves as the store for the lines and as the control that InitP
  // registers with the configuration.
  xHist = new QPlainTextEdit(this);
  xHist->setObjectName(QStringLiteral("xHist"));
  xHist->hide();
  xLay->addWidget(lst, 1);
  xLay->addWidget(pnlSettings);
  xLay->addWidget(pnlTop);

  acHistRemoveThis = xActionCreateF(al, QStringLiteral("acHistRemoveThis"), QStringLiteral("Entfernen"), -1,
                                    [this] { acHistRemoveThisExecute(); });
  acHistClear = xActionCreateF(al, QStringLiteral("acHistClear"), QStringLiteral("Löschen"), -1,
                               [this] { acHistClearExecute(); });
  acSettings = xActionCreateF(al, QStringLiteral("acSettings"), QStringLiteral("Einstellungen"), -1,
                              [this] { acSettingsExecute(); });
  for (QAction* x : {acHistRemoveThis, acHistClear, acSettings}) ppm->addAction(x);
  tbr->addAction(acSettings);
  btnClear->setDefaultAction(acHistClear);
  // A click on an entry selects it only after 100 ms. This leaves btnPinClick time to stop the
  // timer, so that pinning does not also choose the entry and hide the frame.
  tmListItemClick = new QTimer(this);
  tmListItemClick->setObjectName(QStringLiteral("tmListItemClick"));
  tmListItemClick->setInterval(100);
  tmListItemClick->setSingleShot(true);
  connect(tmListItemClick, &QTimer::timeout, this, [this] {
    tmListItemClick->stop();
    SelectP();
  });
  connect(lst, &QListWidget::itemClicked, this, [this] { tmListItemClick->start(); });
}

void TfrKqHist::InitP() {
  TfrKqAll::InitP();
  acHistClear->setProperty("ImageIndex", static_cast<int>(imgErase));
  acSettings->setProperty("ImageIndex", static_cast<int>(imgSettings));
  btnClear->setText(QString());
  btnClear->setToolButtonStyle(Qt::ToolButtonIconOnly);
  sHistAddon = sHistConfAddon;
  if (!fHistNoConf) {
    xConf->AddP(xHist, sHistConfAddon, QString(), ctDbLocal);
    xConf->AddP(udHistMax, sHistConfAddon, QString(), ctDbLocal);
  }
  // A stored line without a value is dropped, and so is one longer than any
  // entry the history takes (written by hand, or by an older version).
  LinesRemoveP([this](const THistLine& x) {
    // A non-empty reason means the value is refused. Each refused line is logged, one that is
    // merely empty is not.
    const QString sWhy = fieldbound::sWhyF(x.sValue, fieldbound::fkEntry);
    if (!sWhy.isEmpty()) EntryRefusedP(sWhy);
    return x.sValue.isEmpty() || !sWhy.isEmpty();
  });
}

// Names the history by control and addon: with the addon "Proj" the text contains "[xHist_Proj]".
void TfrKqHist::EntryRefusedP(const QString& sWhy) const {
  LogP(fieldbound::sRefusedF(sTranslateF(QStringLiteral("Historie")) + QStringLiteral(" [") + xHist->objectName() +
                                 u'_' + sHistAddon + u']',
                             TKqConfManager::sConfFileF(ctDbLocal), sWhy),
       ltWarning);
}

void TfrKqHist::ShowP() {
  // Needed before ListRefreshP, which takes the size of rows and pin buttons from it. It is
  // calculated on every show, since the resolution may have changed.
  iItemHeight = iPpiScaleF(this, 18);
  TfrKqAll::ShowP();
  ListRefreshP();
}

void TfrKqHist::FrameEnter() {
  iItemHeight = iPpiScaleF(this, 18);
  QFont xFont = font();
  xFont.setPointSize(9);
  setFont(xFont);
  // Only the row heights are adjusted here; the pin buttons get the new size with the next
  // ListRefreshP. The width of 0 is no limit, as the list view lays out the rows.
  for (int i = 0; i < lst->count(); ++i) lst->item(i)->setSizeHint(QSize(0, iItemHeight));
}

void TfrKqHist::HideP() {
  TfrKqAll::HideP();
  // When the frame sits in a popup, the popup has to close as well.
  if (auto* x = qobject_cast<TfrKqPopup*>(parentWidget())) x->HideP(false);
}

QStringList TfrKqHist::xLinesF() const {
  const QString s = xHist->toPlainText();
  // Splitting an empty text would give one empty line, so an empty history needs its own case.
  return s.isEmpty() ? QStringList() : s.split(u'\n');
}

QList<QPointer<QObject>> TfrKqHist::axObjF() const {
  QList<QPointer<QObject>> ax = axObj;
  // Brings the objects to the number of lines, even if the text was changed without LinesSetP.
  // Missing ones become null, surplus ones at the end are dropped, so both lists can be used with
  // the same index.
  ax.resize(xLinesF().size());
  return ax;
}

// The line break separates the entries, so each element of as must be exactly one line.
void TfrKqHist::LinesSetP(const QStringList& as, const QList<QPointer<QObject>>& ax) {
  axObj = ax;
  // The objects are taken over before the comparison below, so they change even when the text
  // stays the same and nothing is saved.
  axObj.resize(as.size());
  const QString s = as.join(u'\n');
  if (xHist->toPlainText() == s) return;
  xHist->setPlainText(s);
  // Saved at once: a popup may end without hiding the frame.
  if (xConf) xConf->SaveP();
}

QString TfrKqHist::sFilterF() const {
  return xlbFilter->text();
}

void TfrKqHist::FilterSetP(const QString& s) {
  // The label's text is the filter itself. Without a change the list is not rebuilt, for example
  // on Backspace with an empty filter.
  if (s == xlbFilter->text()) return;
  xlbFilter->setText(s);
  xlbFilter->setAutoFillBackground(!s.isEmpty());
  QPalette p = xlbFilter->palette();
  p.setColor(QPalette::Window, s.isEmpty() ? pnlTop->palette().color(QPalette::Window) : xQColorF(clFilterMark));
  xlbFilter->setPalette(p);
  // The hint disappears with the first change of the filter and does not return when the filter is
  // emptied.
  lbHintFirst->hide();
  ListRefreshP();
}

void TfrKqHist::ListRefreshP() {
  const QString sFilter = sFilterF().trimmed().toUpper();
  const QStringList as = xLinesF();
  aiHistPos.clear();
  for (int i = 0; i < as.size(); ++i)
    if (THistLine(as.at(i)).fFilterOkF(sFilter)) aiHistPos.append(i);
  // Read before clear, which resets the current row. The row number is kept, not the entry: row 4
  // with three matches left becomes row 2, and without matches the result is -1 and nothing is
  // selected.
  const int iRow = std::min(lst->currentRow(), static_cast<int>(aiHistPos.size()) - 1);
  lst->clear();
  for (int i : aiHistPos) {
    const THistLine x(as.at(i));
    auto* xItem = new QListWidgetItem(lst);
    xItem->setSizeHint(QSize(0, iItemHeight));
    auto* w = new QWidget;
    auto* xLay = new QHBoxLayout(w);
    xLay->setContentsMargins(3, 0, 0, 0);
    xLay->setSpacing(2);
    auto* xlbItem = new QLabel(x.sValue, w);
    xlbItem->setObjectName(QStringLiteral("xlbItem"));
    auto* btnPin = new QToolButton(w);
    btnPin->setObjectName(QStringLiteral("btnPin"));
    btnPin->setAutoRaise(true);
    btnPin->setToolTip(sTranslateF(QStringLiteral("Oben anheften")));
    btnPin->setIcon(xImageF(x.fPinned ? imgHistPinned : imgProjSave));
    btnPin->setIconSize(QSize(iItemHeight - 4, iItemHeight - 4));
    btnPin->setFixedSize(iItemHeight, iItemHeight);
    // btnPinClick works on the current row, so the row of this button has to become current first.
    connect(btnPin, &QToolButton::clicked, this, [this, xItem] {
      tmListItemClick->stop();
      lst->setCurrentItem(xItem);
      btnPinClick();
    });
    xLay->addWidget(xlbItem, 1);
    xLay->addWidget(btnPin);
    lst->setItemWidget(xItem, w);
  }
  if (iRow >= 0) lst->setCurrentRow(iRow);
}

QString TfrKqHist::sSelectedValueF() const {
  const int i = lst->currentRow();
  // Without a valid selection this ends the calling operation by an exception, so callers that
  // must go on check the row first, as SelectP does.
  if (i < 0 || i >= aiHistPos.size()) throw EAbort();
  return THistLine(xLinesF().value(aiHistPos.at(i))).sValue;
}

// Returns the index of the line in the store, not the visible row. The comparison is exact,
// including case, unlike the filter.
int TfrKqHist::iIndexOfF(const QString& sValue) const {
  const QStringList as = xLinesF();
  for (int i = 0; i < as.size(); ++i)
    if (THistLine(as.at(i)).sValue == sValue) return i;
  return -1;
}

bool TfrKqHist::fKeyPopupF(int iKey, Qt::KeyboardModifiers eShift) {
  // The keypad flag is ignored, so Alt+Down also counts when the arrow key carries it.
  return iKey == Qt::Key_Down && (eShift & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// The newest entry goes to the top, below the pinned ones. An unpinned line with the same value is
// replaced; a pinned one moves to the very top with its old object, and xObj and fPinned are then
// not used.
void TfrKqHist::AddP(const QString& sValueIn, QObject* xObj, bool fPinned) {
  const QString sValue = sValueIn.trimmed();
  if (sValue.isEmpty()) return;
  if (const QString sWhy = fieldbound::sWhyF(sValue, fieldbound::fkEntry); !sWhy.isEmpty())
    return EntryRefusedP(sWhy);
  QStringList as = xLinesF();
  QList<QPointer<QObject>> ax = axObjF();
  const int iMax = udHistMax->value();
  // Room for the new line: the oldest unpinned lines go.
  while (!as.isEmpty() && as.size() >= iMax - 1 && !THistLine(as.last()).fPinned) {
    // With a maximum of 15 and 14 unpinned lines one goes, and the new line makes it 14 again. A
    // pinned line at the end stops the loop, even if unpinned ones stand above it.
    as.removeLast();
    ax.removeLast();
  }
  for (int i = 0; i < as.size();) {
    const THistLine x(as.at(i));
    if (x.sValue != sValue) {
      ++i;
      continue;
    }
    // After taking out a line i stays, because the next line has moved to this index. An unpinned
    // duplicate is dropped this way and the search goes on.
    const QString sLine = as.takeAt(i);
    QPointer<QObject> xOld = ax.takeAt(i);
    if (x.fPinned) {
      as.prepend(sLine);
      ax.prepend(xOld);
      LinesSetP(as, ax);
      ListRefreshP();
      return;
    }
  }
  // If pinned lines already fill the maximum, the new value is not added.
  if (as.size() < iMax) {
    THistLine xNew;
    xNew.fPinned = fPinned;
    xNew.sValue = sValue;
    const QString sLine = xNew.sLineF();
    const auto it = std::find_if(as.cbegin(), as.cend(), [](const QString& s) { return !THistLine(s).fPinned; });
    // The index of the first unpinned line, or the end if all are pinned. With "01A", "01B" and
    // "00C" it is 2, so a new line lands directly below the pinned block.
    const qsizetype iAt = it - as.cbegin();
    as.insert(iAt, sLine);
    ax.insert(iAt, xObj);
  }
  LinesSetP(as, ax);
  ListRefreshP();
}

// Replaces the whole history, pinned lines and objects included, with unpinned entries. The values
// are read from the back, so the last one given ends up on top and of duplicates the later one
// counts.
void TfrKqHist::ValuesSetP(const QStringList& asValues) {
  // AddP makes room for each line: it keeps one line fewer than the maximum
  const qsizetype iKeep = std::max(1, udHistMax->value() - 1);
  QStringList as;
  QString sWhyFirst;
  for (qsizetype i = asValues.size() - 1; i >= 0 && as.size() < iKeep; --i) {
    THistLine x;
    x.sValue = asValues.at(i).trimmed();
    if (x.sValue.isEmpty()) continue;
    if (const QString sWhy = fieldbound::sWhyF(x.sValue, fieldbound::fkEntry); !sWhy.isEmpty()) {
      // Only one reason is reported for the whole list, the first one met from the back, so a long
      // list does not flood the log.
      if (sWhyFirst.isEmpty()) sWhyFirst = sWhy;
      continue;
    }
    if (const QString sLine = x.sLineF(); !as.contains(sLine)) as << sLine;
  }
  if (!sWhyFirst.isEmpty()) EntryRefusedP(sWhyFirst);
  LinesSetP(as, {});
  ListRefreshP();
}

void TfrKqHist::DeleteP(const QString& sValueIn, bool fPinnedToo) {
  // An empty value means the selected entry; without a selection sSelectedValueF raises EAbort and
  // nothing is deleted.
  const QString sValue = sValueIn.isEmpty() ? sSelectedValueF() : sValueIn;
  LinesRemoveP([&](const THistLine& x) { return x.sValue == sValue && (fPinnedToo || !x.fPinned); });
}

void TfrKqHist::LinesRemoveP(const std::function<bool(const THistLine&)>& fDrop) {
  QStringList as = xLinesF();
  QList<QPointer<QObject>> ax = axObjF();
  // From the back, so that a removal does not shift the lines still to be checked.
  for (int i = static_cast<int>(as.size()) - 1; i >= 0; --i)
    if (fDrop(THistLine(as.at(i)))) {
      as.removeAt(i);
      ax.removeAt(i);
    }
  LinesSetP(as, ax);
  ListRefreshP();
}

void TfrKqHist::btnPinClick() {
  tmListItemClick->stop();
  const int iRow = lst->currentRow();
  if (iRow < 0 || iRow >= aiHistPos.size()) return;
  QStringList as = xLinesF();
  const QList<QPointer<QObject>> axIn = axObjF();
  // The visible row is not the line number while a filter is active; aiHistPos gives the line in
  // the store.
  const int iLine = aiHistPos.at(iRow);
  THistLine x(as.at(iLine));
  x.fPinned = !x.fPinned;
  as[iLine] = x.sLineF();
  // Sorted as texts without regard to case (the digits take part), then
  // the pinned lines before the unpinned ones.
  QList<int> ai(as.size());
  // Indexes are sorted instead of the lines, so the objects can be put into the same order
  // afterwards. "00b", "01c", "00a" first become "00a", "00b", "01c"; the partition then moves
  // "01c" to the front and keeps the order of the others.
  std::iota(ai.begin(), ai.end(), 0);
  std::stable_sort(ai.begin(), ai.end(),
                   [&as](int a, int b) { return as.at(a).compare(as.at(b), Qt::CaseInsensitive) < 0; });
  std::stable_partition(ai.begin(), ai.end(), [&as](int i) { return THistLine(as.at(i)).fPinned; });
  QStringList asNew;
  QList<QPointer<QObject>> ax;
  for (int i : ai) {
    asNew.append(as.at(i));
    ax.append(axIn.at(i));
  }
  LinesSetP(asNew, ax);
  ListRefreshP();
}

void TfrKqHist::acHistClearExecute() {
  if (iMessageDlgF(sTranslateF(QStringLiteral("Historie löschen")) + u'?', mtConfirmation, {mbYes, mbNo}, 0) !=
      mrYes)
    return;
  // Pinned entries survive the clearing.
  LinesRemoveP([](const THistLine& x) { return !x.fPinned; });
}

void TfrKqHist::acSettingsExecute() {
  pnlSettings->setVisible(!pnlSettings->isVisible());
}

void TfrKqHist::SelectP() {
  const int iRow = lst->currentRow();
  // The value is reported before the frame is hidden. Without a valid row nothing is reported, but
  // the frame still closes.
  if (OnSelectValue && iRow >= 0 && iRow < aiHistPos.size()) OnSelectValue(this, sSelectedValueF());
  HideP();
}

void TfrKqHist::lstKeyDown(QKeyEvent* k) {
  const QString sFilter = sFilterF();
  switch (k->key()) {
    case Qt::Key_Backspace:
      // Ctrl+Backspace empties the filter, Backspace alone removes the last character. With an
      // empty filter the result stays empty.
      FilterSetP(k->modifiers().testFlag(Qt::ControlModifier) ? QString() : sFilter.left(sFilter.size() - 1));
      return;
    case Qt::Key_Delete:
      FilterSetP(QString());
      return;
    case Qt::Key_Escape:
      HideP();
      return;
    default:
      break;
  }
  // Only what the key writes: function keys and keypad navigation add nothing.
  const QString s = k->text();
  // Control characters, as Ctrl with a letter writes them, are not printable and are dropped, and
  // so are spaces. The filter is kept in upper case because the comparison is made in upper case.
  if (s.size() == 1 && s.at(0).isPrint() && !s.at(0).isSpace()) FilterSetP(sFilter + s.toUpper());
}

bool TfrKqHist::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == lst && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      SelectP();
      return true;
    }
    const int iKey = k->key();
    if (iKey == Qt::Key_Up || iKey == Qt::Key_Down || iKey == Qt::Key_PageUp || iKey == Qt::Key_PageDown ||
        iKey == Qt::Key_Home || iKey == Qt::Key_End)
      if (k->text().isEmpty()) return false;
    lstKeyDown(k);
    // All other keys end here, so the list's own search by typed letters does not move the
    // selection while the user filters.
    return true;
  }
  if (xObj == lst->viewport() && e->type() == QEvent::Wheel) {
    const int d = static_cast<QWheelEvent*>(e)->angleDelta().y();
    if (d != 0 && lst->count() > 0)
      lst->setCurrentRow(std::clamp(lst->currentRow() + (d < 0 ? 1 : -1), 0, lst->count() - 1));
    return true;
  }
  if (xObj == lst->viewport() && e->type() == QEvent::ContextMenu) {
    auto* c = static_cast<QContextMenuEvent*>(e);
    // The entry under the pointer becomes the current one before the menu opens, so
    // sSelectedValueF returns it. A click on the empty area keeps the selection.
    if (QListWidgetItem* x = lst->itemAt(c->pos())) lst->setCurrentItem(x);
    ppm->popup(c->globalPos());
    return true;
  }
  if (xObj == lst && e->type() == QEvent::FocusIn) {
    FrameEnter();
    // A popup filters the keys of its children; the list's own keys
    // (Return selects, Escape hides) come first.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Qt calls the filter installed last first, so installing it again puts it ahead of the
          // popup's. The queued call does this only after the current event has been handled.
          lst->removeEventFilter(this);
          lst->installEventFilter(this);
        },
        Qt::QueuedConnection);
  }
  return TfrKqAll::eventFilter(xObj, e);
}

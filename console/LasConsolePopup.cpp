/*
 * Runs the console's input assistant: suggestions for the token at the caret, a typed filter over
 * them and a hint for the selected one. The consoles share one popup and its frame; each console
 * has its own link, and the link that prepared last owns the popup through xFrLasConsole.
 * Preparing comes before showing: the link parses the caret's line, the frame fills the model's
 * context and lets the model build the list, then the popup is placed. An accepted end leaves the
 * chosen text in sResult, a cancelled one an empty text, and the console fetches it in
 * PopupClosedP.
 */
#include "LasConsolePopup.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "KqConfList.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclPopup.h"
#include "KqVclTextEditor.h"
#include "LasColorMap.h"
#include "LasConsoleHost.h"

namespace {

const TColor clFilterTyped = xHexRgbF(0xFA8072);  // salmon
const TColor clFilterHit = xHexRgbF(0x90EE90);    // light green

// Pictures of the resource form's 16-pixel list by entry kind and source.
int iKindImageF(TCpListItemType e) {
  // Arguments and parameters have no picture of their own; -1 tells the painter to draw none.
  switch (e) {
    case clitBrekkan: return imgTool;
    case clitCommand: return imgCommand;
    case clitInternal:
    case clitFilename: return imgScript;
    case clitDirectory: return imgFolder;
    case clitArgument:
    case clitParameter: break;
  }
  return -1;
}

int iSourceImageF(TCpListItemSource e) {
  return e == clisHistory ? imgHistory : e == clisSample ? imgSample : -1;
}

// The shared popup under the key its popup base gives it; nil before the first use.
QString sPopupKeyF() {
  // Both class names lose their first letter and are joined by an underscore, giving
  // frKqPopup_frLasConsolePopup. Renaming either class changes the key.
  return QString::fromLatin1(TfrKqPopup::staticMetaObject.className()).mid(1) + u'_' +
         QString::fromLatin1(TfrLasConsolePopup::staticMetaObject.className()).mid(1);
}

TfrKqPopup* xPopupMayNilF() {
  return TPopupList::xInstF().value(sPopupKeyF());
}

// A null xBack brings back the style's window colours. A given background gets black text, since
// the light filter colours would be hard to read under a dark style's light text.
void EditColorsP(QLineEdit* x, const TColor* xBack) {
  QPalette p = x->palette();
  p.setColor(QPalette::Base, xBack ? xQColorF(*xBack) : xQColorF(xClStyleWindow));
  p.setColor(QPalette::Text, xBack ? QColor(Qt::black) : xQColorF(xClStyleWindowText));
  x->setPalette(p);
}

}  // namespace

// The shown entries as rows of the list control.
class TCpListViewModel : public QAbstractListModel {
 public:
  // Keeps only a pointer: the frame owns the TLcpModel as a member and is also the parent of this
  // object.
  TCpListViewModel(TLcpModel* xModel, QObject* xParent) : QAbstractListModel(xParent), xModel(xModel) {}
  int rowCount(const QModelIndex& xParent) const override {
    return xParent.isValid() ? 0 : xModel->iUsedCountF();
  }
  QVariant data(const QModelIndex& xIdx, int iRole) const override {
    const TCpListItem* x = xModel->xUsedF(xIdx.row());
    if (!x) return {};
    if (iRole == Qt::DisplayRole) return x->sText;
    if (iRole == Qt::ToolTipRole) return x->sDesc;
    return {};
  }
  // The entries change behind the view's back, so the whole model is reset. The view loses its
  // current row by that, and the caller has to set it again, as ClistResetP does.
  void ResetP() {
    beginResetModel();
    endResetModel();
  }

 private:
  TLcpModel* xModel;
};

// Draws an entry: kind and source pictures, the text with the filter or the
// typed word marked, the description in the second column.
class TCpItemDelegate : public QStyledItemDelegate {
 public:
  explicit TCpItemDelegate(TfrLasConsolePopup* xFr) : QStyledItemDelegate(xFr), xFr(xFr) {}
  // Never lower than the font: a larger system font keeps its rows apart.
  QSize sizeHint(const QStyleOptionViewItem& xOpt, const QModelIndex&) const override {
    // With iItemHeight 18 and a font 20 pixels high the row gets max(18, 22) = 22 pixels. The list
    // uses uniform sizes, so the height must not depend on the entry.
    return {0, std::max(xFr->iItemHeight, QFontMetrics(xOpt.font).height() + 2)};
  }
  void paint(QPainter* xCanvas, const QStyleOptionViewItem& xOpt, const QModelIndex& xIdx) const override {
    const TCpListItem* x = xFr->xModel.xUsedF(xIdx.row());
    if (!x) return;
    const bool fSel = xOpt.state.testFlag(QStyle::State_Selected);
    const TColor xBack = fSel ? xClStyleHighlight : xClStyleWindow;
    const TColor xFont = fSel ? xClStyleHighlightText : xClStyleWindowText;
    const TColor xFontDesc = fSel ? xClStyleHighlightText : xClStyleGrayText;
    const QRect r = xOpt.rect;
    xCanvas->save();
    xCanvas->setFont(xOpt.font);
    xCanvas->fillRect(r, xQColorF(xBack));
    const QFontMetrics xFm(xOpt.font);
    const int iCol0 = xFr->iCol0WidthF(*x, xFm);
    if (fSel) {
      // When the first column takes more than half of the frame, little room is left for the
      // description and the hint is told so. In a frame 320 wide a column of 170 sets the flag,
      // one of 150 clears it.
      const bool f = xFr->width() / 2 < iCol0;
      if (f != xFr->fDescInHint) {
        xFr->fDescInHint = f;
        // Queued because the hint's text must not be changed in the middle of painting the list.
        // It is sent only when the flag flips, so repainting doesn't keep triggering updates.
        QMetaObject::invokeMethod(xFr, [x = QPointer(xFr)] { if (x) x->HintUpdateP(); }, Qt::QueuedConnection);
      }
    }
    // The kind's picture takes pixels 0 to 15, the source's 16 to 31, and the text starts at 35.
    // An entry without a picture leaves its place empty, so the texts stay aligned.
    const int iIcon = 16;
    const int yIcon = r.top() + (r.height() - iIcon) / 2;
    if (const int i = iKindImageF(x->eClit); i >= 0) xImageF(i).paint(xCanvas, QRect(r.left(), yIcon, iIcon, iIcon));
    if (const int i = iSourceImageF(x->eClis); i >= 0)
      xImageF(i).paint(xCanvas, QRect(r.left() + 16, yIcon, iIcon, iIcon));
    const int y = r.top() + (r.height() - xFm.height()) / 2;
    xCanvas->setClipRect(r);
    // A filter match takes precedence over the mark for the typed word; a start below 0 means that
    // the filter marked nothing in the text.
    const bool fFilter = x->iTextFilterStart >= 0;
    TextOutHighlightP(*xCanvas, r.left() + 35, y, x->sText, fFilter ? x->iTextFilterStart : x->iSelStart,
                      fFilter ? x->iTextFilterEnd : x->iSelEnd, xBack, xClHighlightLight, xFont);
    TextOutHighlightP(*xCanvas, r.left() + 35 + iCol0, y, x->sDesc, x->iDescFilterStart, x->iDescFilterEnd, xBack,
                      xClHighlightLight, xFontDesc);
    xCanvas->restore();
  }

 private:
  TfrLasConsolePopup* xFr;
};

// Builds three parts from top to bottom: the filter row, the splitter with list and hint, and the
// info line with its buttons. Settings that depend on the host, the configuration or the style
// wait for InitP.
TfrLasConsolePopup::TfrLasConsolePopup(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(320, 240);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(2, 2, 2, 2);
  xLay->setSpacing(2);

  pnlFilter = new QWidget(this);
  pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
  auto* xFilterLay = new QHBoxLayout(pnlFilter);
  xFilterLay->setContentsMargins(0, 0, 0, 0);
  xlbFilterCnt = new QLabel(pnlFilter);
  xlbFilterCnt->setObjectName(QStringLiteral("xlbFilterCnt"));
  xlbFilterCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edFilter = new QLineEdit(pnlFilter);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setFixedWidth(112);
  xFilterLay->addWidget(xlbFilterCnt, 1);
  xFilterLay->addWidget(edFilter);
  // Hidden until a filter is set; edFilterChange shows it and fPrepareF hides it again.
  pnlFilter->hide();

  spHor = new QSplitter(Qt::Vertical, this);
  spHor->setObjectName(QStringLiteral("spHor"));
  spHor->setChildrenCollapsible(false);
  clist = new QListView(spHor);
  clist->setObjectName(QStringLiteral("clist"));
  clist->setUniformItemSizes(true);
  clist->setSelectionMode(QAbstractItemView::SingleSelection);
  clist->setEditTriggers(QAbstractItemView::NoEditTriggers);
  clist->setContextMenuPolicy(Qt::CustomContextMenu);
  xClistModel = new TCpListViewModel(&xModel, this);
  clist->setModel(xClistModel);
  clist->setItemDelegate(new TCpItemDelegate(this));
  // The frame sees the list's keys before the list does, which lets fClistKeyDownF replace the
  // view's own key handling.
  clist->installEventFilter(this);
  clist->viewport()->installEventFilter(this);
  textHint = new TKqTextEditor(spHor);
  textHint->setObjectName(QStringLiteral("xtextHint"));
  spHor->addWidget(clist);
  spHor->addWidget(textHint);
  spHor->setStretchFactor(0, 1);
  spHor->setStretchFactor(1, 0);
  spHor->setSizes({240 - 60, 60});

  pnlStat = new QWidget(this);
  pnlStat->setObjectName(QStringLiteral("pnlStat"));
  pnlStat->setAutoFillBackground(true);  // the background shape: the style's window colour
  auto* xStatLay = new QHBoxLayout(pnlStat);
  xStatLay->setContentsMargins(2, 0, 0, 0);
  xStatLay->setSpacing(2);
  xlbInfo = new QLabel(pnlStat);
  xlbInfo->setObjectName(QStringLiteral("xlbInfo"));
  xlbInfo->installEventFilter(this);
  xlbInfo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // the buttons keep their room
  xlbInfo->setWordWrap(true);  // a narrow popup shows the whole hint on more lines
  tbrHistBtm = new QToolBar(pnlStat);
  tbrHistBtm->setObjectName(QStringLiteral("tbrHistBtm"));
  tbrHistBtm->setIconSize(QSize(16, 16));
  xStatLay->addWidget(xlbInfo, 1);
  xStatLay->addWidget(tbrHistBtm);

  xLay->addWidget(pnlFilter);
  xLay->addWidget(spHor, 1);
  xLay->addWidget(pnlStat);

  // The click handlers read the action's checked state directly, so a toggle only has to be saved.
  acSingleClickCommit = xActionCreateF(al, QStringLiteral("acSingleClickCommit"),
                                       QStringLiteral("Mit Einfachklick übernehmen"), imgOk, [this] {
                                         if (xConf) xConf->SaveP();
                                       });
  acSingleClickCommit->setCheckable(true);
  acToolArgumentsOnly = xActionCreateF(al, QStringLiteral("acToolArgumentsOnly"),
                                       QStringLiteral("Nur Tool-Spezifische Argumente anzeigen"), -1,
                                       [this] { acToolArgumentsOnlyExecute(); });
  acToolArgumentsOnly->setCheckable(true);
  acConsoleAssistantOff = xActionCreateF(al, QStringLiteral("acConsoleAssistantOff"),
                                         QStringLiteral("Konsolen Assistent (Strg-J) aus"), imgCancel, [this] {
                                           xLasConsoleHostF().ConsoleAssistantOffSetP(
                                               acConsoleAssistantOff->isChecked());
                                         });
  acConsoleAssistantOff->setCheckable(true);
  // Closing goes through the console, not straight to the popup, so that the console also resets
  // its own showing state and treats the end as cancelled.
  acClose = xActionCreateF(al, QStringLiteral("acClose"), QStringLiteral("Schliessen"), imgClose, [this] {
    if (xFrLasConsole) xFrLasConsole->PopupHideP(true);
  });
  // A null action gives a bare button without text or function.
  auto buttonF = [this](const QString& sName, QAction* xAction) {
    auto* b = new QToolButton(tbrHistBtm);
    b->setObjectName(sName);
    b->setAutoRaise(true);
    if (xAction) b->setDefaultAction(xAction);
    tbrHistBtm->addWidget(b);
    return b;
  };
  btnSettingsLocal = buttonF(QStringLiteral("btnSettingsLocal"), nullptr);
  btnSettingsLocal->hide();
  btnSingleClickCommit = buttonF(QStringLiteral("btnSingleClickCommit"), acSingleClickCommit);
  btnConsoleAssistantOff = buttonF(QStringLiteral("btnConsoleAssistantOff"), acConsoleAssistantOff);
  btnClose = buttonF(QStringLiteral("btnClose"), acClose);
  btnDummy = buttonF(QStringLiteral("btnDummy"), nullptr);
  btnDummy->setEnabled(false);
  ppm->addAction(acToolArgumentsOnly);
  ppm->addAction(acSingleClickCommit);

  // textChanged also fires when code changes the text, which is why fPrepareF blocks the signals
  // while it clears the edit.
  connect(edFilter, &QLineEdit::textChanged, this, [this] { edFilterChange(); });
  connect(clist, &QListView::customContextMenuRequested, this,
          [this](const QPoint& p) { ppm->popup(clist->viewport()->mapToGlobal(p)); });
  // The two click handlers exclude each other by the same setting. A double click also emits
  // clicked, so without the check in the second one an entry could be committed twice.
  connect(clist, &QListView::clicked, this, [this] {
    if (acSingleClickCommit->isChecked()) CommitP();
  });
  connect(clist, &QListView::doubleClicked, this, [this] {
    if (!acSingleClickCommit->isChecked()) CommitP();
  });
  // Has to follow setModel, which gives the view a new selection model; a connection made earlier
  // would hang on the old one.
  connect(clist->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { HintUpdateP(); });
}

void TfrLasConsolePopup::InitP() {
  TfrKqAll::InitP();
  QPalette p = pnlStat->palette();
  p.setColor(QPalette::Window, xQColorF(xClStyleWindow));
  pnlStat->setPalette(p);
  xlbInfo->clear();
  // The kept source text goes with the label, otherwise a language change would bring the old
  // message back.
  sInfoDe.clear();
  xConf->AddP(acSingleClickCommit, QString(), QString(), ctDbLocal);
  acConsoleAssistantOff->setChecked(xLasConsoleHostF().fConsoleAssistantOffF());
  textHint->InitP(tesmNone, nullptr);
  if (fmRes) fmRes->TextEditorSetDefaultP(textHint);
  textHint->setReadOnly(true);
  // The hint can be clicked to select and copy text, but Tab does not stop at it.
  textHint->setFocusPolicy(Qt::ClickFocus);
  textHint->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QFont xFont = textHint->font();
  xFont.setPointSize(8);
  textHint->setFont(xFont);
  textHint->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
}

// Starts afresh for a new token: filter, tool-only switch and list are rebuilt, nothing is carried
// over from the last token. False means that there is nothing to suggest, and the console then
// hides the assistant.
bool TfrLasConsolePopup::fPrepareF(const TLriToken& xLt, int iPosInToken) {
  pnlFilter->hide();
  {
    // With signals on, clear() would run edFilterChange and filter and redraw the previous token's
    // list before the new one is built.
    const QSignalBlocker xBlock(edFilter);
    edFilter->clear();
  }
  EditColorsP(edFilter, nullptr);
  acToolArgumentsOnly->setChecked(false);
  acConsoleAssistantOff->setChecked(xLasConsoleHostF().fConsoleAssistantOffF());
  TCpContext& xCtx = xModel.xCtx;
  // Without a console the cache and history in the context stay as they were. The argument history
  // is passed on only when its update is done; before that the model gets an empty list.
  if (xFrLasConsole) {
    xCtx.xCache = xFrLasConsole->xCacheF();
    xCtx.fHistUpdateDone = xFrLasConsole->fHistUpdateDoneF();
    xCtx.xSlArgHist = xCtx.fHistUpdateDone ? xFrLasConsole->xSlArgHistF() : QStringList();
  }
  // The colour map is looked up only for a parameter of class type; other tokens get a null
  // pointer, so a map from the previous token can't linger.
  xCtx.xCmlClass = xLt.xApi.ePdt == pdtClass ? TfrLasColorMap::xInstF()->xCmlByNameF(QStringLiteral("PointClass"))
                                              : nullptr;
  xCtx.iProcessorCount = std::max(1, QThread::idealThreadCount());
  xCtx.sDirectory = xLasConsoleHostF().DirectoryF();
  // Captures nothing and asks the host at the time of the call, so it may stay in the context
  // after this method returns. Folders are skipped, and the two false values leave out subfolders
  // and the limit to visualizable files.
  xCtx.xIterateFiles = [](const std::function<void(const TFileData&)>& xProc) {
    xLasConsoleHostF().IterateFilesP(
        [&xProc](TLasFile* x) {
          if (x && !x->fDirectory) xProc(x->xFileData);
        },
        false, false);
  };
  // The context has to be complete here, because the list is built from it.
  xModel.fPrepareF(xLt, iPosInToken);
  acToolArgumentsOnly->setVisible(xModel.fToolArgumentsOnlyVisible);
  ClistResetP();
  InfoSetP(QStringLiteral("Strg-Leer/Alt↓: zu Liste wechseln. Alt→ nächste Position. Alt↵ übernehmen"));
  return !xModel.xCpList.isEmpty();
}

// Brings the view in line with the model after the list or its filter changed, and selects the
// first entry.
void TfrLasConsolePopup::ClistResetP() {
  iCol0Width = 0;
  xClistModel->ResetP();
  if (xModel.iUsedCountF() > 0) clist->setCurrentIndex(xClistModel->index(0));
  clist->viewport()->update();
  // A model reset emits no currentChanged, and an empty list selects no row. Without this call the
  // hint of a vanished entry would stay.
  HintUpdateP();
}

// Works in two modes. With a width sum of -1 the rows share one column as wide as the longest text
// in X characters. Otherwise the column follows the row's own text but is at least 70 % of that:
// for a longest text of 20 characters, 14 X wide. Both add 10 pixels of gap.
int TfrLasConsolePopup::iCol0WidthF(const TCpListItem& x, const QFontMetrics& xFm) {
  const TListCp& xl = xModel.xCpList;
  if (xl.iCol0TextWidthSum != -1) {
    const int iMin = xFm.horizontalAdvance(QString(int(std::nearbyint(xl.iCol0TextWidthMax * 0.7)), u'X'));
    iCol0Width = std::max(iMin, xFm.horizontalAdvance(x.sText)) + 10;
  } else {
    iCol0Width = xFm.horizontalAdvance(QString(xl.iCol0TextWidthMax, u'X')) + 10;
  }
  return iCol0Width;
}

// The pointer leads into the model's list, so it should be used at once and not kept beyond a
// rebuild.
TCpListItem* TfrLasConsolePopup::xSelectedF() const {
  return xModel.xUsedF(clist->currentIndex().isValid() ? clist->currentIndex().row() : -1);
}

void TfrLasConsolePopup::HintUpdateP() {
  // The hint is coloured as the console's commands are.
  if (xFrLasConsole && !fHintHighlighterAsked && textHint->Highlighter()->RuleCount() == 0) {
    // Set before loading, so the console is asked only once per frame, even if it supplies no
    // rules.
    fHintHighlighterAsked = true;
    xFrLasConsole->HighlighterLoadP(textHint);
  }
  QString s = xModel.sHintF(xSelectedF(), fDescInHint);
  s.replace(u'\r', u'\n');
  // Setting equal text would still drop the selection and scroll position in the hint, and
  // HintUpdateP runs often for the same entry.
  if (textHint->toPlainText() != s) textHint->setPlainText(s);
}

// Visibility and colour follow the filter as the model holds it, not the edit's raw text. Green
// stands for hits, salmon for a filter that found nothing.
void TfrLasConsolePopup::edFilterChange() {
  fFilterHits = xModel.fFilterSetF(edFilter->text());
  pnlFilter->setVisible(!xModel.sFilter.isEmpty());
  if (xModel.sFilter.isEmpty())
    EditColorsP(edFilter, nullptr);
  else
    EditColorsP(edFilter, fFilterHits ? &clFilterHit : &clFilterTyped);
  FilterCntShowP();
  ClistResetP();
}

void TfrLasConsolePopup::FilterCntShowP() {
  if (xModel.sFilter.isEmpty()) return;
  // The total counts the unfiltered list. With 3 of 40 entries left the label reads "Zeige 3 von
  // 40 Einträgen"; without hits it names the 40 alone.
  const int iAll = xModel.xCpList.size();
  if (!fFilterHits)
    xlbFilterCnt->setText(sTranslateF(QStringLiteral("Nicht gefunden")) + QStringLiteral(". ") +
                          sTranslateF(QStringLiteral("%d Einträge")).replace(QStringLiteral("%d"), QString::number(iAll)));
  else
    xlbFilterCnt->setText(sFormatSafeF(sTranslateF(QStringLiteral("Zeige %d von %d Einträgen")),
                                       {xModel.iUsedCountF(), iAll}));
}

// Keeps the German source beside the translated label, so that LangTransFinalFrP can translate it
// again from the source and not from an earlier translation.
void TfrLasConsolePopup::InfoSetP(const QString& sDe) {
  sInfoDe = sDe;
  xlbInfo->setText(sTranslateF(sDe));
}

void TfrLasConsolePopup::LangTransFinalFrP() {
  TfrKqAll::LangTransFinalFrP();
  // what the assistant said while it ran, in the language now shown
  if (!sInfoDe.isEmpty()) xlbInfo->setText(sTranslateF(sInfoDe));
  FilterCntShowP();
}

// The flag is set before the model rebuilds its list from it. Text still in the filter edit is
// then applied to the new list, and the view is reset last.
void TfrLasConsolePopup::acToolArgumentsOnlyExecute() {
  xModel.fToolArgumentsOnly = acToolArgumentsOnly->isChecked();
  xModel.CpListUpdateP();
  if (!edFilter->text().isEmpty()) xModel.fFilterSetF(edFilter->text());
  ClistResetP();
  InfoSetP(xModel.fToolArgumentsOnly ? QStringLiteral("Nur Argumente für dieses Tool")
                                     : QStringLiteral("Alle Argumente"));
}

// An empty list still takes the focus, but has no row to select and keeps the former info text.
void TfrLasConsolePopup::SetFocusP() {
  ClistEnterP();
  FocusSafeP(clist);
  if (xModel.iUsedCountF() == 0) return;
  clist->setCurrentIndex(xClistModel->index(0));
  InfoSetP(QStringLiteral("↵ übernehmen. Esc: Liste schließen."));
}

// sizeHint reads iItemHeight, and the view doesn't notice that it changed; doItemsLayout makes it
// measure the rows again.
void TfrLasConsolePopup::ClistEnterP() {
  iItemHeight = iPpiScaleF(this, 18);
  QFont xFont = font();
  xFont.setPointSize(9);
  setFont(xFont);
  clist->doItemsLayout();
}

// Takes the current entry by ending the popup without cancel; the text itself is picked up in
// PopupExitP.
void TfrLasConsolePopup::CommitP() {
  HideP();
}

void TfrLasConsolePopup::HideP() {
  // The popup ends first: hiding the frame first would hand the focus to the
  // editor, which prepares the list anew before the result is taken.
  if (auto* x = qobject_cast<TfrKqPopup*>(parentWidget())) x->HideP(false);
  TfrKqAll::HideP();
}

// Fixes the result while the current row and the cancel flag are still those of this session. Row
// -1 stands for no selection; the link hands sResult on to the console later.
void TfrLasConsolePopup::PopupExitP() {
  auto* xPopup = qobject_cast<TfrKqPopup*>(parentWidget());
  sResult = xModel.sResultF(clist->currentIndex().isValid() ? clist->currentIndex().row() : -1,
                            xPopup && xPopup->fExitWithCancel);
}

// Handles keys while the list has the focus; true means consumed, so the list doesn't see the key.
// Without a console the list keeps its normal behaviour.
bool TfrLasConsolePopup::fClistKeyDownF(QKeyEvent* k) {
  if (!xFrLasConsole) return false;
  // Enter on the number pad carries the keypad flag. Without removing it, the comparison with
  // NoModifier below would fail for that key.
  const Qt::KeyboardModifiers eMod = k->modifiers() & ~Qt::KeypadModifier;
  const int iKey = k->key();
  const bool fAlt = eMod.testFlag(Qt::AltModifier);
  // Left and Right move the caret in the editor although the list has the keyboard. At column 0,
  // Left gives max(0, -1) = 0 and the caret stays on its line.
  if ((iKey == Qt::Key_Right || iKey == Qt::Key_Left) && !fAlt) {
    if (TKqTextEditor* xTe = xFrLasConsole->xTextConsoleF())
      xTe->CaretSetP(xTe->CaretLine(), std::max(0, xTe->CaretColumn() + (iKey == Qt::Key_Right ? 1 : -1)));
    return true;
  }
  if (((iKey == Qt::Key_Return || iKey == Qt::Key_Enter) && eMod == Qt::NoModifier) ||
      (iKey == Qt::Key_Space && eMod == Qt::ControlModifier)) {
    CommitP();
    return true;
  }
  // With Alt the caret jumps by whole tokens, the same step that the editor's own Alt+Left and
  // Alt+Right make.
  if ((iKey == Qt::Key_Right || iKey == Qt::Key_Left) && fAlt) {
    xFrLasConsole->TextConsoleCaretMoveP(iKey == Qt::Key_Right ? 1 : -1);
    return true;
  }
  if (iKey == Qt::Key_Escape) {
    xFrLasConsole->PopupHideP(true);
    return true;
  }
  const QString s = k->text();
  // Shift is allowed, so capitals filter too. Ctrl and Alt combinations are left to the list, as
  // are keys whose text is not exactly one printable character.
  const bool fTyped = s.size() == 1 && s.at(0).isPrint() && !eMod.testFlag(Qt::ControlModifier) && !fAlt;
  if (iKey == Qt::Key_Backspace || fTyped) {
    // Typing in the list filters it: the key goes on to the filter edit.
    QCoreApplication::postEvent(edFilter, new QKeyEvent(QEvent::KeyPress, iKey, k->modifiers(), s));
    // Posted events belong to the event queue, which deletes them, so they have to come from new.
    // The edit handles them without having the focus and even while its row is still hidden.
    QCoreApplication::postEvent(edFilter, new QKeyEvent(QEvent::KeyRelease, iKey, k->modifiers(), s));
    return true;
  }
  return false;
}

bool TfrLasConsolePopup::eventFilter(QObject* xObj, QEvent* e) {
  // Only a handled key stops here. The focus and mouse cases below do their work and still pass
  // the event on.
  if (xObj == clist && e->type() == QEvent::KeyPress && fClistKeyDownF(static_cast<QKeyEvent*>(e))) return true;
  if (xObj == clist && e->type() == QEvent::FocusIn) ClistEnterP();
  if (xObj == xlbInfo && e->type() == QEvent::MouseButtonPress) FocusSafeP(clist);
  return TfrKqAll::eventFilter(xObj, e);
}

// ---------------------------------------------------------------------------

TLasConsolePopupLink::TLasConsolePopupLink(ILasConsolePopupHost* xHost, QWidget* xEditor)
    : xHost(xHost), xEditor(xEditor) {}

// The shared popup outlives the link. It is left alone if another console has prepared it since;
// otherwise it is hidden and its pointers to this console are cleared.
TLasConsolePopupLink::~TLasConsolePopupLink() {
  TfrKqPopup* x = xPopupMayNilF();
  if (!x || !fOwnsPopupF()) return;
  if (x->isVisible()) x->HideP(true);
  // The callback holds this link's host, which must not be called once the link is gone.
  x->xEditOnEnd = nullptr;
  if (auto* xFr = qobject_cast<TfrLasConsolePopup*>(x->FrEdit())) {
    xFr->xFrLasConsole = nullptr;
    xFr->xModel.xLtCurrent = TLriToken();  // it points into this link's command
  }
}

// Ownership is just the frame's xFrLasConsole, set in fPrepareF. When a second console prepares
// the popup, the first link stops owning it without being told.
bool TLasConsolePopupLink::fOwnsPopupF() const {
  TfrKqPopup* x = xPopupMayNilF();
  auto* xFr = x ? qobject_cast<TfrLasConsolePopup*>(x->FrEdit()) : nullptr;
  return xFr && xFr->xFrLasConsole == xHost;
}

// Creates the popup on first use and ties it to this link's editor. The fields are set on each
// call because another console's link may have used the popup in between.
TfrKqPopup* TLasConsolePopupLink::xPopupF() {
  TfrKqPopup* x = xPopupMayNilF();
  if (!x) {
    TfrKqPopup::fPopupF<TfrKqPopup, TfrLasConsolePopup>(xEditor, nullptr, nullptr, true, QString());
    x = xPopupMayNilF();
  }
  // A child of the console's window, not a popup window: the editor keeps
  // the keyboard while the list shows.
  QWidget* xWindow = xEditor ? xEditor->window() : nullptr;
  // Also true after the console's panel was docked or floated into another window; the popup then
  // moves along. It is hidden after the move until ShowAtP places it.
  if (xWindow && (x->parentWidget() != xWindow || x->isWindow())) {
    x->setParent(xWindow, Qt::Widget);
    x->hide();
  }
  x->xWcCaller = xEditor;
  x->RelativeControl = xEditor;
  x->fFocusSkip = true;
  // Captures a copy of the host pointer and not the link, so the callback reads no member of the
  // link.
  x->xEditOnEnd = [xHost = xHost](TfrKqPopup*) { xHost->PopupClosedP(); };
  return x;
}

// Creates the popup if there is none. Queries such as fVisibleF and sResultF use xPopupMayNilF
// instead, so merely asking never builds one.
TfrLasConsolePopup* TLasConsolePopupLink::xFrF() {
  return static_cast<TfrLasConsolePopup*>(xPopupF()->FrEdit());
}

// The link serves as the line source for its own parser list and reads the editor live; without an
// editor the text counts as empty.
int TLasConsolePopupLink::iLineCountF() const {
  const TKqTextEditor* x = xHost->xTextConsoleF();
  return x ? x->LineCount() : 0;
}

QString TLasConsolePopupLink::sLineF(int i) const {
  const TKqTextEditor* x = xHost->xTextConsoleF();
  return x ? x->LineText(i) : QString();
}

// With an editor the passed token is ignored and the caret's line is parsed again, so suggestions
// don't depend on how far the console has read the text. The arguments count only when the host
// has no editor.
bool TLasConsolePopupLink::fPrepareF(const TLriToken& xLt, int iPosInToken) {
  TfrLasConsolePopup* xFr = xFrF();
  xFr->xFrLasConsole = xHost;
  TKqTextEditor* xTe = xHost->xTextConsoleF();
  if (!xTe) return xFr->fPrepareF(xLt, iPosInToken);
  // The token at the caret from the editor's text as it is now.
  if (!xList || xList->xCache != xHost->xCacheF())
    xList = std::make_unique<TListLri>(static_cast<const ILriLines*>(this), xHost->xCacheF());
  auto xNew = std::make_unique<TLasRunItem>(xList.get());
  const int iLine = xTe->CaretLine(), iCol = xTe->CaretColumn();
  xNew->ReparseP(iLine);
  const TLriToken t = xNew->xLriTokenF(iCol, iLine);
  // The position inside the token is the caret column less the token's start: a token at column 5
  // with the caret at 8 gives 3.
  const bool f = xFr->fPrepareF(t, iCol - t.iCx);
  // The user has not yet moved in the new list. Until then the model decides by the typed word
  // whether Enter or Tab takes the entry.
  fMoved = false;
  xItem = std::move(xNew);  // the old one goes once the frame holds the new token
  return f;
}

void TLasConsolePopupLink::ShowAtP(QWidget* xEditorIn, const QPoint& xPos) {
  if (xEditorIn) xEditor = xEditorIn;
  TfrKqPopup* x = xPopupF();
  TfrLasConsolePopup* xFr = static_cast<TfrLasConsolePopup*>(x->FrEdit());
  x->SetSizeAble(true);
  QWidget* xWindow = x->parentWidget();
  // Raises a hidden popup to at least 320 by 240 and keeps a larger size. A popup already showing
  // is not resized, so it doesn't jump while the user types.
  if (!x->isVisible()) x->resize(std::max(x->width(), 320), std::max(x->height(), 240));
  QPoint p = xEditor && xWindow ? xEditor->mapTo(xWindow, xPos) : xPos;
  // In a window 600 high, a popup of 240 at y 450 would end at 690. It moves to 450 - 240 - 40 =
  // 170, where the 40 pixels keep the caret's line uncovered.
  if (xWindow) {
    // Kept inside the window; above the caret line when there is no room below.
    if (p.y() + x->height() > xWindow->height()) p.setY(std::max(0, p.y() - x->height() - 40));
    // In a window 800 wide, a popup of 320 wanted at x 600 goes to 480. The inner max keeps the
    // upper bound from falling below 0 when the window is narrower than the popup.
    p.setX(std::clamp(p.x(), 0, std::max(0, xWindow->width() - x->width())));
  }
  x->move(p);
  // Both flags may be left over from the last end. A stale cancel flag would reach the model
  // through PopupExitP and spoil the next accepted entry.
  x->fExitWithCancel = false;
  x->fExitInProgress = false;
  // The frame's own HideP hides it inside the popup, so showing the popup alone could bring up an
  // empty box.
  xFr->show();
  x->show();
  x->raise();
}

void TLasConsolePopupLink::HideP(bool fCancel) {
  TfrKqPopup* x = xPopupMayNilF();
  if (!x || !x->isVisible()) return;
  // An accepted end reports through the popup's end event; a cancelled one
  // here, before the focus goes back to the editor, so that the console
  // knows the assistant is closing when the editor gains the focus.
  if (fCancel) {
    // Emptied before the console is told: PopupClosedP reads the result at once, and an empty one
    // makes its timer insert nothing.
    static_cast<TfrLasConsolePopup*>(x->FrEdit())->sResult.clear();
    xHost->PopupClosedP();
  }
  x->HideP(fCancel);
}

// A popup shown for another console doesn't count, so this console's keys don't steer a foreign
// list.
bool TLasConsolePopupLink::fVisibleF() const {
  TfrKqPopup* x = xPopupMayNilF();
  return x && x->isVisible() && fOwnsPopupF();
}

// The filter edit and the hint count as well as the list. The console asks this when its editor
// loses the focus, so that moving into the assistant doesn't cancel it.
bool TLasConsolePopupLink::fHasFocusF() const {
  TfrKqPopup* x = xPopupMayNilF();
  QWidget* w = QApplication::focusWidget();
  return x && w && x->isAncestorOf(w);
}

void TLasConsolePopupLink::FocusP() {
  xFrF()->SetFocusP();
}

QString TLasConsolePopupLink::sResultF() const {
  TfrKqPopup* x = xPopupMayNilF();
  auto* xFr = x ? qobject_cast<TfrLasConsolePopup*>(x->FrEdit()) : nullptr;
  return xFr ? xFr->sResult : QString();
}

// Lets the list be steered while the editor has the keyboard. False leaves the key to the editor:
// with an empty list, for other keys, and with modifiers, so Shift+Down still selects text.
bool TLasConsolePopupLink::fKeyForwardF(QKeyEvent* e) {
  if (!fVisibleF()) return false;
  TfrLasConsolePopup* xFr = xFrF();
  const int n = xFr->xModel.iUsedCountF();
  if (n == 0 || e->modifiers() & ~Qt::KeypadModifier) return false;
  // One row less than fits, so that a row of the old page stays in view: 180 pixels with rows of
  // 18 give 10 - 1 = 9. The inner max prevents a division by zero, the outer one a step of 0.
  const int iPage = std::max(1, xFr->clist->viewport()->height() / std::max(1, xFr->iItemHeight) - 1);
  int iStep = 0;
  switch (e->key()) {
    case Qt::Key_Up: iStep = -1; break;
    case Qt::Key_Down: iStep = 1; break;
    case Qt::Key_PageUp: iStep = -iPage; break;
    case Qt::Key_PageDown: iStep = iPage; break;
    default: return false;
  }
  const int iRow = xFr->clist->currentIndex().isValid() ? xFr->clist->currentIndex().row() : -1;
  // Stops at the ends without wrapping: PageUp by 9 from row 3 gives -6 and lands on 0. Without a
  // current row, Down gives -1 + 1 = 0, the first entry.
  xFr->clist->setCurrentIndex(xFr->xClistModel->index(std::clamp(iRow + iStep, 0, n - 1)));
  // Set even if the row stayed the same at an end of the list: pressing the key is already a
  // choice.
  fMoved = true;
  return true;
}

// When hidden it takes nothing, so Enter remains a line break. The cast relies on fVisibleF, which
// has checked that the popup exists and holds this kind of frame.
bool TLasConsolePopupLink::fEnterTakesF() const {
  if (!fVisibleF()) return false;
  const TfrLasConsolePopup* xFr = static_cast<TfrLasConsolePopup*>(xPopupMayNilF()->FrEdit());
  const QModelIndex x = xFr->clist->currentIndex();
  return xFr->xModel.fEnterTakesF(x.isValid() ? x.row() : -1, fMoved);
}

// Unlike fEnterTakesF, this answers true when nothing is visible: the console then goes on to
// PopupHideP(false), which clears its showing state and finds nothing to take.
bool TLasConsolePopupLink::fTabTakesF() const {
  if (!fVisibleF()) return true;
  const TfrLasConsolePopup* xFr = static_cast<TfrLasConsolePopup*>(xPopupMayNilF()->FrEdit());
  const QModelIndex x = xFr->clist->currentIndex();
  return xFr->xModel.fTabTakesF(x.isValid() ? x.row() : -1, fMoved);
}

// Has to run before a console first shows its assistant; without a factory PopupShowP gives up.
// The console that asked owns the new link.
void LasConsolePopupInstallP() {
  LasConsolePopupFactorySetP([](ILasConsolePopupHost* xHost, QWidget* xEditor) -> ILasConsolePopup* {
    return new TLasConsolePopupLink(xHost, xEditor);
  });
}

/*
 * Edits named colour maps kept in a database table and hands them out to the colourizer items that
 * use them. The grid's current record is loaded into xCmlWork, a working copy that the list editor
 * shows as one line per entry; saving reads the lines back, writes the record and refreshes the
 * cached map in place. xCmlByNameF fills that cache and items hold pointers into it, so after a
 * save the notifier makes the items subscribed to that map prepare again. xInstF makes one shared
 * frame on first use, and InitP installs the static hooks through which items and their property
 * list reach it.
 */
#include "LasColorMap.h"

#include <QPointer>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QHeaderView>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

#include "ColorButton.h"
#include "DataUser.h"
#include "KqConsole.h"
#include "KqDb.h"
#include "KqEditColor.h"
#include "KqStrings.h"
#include "KqVclEditNum.h"
#include "KqVclEditTxt.h"
#include "KqVclGui.h"
#include "KqVclGridDb.h"
#include "KqVclMsg.h"
#include "KqVclPopupEditTxtDb.h"

// --- entry item ---

TfrKqVclColorMapLitem::TfrKqVclColorMapLitem(QObject* AOwner) : TfrKqVclLitem(AOwner) {
  resize(282, 25);
  auto* xLay = new QHBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  pnlCli = new QWidget(this);
  pnlCli->setObjectName(QStringLiteral("pnlCli"));
  xLay->addWidget(pnlCli);
  auto* xCli = new QHBoxLayout(pnlCli);
  xCli->setContentsMargins(2, 1, 2, 1);
  xCli->setSpacing(2);
  frNum = xKqCreateF<TfrKqEditNum>(pnlCli);
  frNum->setObjectName(QStringLiteral("frNum"));
  frNum->setFixedWidth(iNumWidth);
  frNum->SetCaptionHide(true);
  frNum->MinMaxSetP(-1e9, 1e9, 0);
  frNum->SetDecimals(0);
  edDesc = new QLineEdit(pnlCli);
  edDesc->setObjectName(QStringLiteral("edDesc"));
  edDesc->setFixedWidth(iDescWidthF(edDesc->fontMetrics()));
  frColor = xKqCreateF<TfrKqEditColorPopup>(pnlCli);
  frColor->setObjectName(QStringLiteral("frColor"));
  frColor->setFixedWidth(iColorWidth);
  frColor->SetCaption(QString());
  frColor->SetCaptionHide(true);
  frColor->AlphaEnabled = true;
  pbx = new QWidget(pnlCli);
  pbx->setObjectName(QStringLiteral("pbx"));
  pbx->setMinimumWidth(iPreviewMinWidth);
  pbx->installEventFilter(this);
  pnlCli->installEventFilter(this);
  for (QWidget* x : std::initializer_list<QWidget*>{frNum, edDesc, frColor}) xCli->addWidget(x);
  xCli->addWidget(pbx, 1);
  // Starts a new line with the list's count at this moment as its value; done before the handlers
  // are set, so it reports no change.
  if (xFrList) frNum->SetValueNum(xFrList->Count());
  frColor->OnChangeColor = [this](QObject* x, TColor32&) { OnChanged(x); };
  frNum->OnChangeNum = [this](QObject* x, double&) { OnChanged(x); };
  connect(edDesc, &QLineEdit::textEdited, this, [this] { OnChanged(edDesc); });
  PreviewStepsP();
}

int TfrKqVclColorMapLitem::iDescWidthF(const QFontMetrics& xFm) {
  // Wide enough for the class names of the seed maps ("Low Vegetation").
  return xFm.horizontalAdvance(QStringLiteral("Low Vegetation")) + 12;
}

// The last terms repeat the constructor's layout: margins of 2 on the left and right and three
// gaps of 2 between four widgets, 10 in all. Change both together, or the line is cut.
int TfrKqVclColorMapLitem::iLineWidthMinF(const QFontMetrics& xFm) {
  // value, description, colour and preview with the line's margins and spacing
  return iNumWidth + iDescWidthF(xFm) + iColorWidth + iPreviewMinWidth + 2 + 2 + 3 * 2;
}

// One step for each 6 pixels of preview width, capped at 255 to fit the byte: 120 pixels give 20
// steps, and the map then runs from 0 to 19. Below 6 pixels iSteps is 0 and pbxPaint fills one
// flat colour.
void TfrKqVclColorMapLitem::PreviewStepsP() {
  iSteps = static_cast<uint8_t>(std::min(pbx->width() / 6, 255));
  xMap.AMinMaxSetP(0, iSteps - 1);
}

void TfrKqVclColorMapLitem::ColorUpdateP() {
  // A line is built before its map is set, so resize events can arrive while there is none.
  if (!xCml) return;
  const int i = Index();
  // The last entry has no successor to run towards and is drawn flat: in a map of five, index 4
  // falls back to cmmFloor.
  eCmmPreview = i >= 0 && i < xCml->size() - 1 && iSteps > 0 ? xCml->eColorMapMode : cmmFloor;
  const TColor32 c = frColor->ValueColor32();
  const TColor32 cNext = i >= 0 && i + 1 < xCml->size() ? (*xCml)[i + 1].xC32 : c;
  if (eCmmPreview == cmmLinear) {
    xMap.xColorFrom = c;
    xMap.xColorTo = cNext;
  } else if (eCmmPreview == cmmBlend) {
    axBlend = xColor32RampF(c, cNext, iSteps);
  }
  pbx->update();
}

void TfrKqVclColorMapLitem::pbxPaint() {
  QPainter xC(pbx);
  const TColor32 c = frColor->ValueColor32();
  // The rounding modes show the line's own colour over the whole preview; the test for zero steps
  // also protects the division below.
  if (eCmmPreview == cmmFloor || eCmmPreview == cmmCeil || iSteps == 0) {
    xC.fillRect(pbx->rect(), xQColorOfF(c));
    return;
  }
  const int w = pbx->width() / iSteps;
  for (int i = 0; i < iSteps; ++i) {
    const TColor32 x = eCmmPreview == cmmLinear ? xMap.xMapF(i) : i < axBlend.size() ? axBlend[i] : 0xFFFFFFFF;
    xC.fillRect(QRect(i * w, 0, w, pbx->height()), xQColorOfF(x));
  }
}

bool TfrKqVclColorMapLitem::eventFilter(QObject* xObj, QEvent* e) {
  if (xObj == pbx && e->type() == QEvent::Paint) {
    pbxPaint();
    return true;
  }
  if (xObj == pbx && e->type() == QEvent::MouseButtonRelease) frColor->PopupP();
  if (xObj == pnlCli && e->type() == QEvent::Resize) {
    PreviewStepsP();
    ColorUpdateP();
  }
  return TfrKqVclLitem::eventFilter(xObj, e);
}

// --- map editor ---

namespace {

// The caption as wide as its text, the value beside it with some room: no
// share of the width that would cut the caption in a narrow editor.
void CaptionRoomP(TfrKqEdit* x) {
  // Needs the final caption, so it is called after SetCaption. A caption 40 pixels wide gives a
  // label of 46 and a minimum width of 126.
  const int iCaption = x->lbValue->fontMetrics().horizontalAdvance(x->Caption()) + 6;
  x->SetWidthCaptionFix(true);
  x->lbValue->setFixedWidth(iCaption);
  x->setMinimumWidth(iCaption + 80);
}

}  // namespace

TfrKqVclColorMapList::TfrKqVclColorMapList(QObject* AOwner) : TfrKqVclList(AOwner) {
  lbTitle->setText(QString());
  // The buttons share the tool bar as parent, so Qt lets only one of them be checked. They use
  // clicked, which setChecked does not emit, so ModeSetP can check a button without being called
  // again.
  auto radioF = [&](const char* sName, const char* sCaption, const char* sHint, TColorMapMode e) {
    auto* x = new QRadioButton(QString::fromUtf8(sCaption), tbr);
    x->setObjectName(QLatin1String(sName));
    x->setToolTip(QString::fromUtf8(sHint));
    tbr->addWidget(x);
    connect(x, &QRadioButton::clicked, this, [this, e] { ModeSetP(e); });
    return x;
  };
  rbtLinear = radioF("rbtLinear", "Kreis", "Über Farbkreis interpolieren", cmmLinear);
  rbtFloor = radioF("rbtFloor", "<", "Zu vorhergehendem Wert runden", cmmFloor);
  rbtCeil = radioF("rbtCeil", ">", "Zu nächstem Wert runden", cmmCeil);
  rbtBlend = radioF("rbtBlend", "Direkt", "Linear interpolieren", cmmBlend);
  frEditName = xKqCreateF<TfrKqEditTxt>(pnlTop);
  frEditName->setObjectName(QStringLiteral("frEditName"));
  frEditName->SetCaption(QStringLiteral("Name"));
  frEditDescription = xKqCreateF<TfrKqEditTxt>(pnlTop);
  frEditDescription->setObjectName(QStringLiteral("frEditDescription"));
  frEditDescription->SetCaption(QStringLiteral("Beschreibung"));
  // Name and description on their own line below the tool bar.
  auto* pnlNames = new QWidget(pnlCli);
  pnlNames->setObjectName(QStringLiteral("pnlNames"));
  pnlNames->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* xNames = new QHBoxLayout(pnlNames);
  xNames->setContentsMargins(2, 1, 2, 1);
  xNames->addWidget(frEditName, 1);
  xNames->addWidget(frEditDescription, 2);
  static_cast<QBoxLayout*>(pnlCli->layout())->insertWidget(1, pnlNames);
  for (TfrKqEditTxt* x : {frEditName, frEditDescription})
    x->OnChange = [this](QObject*) {
      if (!fInCreate) ListItemChangedP(nullptr);
    };
  btnSave = new QPushButton(QStringLiteral("Speichern"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  layout()->addWidget(btnSave);
  btnSave->hide();
  connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
  for (QAction* x : {acMoveUp, acMoveDown}) {
    x->setVisible(false);
    x->setEnabled(false);
  }
  // Never narrower than the tool bar with its mode buttons, the captions of
  // the name and description and one whole entry line: a narrower place
  // scrolls (the colour-map frame) instead of cutting them.
  tbr->setMinimumWidth(tbr->sizeHint().width());
  CaptionRoomP(frEditName);
  CaptionRoomP(frEditDescription);
  sbx->setMinimumWidth(TfrKqVclColorMapLitem::iLineWidthMinF(sbx->fontMetrics()) +
                       sbx->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

void TfrKqVclColorMapList::InitP() {
  TfrKqVclList::InitP();
  // InitItemsP and UpdateAllP cast the list's items to TfrKqVclColorMapLitem without a check, so
  // the factory must make that type.
  xClassItem = [](QObject* AOwner) -> TfrKqVclLitem* { return xKqCreateF<TfrKqVclColorMapLitem>(AOwner); };
}

void TfrKqVclColorMapList::InitItemsP(TColorMap32List* xCml) {
  if (!xCml) return;
  const QScopedValueRollback xGuard(fInCreate, true);
  pnlCli->hide();
  btnSave->setVisible(static_cast<bool>(OnSave));
  while (Count() < xCml->size()) static_cast<TfrKqVclColorMapLitem*>(xItemAddF())->xCml = xCml;
  while (Count() > xCml->size()) iDoDeleteIdxF(Item(Count() - 1));
  frEditName->SetValueText(xCml->sName);
  // the seed maps' German texts in the language shown; CmlAssignP stores them as they were
  frEditDescription->SetValueText(sTranslateF(xCml->sDesc));
  ModeSetP(xCml->eColorMapMode);
  for (int i = 0; i < Count(); ++i) {
    auto* x = static_cast<TfrKqVclColorMapLitem*>(Item(i));
    x->xCml = xCml;
    x->frNum->SetValueNum((*xCml)[i].dVal);
    x->frColor->SetValueColor32((*xCml)[i].xC32);
    x->edDesc->setText(sTranslateF((*xCml)[i].sDesc));
    x->edDesc->setCursorPosition(0);
    x->edDesc->setToolTip(x->edDesc->text());
  }
  // ModeSetP above refreshed the previews before the lines had their new colours, so they are
  // refreshed again. UpdateAllP sets fChanged, which is why the flag is cleared only afterwards.
  UpdateAllP();
  fChanged = false;
  pnlCli->show();
}

void TfrKqVclColorMapList::ModeSetP(TColorMapMode e) {
  eCmm = e;
  (e == cmmLinear ? rbtLinear : e == cmmFloor ? rbtFloor : e == cmmCeil ? rbtCeil : rbtBlend)->setChecked(true);
  UpdateAllP();
}

void TfrKqVclColorMapList::UpdateAllP() {
  fChanged = true;
  IterateItemsP([](TfrKqVclLitem* x) { static_cast<TfrKqVclColorMapLitem*>(x)->ColorUpdateP(); });
}

void TfrKqVclColorMapList::ListItemChangedP(TfrKqVclLitem*) {
  // Filling the controls in InitItemsP can reach this handler too; fInCreate keeps a load from
  // counting as an edit.
  if (fInCreate) return;
  btnSave->setVisible(static_cast<bool>(OnSave));
  UpdateAllP();
}

void TfrKqVclColorMapList::btnSaveClick() {
  if (OnSave) {
    OnSave(this);
    fChanged = false;
  }
  btnSave->hide();
}

// True only when there are changes and the user wants them saved; the caller then has to save.
// Answering no leaves fChanged as it is, so a later call can ask again.
bool TfrKqVclColorMapList::fCheckSaveF() {
  if (!fChanged) return false;
  return iMessageDlgF(sTranslateF(QStringLiteral("Änderungen speichern?")), mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
}

void TfrKqVclColorMapList::CmlAssignP(TColorMap32List* xCml) {
  if (!xCml) return;
  // a text shown as the translation of a stored one is stored as it was
  QStringList asStored{xCml->sDesc};
  // Collected before clear() drops the entries with their texts.
  for (const TColorMap32Item& x : *xCml) asStored << x.sDesc;
  // Maps a shown text back to the stored one whose translation it is: if "Boden" is stored and
  // shown as "Ground", then "Ground" gives back "Boden". A text that matches no translation, such
  // as one just typed, is stored as shown.
  const auto sStoredF = [&asStored](const QString& sShown) {
    for (const QString& s : asStored)
      if (s != sShown && sTranslateF(s) == sShown) return s;
    return sShown;
  };
  xCml->clear();
  xCml->sName = frEditName->ValueText();
  xCml->sDesc = sStoredF(frEditDescription->ValueText());
  xCml->eColorMapMode = eCmm;
  for (int i = 0; i < Count(); ++i) {
    auto* x = static_cast<TfrKqVclColorMapLitem*>(Item(i));
    xCml->append({x->frNum->ValueNum(), x->frColor->ValueColor32(), sStoredF(x->edDesc->text())});
  }
}

// --- the colour-map frame ---

std::function<TdmUser*()> TfrLasColorMap::xDmF;

namespace {
// The shared frame. The destructor sets it back to null, so that neither InstFreeP nor the
// application's deletion of its children leaves a stale pointer.
TfrLasColorMap* xInstance = nullptr;
}

TfrLasColorMap::TfrLasColorMap(QObject* AOwner) : TfrKqAllPnlGrid(AOwner) {
  resize(760, 400);
  // The grid and, behind the splitter, the editor of the current map.
  auto* xCliLay = static_cast<QBoxLayout*>(pnlCli->layout());
  auto* spMain = new QSplitter(pnlCli);
  spMain->setObjectName(QStringLiteral("spMain"));
  spMain->setChildrenCollapsible(false);
  // Narrower than the grid's columns and the editor's lines, the frame
  // scrolls instead of squeezing them (its panel keeps the width it has).
  delete xCliLay->replaceWidget(dgd, xScrollBoxF(pnlCli, spMain, QStringLiteral("sbxMain")));
  // The grid leaves the layout first: replaceWidget returns its layout item, which belongs to the
  // caller and is deleted, and the grid itself becomes pane 0 here.
  spMain->addWidget(dgd);
  // A child created with the splitter as parent becomes its next pane, index 1, to which the
  // stretch factor below gives the spare width.
  auto* pnlColorMap = new QWidget(spMain);
  pnlColorMap->setObjectName(QStringLiteral("pnlColorMap"));
  auto* xMapLay = new QVBoxLayout(pnlColorMap);
  xMapLay->setContentsMargins(2, 2, 2, 2);
  xMapLay->addWidget(new QLabel(sTranslateF(QStringLiteral("Definition einer Farbtabelle")), pnlColorMap));
  xNotiCm = new TKqNotifier<TColorMap32List*>(this);
  xFrCm = xKqCreateF<TfrKqVclColorMapList>(pnlColorMap);
  xFrCm->setObjectName(QStringLiteral("frColorMap"));
  xMapLay->addWidget(xFrCm, 1);
  xFrCm->OnSave = [this](QObject*) { SaveP(); };
  spMain->setStretchFactor(1, 1);
  spMain->setSizes({340, 420});
}

TfrLasColorMap::~TfrLasColorMap() {
  if (xInstance == this) xInstance = nullptr;
  // Both hooks capture this frame, so they must not outlive it.
  TLasColorizerItem::xOnDestroy = nullptr;
  TfrLasColorPropList::xColorMapChooser = nullptr;
}

void TfrLasColorMap::InitP() {
  TfrKqAllPnlGrid::InitP();
  SetCaption(sTranslateF(QStringLiteral("Farbtabellen")));
  xDm = xDmF ? xDmF() : nullptr;
  TLasColorizerItem::xOnDestroy = [this](TLasColorizerItem* x) { ItemGoneP(x); };
  TfrLasColorPropList::xColorMapChooser = [this](TColorButton* xBtn, TLasViewColorMode e, TLasColorizerItem* xLci,
                                                 const std::function<void()>& xDone) {
    ColorMapChooseP(xBtn, e, xLci, xDone);
  };
  if (!xDm) return;
  ds->SetDataSet(xDm->tbColorMap);
  fOpenF(xDm->tbColorMap);
  // Name, description and mode; the other columns stay in the table.
  const int iCw = dgd->fontMetrics().averageCharWidth();
  for (int i = 0; i < dgd->ColumnCount(); ++i) {
    TColumnEx* x = dgd->Column(i);
    const int iChars = x->FieldName == u"ColorMap" ? 12 : x->FieldName == u"Description" ? 18 : 9;
    x->Width = iChars * iCw + 8;
    x->Visible = x->FieldName == u"ColorMap" || x->FieldName == u"Description" || x->FieldName == u"ColorMode";
    dgd->setColumnHidden(i, !x->Visible);
  }
  // The grid never gets narrower than its shown columns with their titles
  // (the columns share out the grid's width).
  const QFontMetrics xFmTitle = dgd->horizontalHeader()->fontMetrics();
  int iGridW = 2 * dgd->frameWidth() + dgd->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 11 + 4;
  for (int i = 0; i < dgd->ColumnCount(); ++i) {
    TColumnEx* x = dgd->Column(i);
    if (!x->Visible) continue;
    x->Width = std::max(x->Width, xFmTitle.horizontalAdvance(x->sTitleF()) + 12);
    iGridW += x->Width;
  }
  dgd->setMinimumWidth(iGridW);
  dgd->ColWidthSetP(dgd->ColWidthAuto);
  // A record change while the frame has the focus, and the refresh command,
  // show the current row's map (after asking about pending changes).
  connect(ds, &TDataSource::dataChanged, this, [this] {
    // Saving touches the table and can raise dataChanged itself; fInSave keeps LoadCurrentP from
    // overwriting xCmlWork halfway through. While the focus is elsewhere, record moves such as
    // those of xCmlByNameF do not change the editor.
    if ((hasFocus() || isAncestorOf(QApplication::focusWidget())) && !fInSave) LoadCurrentP();
  });
  connect(acDsRefresh, &QAction::triggered, this, [this] { LoadCurrentP(); });
}

TfrLasColorMap* TfrLasColorMap::xInstF() {
  if (!xInstance) {
    xInstance = xKqCreateF<TfrLasColorMap>(QCoreApplication::instance());
    // The frame goes when the event loop ends: left to the application object,
    // it would go after the widget style, and the user database, going first,
    // would reset its grid on closing.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, xInstance, &TfrLasColorMap::InstFreeP);
  }
  return xInstance;
}

void TfrLasColorMap::InstFreeP() {
  delete xInstance;
}

// Looks in the cache, then in the table, then falls back to "Rainbow" and last to the built-in
// default, so the result is never null. The pointer belongs to the cache or is the default;
// callers must not delete it. A fallback is not cached under the name asked for, so a map added
// later is found at the next call.
TColorMap32List* TfrLasColorMap::xCmlByNameF(const QString& sName) {
  if (const auto it = xListLoaded.constFind(sName.toLower()); it != xListLoaded.constEnd()) return it->get();
  if (xDm && fOpenF(xDm->tbColorMap) && !sName.isEmpty() &&
      fTableLocateF(xDm->tbColorMap, QStringLiteral("ColorMap"), sName, {}, false, false)) {
    auto x = std::make_shared<TColorMap32List>();
    const QScopedValueRollback xGuard(fLoading, true);
    // ColorMapLoadP takes no name: it reads the record on which the locate just above placed the
    // table.
    xDm->ColorMapLoadP(*x);
    xListLoaded.insert(sName.toLower(), x);
    return x.get();
  }
  // The comparison ends the recursion: asking for "Rainbow" itself goes straight to the default.
  if (sName.compare(QStringLiteral("Rainbow"), Qt::CaseInsensitive) != 0) return xCmlByNameF(QStringLiteral("Rainbow"));
  return &TColorMap32List::xDefaultF();
}

void TfrLasColorMap::LoadCurrentP() {
  if (!xDm) return;
  // Asked before loading, because the next lines overwrite xCmlWork and the editor's lines.
  if (xFrCm->fCheckSaveF()) SaveP();
  xDm->ColorMapLoadP(xCmlWork);
  xFrCm->InitItemsP(&xCmlWork);
  xFrCm->fChanged = false;
}

void TfrLasColorMap::SaveP() {
  if (!xDm) return;
  const QScopedValueRollback xGuard(fInSave, true);
  // The map as it was loaded: a new name in the editor renames it.
  const QString sNameStored = xCmlWork.sName;
  // The stored name must be taken before this call, which overwrites sName with the edited one.
  xFrCm->CmlAssignP(&xCmlWork);
  try {
    xDm->ColorMapSaveP(xCmlWork, sNameStored);
  } catch (const Exception&) {
    // The editor keeps its changes and the cache its map.
    xCmlWork.sName = sNameStored;
    xFrCm->fChanged = true;
    ApplicationHandleExceptionP(this);
    return;
  }
  // A renamed map is cached under its new name (the object stays, so that its
  // colourizers keep it).
  if (sNameStored.toLower() != xCmlWork.sName.toLower())
    if (const auto it = xListLoaded.find(sNameStored.toLower()); it != xListLoaded.end()) {
      // A copy of the shared pointer, not a reference: erase would otherwise free the map while
      // items still point to it. Renaming "Heat" to "Warm" moves the same object from key "heat"
      // to "warm".
      const auto x = *it;
      xListLoaded.erase(it);
      xListLoaded.insert(xCmlWork.sName.toLower(), x);
    }
  if (const auto it = xListLoaded.find(xCmlWork.sName.toLower()); it != xListLoaded.end()) {
    // Reloaded in place: every colourizer holding the map keeps a valid object.
    TColorMap32List xFresh;
    if (fTableLocateF(xDm->tbColorMap, QStringLiteral("ColorMap"), xCmlWork.sName, {}, false, false)) {
      xDm->ColorMapLoadP(xFresh);
      **it = xFresh;
    }
    TColorMap32List* x = it->get();
    // The map's address is unchanged but its entries may not be, so the subscribed items have to
    // prepare again.
    xNotiCm->NotifyP(x);
  }
  xFrCm->fChanged = false;
}

void TfrLasColorMap::HideP() {
  TfrKqAllPnlGrid::HideP();
  if (xFrCm->fCheckSaveF()) SaveP();
}

void TfrLasColorMap::ColorMapChooseP(QWidget* xBtn, TLasViewColorMode eLvcm, TLasColorizerItem* xLci,
                                     const std::function<void()>& xDone) {
  if (!xDm || !xLci || !fOpenF(xDm->tbColorMap)) return;
  TSqlTable* xTb = xDm->tbColorMap;
  // The popup ends later: an item that goes meanwhile is forgotten.
  xLciPending = xLci;
  TfrKqPopup::fPopupF<TfrKqPopupEditTxtDb, TfrKqPopupEditTxtDb>(
      xBtn,
      [xTb](TfrKqPopup* x) {
        auto* xPop = static_cast<TfrKqPopupEditTxtDb*>(x);
        xPop->xDs = xTb;
        // Two columns: the map's name and its description.
        TKqVclGridDb* g = xPop->dgd;
        g->ColumnsClearP();
        const int iCw = g->fontMetrics().averageCharWidth();
        g->ColumnAdd(QStringLiteral("ColorMap"))->Width = 40 * iCw / 2;
        g->ColumnAdd(QStringLiteral("Description"))->Width = 70 * iCw / 2;
        xPop->resize(110 * iCw / 2 + 30, 220);
      },
      [this, xTb, xLci, eLvcm, xDone, xCtx = QPointer<QObject>(xBtn)](TfrKqPopup*) {
        // xLci may be dangling here, so it is only compared: ItemGoneP clears the pending item,
        // and a choice for another item replaces it. Either way this result is dropped.
        if (xLciPending != xLci) return;
        xLciPending = nullptr;
        if (!xCtx) return;  // the frame that asked is gone
        MapPickedP(xLci, eLvcm, xTb->FieldByName(QStringLiteral("ColorMap"))->AsString(), xDone, xCtx);
      },
      false, QString());
}

void TfrLasColorMap::MapPickedP(TLasColorizerItem* xLci, TLasViewColorMode eLvcm, const QString& sName,
                               const std::function<void()>& xDone, QObject* xCtx) {
  // Nothing is copied: the item borrows the map. fPrepared is cleared so that the item no longer
  // counts as prepared, which it was for the former map.
  xLci->xListColorMap = xCmlByNameF(sName);
  xLci->fPrepared = false;
  const QString sMode = QLatin1String(asLasViewColorModeNames[eLvcm]);
  LogP(QStringLiteral("ColorMap for [%1] set to [%2]").arg(sMode, sName), ltDebug);
  if (xDone) xDone();
  // One subscription per item: choosing again replaces it.
  UnsubscribeP(xLci);
  auto xProc = TKqNotifier<TColorMap32List*>::xProcF([xLci, sMode, xDone](TColorMap32List* const& xCml) {
    // Every subscriber hears of every saved map, so an item that uses another one returns here: a
    // save of "Heat" leaves an item with "Rainbow" alone.
    if (!xLci->xListColorMap || xLci->xListColorMap->sName.compare(xCml->sName, Qt::CaseInsensitive) != 0) return;
    xLci->xListColorMap = xCml;
    xLci->fPrepared = false;
    LogP(QStringLiteral("ColorMap [%1] for [%2] changed").arg(xCml->sName, sMode), ltDebug);
    if (xDone) xDone();
  });
  TSubscription xSub{xProc, {}};
  // xDone belongs to the frame that asked, so the subscription ends with its button. Passing this
  // as the context also drops the connection when this frame goes first.
  if (xCtx) xSub.xCtxGone = connect(xCtx, &QObject::destroyed, this, [this, xLci] { UnsubscribeP(xLci); });
  xSubscribed.insert(xLci, xSub);
  xNotiCm->AddP(xProc);
}

void TfrLasColorMap::UnsubscribeP(TLasColorizerItem* x) {
  if (const auto it = xSubscribed.find(x); it != xSubscribed.end()) {
    xNotiCm->RemoveP(it->xProc);
    // Otherwise a button from an earlier choice would, on its destruction, remove the item's newer
    // subscription.
    disconnect(it->xCtxGone);
    xSubscribed.erase(it);
  }
}

// Called through xOnDestroy, so x serves only as a key to compare and look up and is not
// dereferenced. Without this the notifier could call a procedure that holds a dead pointer.
void TfrLasColorMap::ItemGoneP(TLasColorizerItem* x) {
  if (xLciPending == x) xLciPending = nullptr;
  UnsubscribeP(x);
}

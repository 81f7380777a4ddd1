/*
 * Edits one TLasColorizer through a list of frames, where frame i stands for item i and frame 0
 * for the base item. DataToGuiP keeps the colourizer in xLc, sizes the list and fills the widgets;
 * edits return through DoOnChangeP, where the layer panel gets GuiToDataP as a callback to fill
 * its colourizers. Two flags keep the directions apart: fDataToGui marks a fill, fChanging an
 * apply. Code that changes xLc itself, such as reset and import, must refill the widgets before it
 * applies. Favourites are numbered export files with a tool button and a menu entry.
 */
#include "LasColorPropList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>

#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "LasColorFiles.h"
#include "LasColorPropItem.h"
#include "VennikData.h"

namespace {

// Indices for xImageF, used in turn by favourite number.
constexpr std::array<int, 5> aiFavoriteIconIdx = {43, 39, 41, 42, 40};
const QString sLccFilter = QStringLiteral("LAS color configuration (*.lcc);;All files (*)");

}  // namespace

// Shared by all lists and empty until one is installed; ColorMapClickP tests it before the call.
TColorMapChooser TfrLasColorPropList::xColorMapChooser;

// Builds the widgets only. Signals, the entries of the combine box and the class of the item
// frames follow in InitP.
TfrLasColorPropList::TfrLasColorPropList(QObject* AOwner) : TfrKqVclList(AOwner) {
  // The member has the same name as the global function, so the "::" is needed to reach the
  // function.
  sDataDirF = [] { return ::sDataDirF(); };
  lbTitle->setText(QStringLiteral("Farbgebung"));
  auto actionF = [&](const char* sName, const char* sCaption, const char* sHint) {
    auto* x = new QAction(QString::fromUtf8(sCaption), al);
    x->setObjectName(QLatin1String(sName));
    if (sHint) x->setToolTip(QString::fromUtf8(sHint));
    ppm->addAction(x);
    return x;
  };
  acResetColor = actionF("acResetColor", "Farben zurücksetzen", nullptr);
  acColorExport = actionF("acColorExport", "Exportieren", "In Datei exportieren");
  acColorImport = actionF("acColorImport", "Import", "Von Datei importieren");
  acFavoriteSave = actionF("acFavoriteSave", "Farben zu Favorit", "Farbablauf zu Favoriten hinzufügen");
  acFavoriteDel = actionF("acFavoriteDel", "Aus Favorit entfernen", "Farbablauf aus Favoriten entfernen");
  mniFavorite = ppm->addMenu(QStringLiteral("Favoriten"));
  mniFavorite->setObjectName(QStringLiteral("mniFavorite"));
  // The same QAction objects sit in the popup menu and the tool bar, so enabling or hiding one
  // acts on both places.
  for (QAction* x : {acColorExport, acColorImport, acFavoriteSave, acFavoriteDel}) tbr->addAction(x);
  auto checkF = [&](QWidget* xParent, const char* sName, const char* sCaption, const char* sHint) {
    auto* x = new QCheckBox(QString::fromUtf8(sCaption), xParent);
    x->setObjectName(QLatin1String(sName));
    x->setToolTip(QString::fromUtf8(sHint));
    return x;
  };
  cbxAlpha = checkF(tbr, "cbxAlpha", "Alpha", "Darstellung mit Transparenz");
  cbxColorRefCalc = checkF(tbr, "cbxColorRefCalc", "Vergleichen", "Mit Vorgängerdatei vergleichen");
  tbr->addWidget(cbxAlpha);
  tbr->addWidget(cbxColorRefCalc);
  pnlColorRef = new QWidget(pnlTop);
  pnlColorRef->setObjectName(QStringLiteral("pnlColorRef"));
  auto* xRef = new QHBoxLayout(pnlColorRef);
  xRef->setContentsMargins(2, 0, 2, 0);
  auto* lbColorBlend = new QLabel(QStringLiteral("Mix"), pnlColorRef);
  lbColorBlend->setObjectName(QStringLiteral("lbColorBlend"));
  lbColorBlend->setToolTip(QStringLiteral("Farb-Zusammenführung"));
  cbxColorRefPosFix = checkF(pnlColorRef, "cbxColorRefPosFix", "Pos. Sync.", "Synchronisieren der Position in der Vergleichsdatei");
  cbxColorRefDropEqualXy = checkF(pnlColorRef, "cbxColorRefDropEqualXy", "=XY", "Identische XY Positionen ausblenden");
  cbxColorRefDropEqualColor = checkF(pnlColorRef, "cbxColorRefDropEqualColor", "Farbe", "Identische Farben ausblenden");
  cbxLasColorCombineRef = new QComboBox(pnlColorRef);
  cbxLasColorCombineRef->setObjectName(QStringLiteral("cbxLasColorCombineRef"));
  cbxLasColorCombineRef->setToolTip(QStringLiteral("Farb-Zusammenführung"));
  cbxColorRefDropEqualXyz = checkF(pnlColorRef, "cbxColorRefDropEqualXyz", "Z", "Identische Positionen ausblenden");
  cbxColorRefDropUnequalXyz = checkF(pnlColorRef, "cbxColorRefDropUnequalXyz", "<>XYZ", "Alleinstehende ausblenden");
  for (QWidget* x : std::initializer_list<QWidget*>{lbColorBlend, cbxLasColorCombineRef, cbxColorRefPosFix, cbxColorRefDropEqualXy,
                                                    cbxColorRefDropEqualColor, cbxColorRefDropEqualXyz, cbxColorRefDropUnequalXyz})
    xRef->addWidget(x);
  xRef->addStretch(1);
  // the comparison's settings on a line of their own below the tool bar
  static_cast<QBoxLayout*>(pnlCli->layout())->insertWidget(1, pnlColorRef);
  // Visible only while the comparison is on: the click on cbxColorRefCalc and DataToGuiP both set
  // it.
  pnlColorRef->hide();
  auto* shBtm = new QFrame(this);
  shBtm->setObjectName(QStringLiteral("shBtm"));
  shBtm->setFrameShape(QFrame::HLine);
  layout()->addWidget(shBtm);
}

void TfrLasColorPropList::InitP() {
  TfrKqVclList::InitP();
  // The order of the names must match TLasColorCombine, since GuiToDataP casts the box's index
  // straight to that enum.
  for (const char* s : asLasColorCombineNames) cbxLasColorCombineRef->addItem(QLatin1String(s));
  // Every static_cast to TfrLasColorPropItem below relies on the frames coming from here.
  xClassItem = [](QObject* AOwner) -> TfrKqVclLitem* { return xKqCreateF<TfrLasColorPropItem>(AOwner); };
  // clicked comes only from the user, not from setChecked, so DataToGuiP can fill the boxes
  // without starting an apply. The same holds for activated on the combo box.
  connect(cbxAlpha, &QCheckBox::clicked, this, [this] {
    if (xFrLasGL3dProp) xFrLasGL3dProp->AlphaBoxSetP(cbxAlpha->isChecked());
  });
  connect(cbxColorRefCalc, &QCheckBox::clicked, this, [this] {
    pnlColorRef->setVisible(cbxColorRefCalc->isChecked());
    DoOnChangeP();
  });
  for (QCheckBox* x : {cbxColorRefPosFix, cbxColorRefDropEqualXy, cbxColorRefDropEqualColor, cbxColorRefDropEqualXyz,
                       cbxColorRefDropUnequalXyz})
    connect(x, &QCheckBox::clicked, this, [this] { OnAllClick(); });
  connect(cbxLasColorCombineRef, &QComboBox::activated, this, [this] { OnAllClick(); });
  connect(acResetColor, &QAction::triggered, this, [this] {
    if (!xLc) return;
    try {
      // Resets within the colour mode that the base item has now. The widgets are filled before
      // the apply, because the apply reads them and would otherwise write the old values back over
      // the reset.
      xLc->ResetP(xLc->xLciBaseF().eLvcm);
      DataToGuiP(xLc);
      DoOnChangeP();
    } catch (const Exception&) {
      ApplicationHandleExceptionP(this);
    }
  });
  auto fileActionF = [this](QAction* xAc, bool fExport) {
    connect(xAc, &QAction::triggered, this, [this, fExport] {
      const QString sFn =
          fExport ? QFileDialog::getSaveFileName(this, QStringLiteral("LAS color configuration"), sDataDirF(), sLccFilter)
                  : QFileDialog::getOpenFileName(this, QStringLiteral("LAS color configuration"), sDataDirF(), sLccFilter);
      // A cancelled dialog returns an empty name.
      if (sFn.isEmpty()) return;
      try {
        if (fExport)
          ColorExportToP(sFn);
        else
          ColorImportFromP(sFn);
      } catch (const Exception&) {
        // Handled here because Qt does not support exceptions that leave a slot.
        ApplicationHandleExceptionP(this);
      }
    });
  };
  fileActionF(acColorExport, true);
  fileActionF(acColorImport, false);
  connect(acFavoriteSave, &QAction::triggered, this, [this] {
    try {
      FavoriteSaveP();
    } catch (const Exception&) {
      ApplicationHandleExceptionP(this);
    }
  });
  connect(acFavoriteDel, &QAction::triggered, this, [this] { FavoriteDelP(); });
  // No favourite has been loaded yet (iFavoriteIdx is -1); FavoriteLoadP enables the action.
  acFavoriteDel->setEnabled(false);
  FavoritesLoadP();
}

void TfrLasColorPropList::SetFrLitem(TfrKqVclLitem* x) {
  TfrKqVclList::SetFrLitem(x);
  // Position 0 is the base item, which the user cannot delete.
  acDelete->setEnabled(x && x->Index() > 0);
}

void TfrLasColorPropList::ListItemChangedP(TfrKqVclLitem* x) {
  // The base item stays first: it does not move, and nothing moves above it.
  const int i = x ? x->Index() : -1;
  // With four frames, frame 0 moves nowhere, frame 1 only down, frame 2 both ways and frame 3 only
  // up.
  acMoveUp->setEnabled(i > 1);
  acMoveDown->setEnabled(i > 0 && i < Count() - 1);
}

// Turns down moves from or to position 0. The apply is queued because at this point the items have
// changed places but the frames have not: run at once, it would write each moved item from the
// wrong frame.
bool TfrLasColorPropList::fItemMoveF(TfrKqVclLitem*, int iFrom, int iTo) {
  if (iFrom < 1 || iTo < 1) return false;
  // Frame and item move together, so that every frame keeps its own item (and
  // map) and the apply below, which writes by position, writes each item from
  // its own frame.
  if (xLc && iFrom < xLc->iCountF() && iTo < xLc->iCountF()) xLc->ItemMoveP(iFrom, iTo);
  // The frame moves right after this hook: apply once it has.
  QMetaObject::invokeMethod(
      this, [this] { DoOnChangeP(); }, Qt::QueuedConnection);
  return true;
}

TfrKqVclLitem* TfrLasColorPropList::xItemAddF() {
  TfrKqVclLitem* x = TfrKqVclList::xItemAddF();
  // During a fill the items already exist and DataToGuiP sets the count itself, so only an
  // addition outside a fill extends the colourizer.
  if (!fDataToGui && xLc) {
    // Grows the items to match the frames first, since the new index exists only then: with two
    // frames and one added, Count() is 3 and the new item is number 2.
    xLc->CountSetP(Count());
    TLasColorizerItem& xLci = (*xLc)[Count() - 1];
    xLci.ResetP(lcConstant);
    // The new frame must show its item before the apply, which writes the item back from the
    // frame.
    static_cast<TfrLasColorPropItem*>(x)->DataToGuiP(&xLci);
    DoOnChangeP();
  }
  return x;
}

// Example: of three frames the user deletes frame 1. Item 1 goes and item 2 becomes item 1; when
// the queued apply runs, two frames are left and GuiToDataP writes two items, each from its own
// frame.
void TfrLasColorPropList::ItemDeleteBeforeP(TfrKqVclLitem*, int i) {
  if (fDestroying) return;
  // The user deleted this frame: its item goes from the colourizer shown, so every
  // other frame keeps its own item at the position that its frame now has (the
  // apply below writes by position). Frames dropped while showing another
  // colourizer leave the old one alone.
  if (!fDataToGui && xLc && i > 0 && i < xLc->iCountF()) xLc->ItemDeleteP(i);
  // The frame goes right after this hook: apply once it is gone.
  QMetaObject::invokeMethod(this, [this] { DoOnChangeP(); }, Qt::QueuedConnection);
}

void TfrLasColorPropList::OnAllClick() {
  DoOnChangeP();
}

void TfrLasColorPropList::DoOnChangeP() {
  // Without a colourizer shown there is nothing to apply (the empty list
  // would empty the layers' colourizers).
  if (fChanging || !xFrLasGL3dProp || !xLc) return;
  // Blocks a nested apply and makes DataToGuiP ignore a refill that comes back while the layers
  // recolour. The rollback clears the flag even when the apply throws.
  const QScopedValueRollback xGuard(fChanging, true);
  xFrLasGL3dProp->ColorChangeApplyP([this](TLasColorizer& x) { GuiToDataP(&x); });
}

void TfrLasColorPropList::ColorModeSetP(TLasViewColorMode e) {
  if (xFrLasGL3dProp) xFrLasGL3dProp->ColorModeSetP(e);
}

void TfrLasColorPropList::ColorMapClickP(TColorButton* xBtn, TLasViewColorMode eLvcm, TLasColorizerItem* xLci,
                                         const std::function<void()>& xDone) {
  // Without an installed chooser or an item the click has no effect, and xDone does not run.
  if (xColorMapChooser && xLci) xColorMapChooser(xBtn, eLvcm, xLci, xDone);
}

// Overwrites the whole target, which need not be xLc: any colourizer handed in ends up with the
// list's settings and exactly as many items as there are frames.
void TfrLasColorPropList::GuiToDataP(TLasColorizer* x) {
  if (!x) return;
  x->fAlpha = cbxAlpha->isChecked();
  x->fColorRefCalc = cbxColorRefCalc->isChecked();
  x->fColorRefPosFix = cbxColorRefPosFix->isChecked();
  x->fColorRefDropEqualXy = cbxColorRefDropEqualXy->isChecked();
  x->fColorRefDropEqualXyz = cbxColorRefDropEqualXyz->isChecked();
  x->fColorRefDropUnequalXyz = cbxColorRefDropUnequalXyz->isChecked();
  x->fColorRefDropEqualColor = cbxColorRefDropEqualColor->isChecked();
  // currentIndex is -1 when nothing is selected; that becomes 0, the first entry.
  x->eLccColorRef = static_cast<TLasColorCombine>(std::max(0, cbxLasColorCombineRef->currentIndex()));
  // Must come before the loop, which indexes the target by frame position.
  x->CountSetP(Count());
  for (int i = 0; i < Count(); ++i) static_cast<TfrLasColorPropItem*>(Item(i))->GuiToDataP(&(*x)[i]);
}

void TfrLasColorPropList::RangeShowP(const TLasColorizer* xLcIn) {
  // Compares the address, not the content: a call for a colourizer other than the one shown is
  // ignored.
  if (!xLcIn || xLcIn != xLc) return;
  // Frames and items can differ in number for a moment, for instance when an item is already
  // deleted and its frame is not; the shorter of the two ends the loop.
  for (int i = 0; i < Count() && i < xLcIn->iCountF(); ++i)
    static_cast<TfrLasColorPropItem*>(Item(i))->RangeShowP(&(*xLcIn)[i]);
}

void TfrLasColorPropList::DataToGuiP(TLasColorizer* xLcIn) {
  if (!xLcIn) {
    // The colourizer shown goes: the frames go first, none of them outlives its item.
    const QScopedValueRollback xGuard(fDataToGui, true);
    // Cleared before the frames go, so that neither a frame's lookup nor the delete hook can reach
    // the colourizer that is leaving.
    xLc = nullptr;
    SetCount(0);
    pnlCli->setEnabled(false);
    if (QWidget* w = window(); w && w != this) w->setWindowTitle(sTranslateF(QStringLiteral("Einfärbung")));
    return;
  }
  // A refill now would change the widgets while GuiToDataP may still have to read them for further
  // layers. The release above comes before this test on purpose of order: a layer that goes must
  // be let go of even during an apply.
  if (fChanging) return;
  const QScopedValueRollback xGuard(fDataToGui, true);
  if (QWidget* w = window(); w && w != this)
    w->setWindowTitle(sTranslateF(QStringLiteral("Einfärbung")) + QStringLiteral(" [") +
                      (xLcIn->xVkd ? xLcIn->xVkd->sFn : QString()) + QLatin1Char(']'));
  // the frames find their items in the colourizer shown
  xLc = xLcIn;
  pnlCli->setEnabled(true);
  SetCount(xLcIn->iCountF());
  cbxAlpha->setChecked(xLcIn->fAlpha);
  cbxColorRefCalc->setChecked(xLcIn->fColorRefCalc);
  // Set here as well, because setChecked does not run the click handler that shows the panel.
  pnlColorRef->setVisible(xLcIn->fColorRefCalc);
  cbxColorRefPosFix->setChecked(xLcIn->fColorRefPosFix);
  cbxColorRefDropEqualXy->setChecked(xLcIn->fColorRefDropEqualXy);
  cbxColorRefDropEqualXyz->setChecked(xLcIn->fColorRefDropEqualXyz);
  cbxColorRefDropUnequalXyz->setChecked(xLcIn->fColorRefDropUnequalXyz);
  cbxColorRefDropEqualColor->setChecked(xLcIn->fColorRefDropEqualColor);
  cbxLasColorCombineRef->setCurrentIndex(xLcIn->eLccColorRef);
  for (int i = 0; i < Count(); ++i) static_cast<TfrLasColorPropItem*>(Item(i))->DataToGuiP(&(*xLcIn)[i]);
}

void TfrLasColorPropList::ColorExportToP(const QString& sFn) {
  if (xLc) LasColorizerExportP(*xLc, sFn);
}

void TfrLasColorPropList::ColorImportFromP(const QString& sFn) {
  if (!xLc) return;
  // If the import throws, the refill and the apply are skipped and the caller's handler reports
  // it.
  LasColorizerImportP(*xLc, sFn);
  DataToGuiP(xLc);
  DoOnChangeP();
}

void TfrLasColorPropList::FavoritesLoadP() {
  // Loops over a copy, because FavoriteControlsP removes n from aiFavorite while the loop runs.
  for (int n : QList<int>(aiFavorite)) FavoriteControlsP(n, false);
  for (int n : xFavoriteNumbersF(sDataDirF())) FavoriteControlsP(n, true);
  FavoriteMenuUpdateP();
}

// Removes the button and menu entry of favourite n and, with fMake, builds them anew, so repeated
// calls leave one pair. The object names carry the number and are how a later call finds them.
void TfrLasColorPropList::FavoriteControlsP(int n, bool fMake) {
  const QString sBtn = QStringLiteral("btnFav%1").arg(n), sMni = QStringLiteral("xmniFav%1").arg(n);
  auto* xBtnOld = findChild<QAction*>(sBtn);
  auto* xMniOld = mniFavorite->findChild<QAction*>(sMni);
  // Logs the unexpected cases: making a control that exists, or removing one that does not.
  if (fMake == (xBtnOld != nullptr)) LogP(QStringLiteral("fbm %1").arg(n), ltDebug);
  if (fMake == (xMniOld != nullptr)) LogP(QStringLiteral("fmm %1").arg(n), ltDebug);
  // Deleting a QAction also takes it out of its tool bar or menu; deleting null does nothing.
  delete xBtnOld;
  delete xMniOld;
  aiFavorite.removeAll(n);
  if (!fMake) return;
  const QString sCaption = sTranslateF(QStringLiteral("Favorit")) + QStringLiteral(" #%1").arg(n);
  // The text is translated with its %d still in place, so one translation serves all numbers.
  const QString sHint = sTranslateF(QStringLiteral("Lade Eintrag %d aus der Liste der Favoriten")).replace(QStringLiteral("%d"), QString::number(n));
  // Numbers start at 1 and the five icons repeat: favourite 5 takes entry 4, favourite 6 entry 0
  // again, favourite 7 entry 1.
  const QIcon xIcon = xImageF(aiFavoriteIconIdx[static_cast<size_t>((n - 1) % 5)]);
  auto* xBtn = new QAction(xIcon, sCaption, this);
  xBtn->setObjectName(sBtn);
  xBtn->setToolTip(sHint);
  xBtn->setData(n);
  // Tool-bar order follows the favourite number.
  QAction* xBefore = nullptr;
  for (QAction* a : tbr->actions())
    if (a->objectName().startsWith(QStringLiteral("btnFav")) && a->data().toInt() > n) {
      xBefore = a;
      break;
    }
  // With buttons 1 and 3 present, number 2 goes before 3. If no higher number exists, xBefore is
  // null and insertAction appends.
  tbr->insertAction(xBefore, xBtn);
  auto* xMni = new QAction(xIcon, sCaption, mniFavorite);
  xMni->setObjectName(sMni);
  xMni->setData(n);
  mniFavorite->addAction(xMni);
  for (QAction* a : {xBtn, xMni})
    connect(a, &QAction::triggered, this, [this, n] {
      try {
        FavoriteLoadP(n);
      } catch (const Exception&) {
        ApplicationHandleExceptionP(this);
      }
    });
  aiFavorite << n;
}

void TfrLasColorPropList::FavoriteMenuUpdateP() {
  // Buttons and menu entries are made and removed in pairs, so the menu alone tells whether a
  // favourite is left.
  const bool f = !mniFavorite->actions().isEmpty();
  mniFavorite->menuAction()->setVisible(f);
  acFavoriteDel->setVisible(f);
}

void TfrLasColorPropList::FavoriteSaveP() {
  const int i = iFavoriteNextF(xFavoriteNumbersF(sDataDirF()));
  // A 0 means there is no number to save under; the call then ends without a file or controls.
  if (i == 0 || !xLc) return;
  // Written before the controls are made, so a failed export that throws leaves no button behind.
  LasColorizerExportP(*xLc, sFavoriteFnF(sDataDirF(), i));
  FavoriteControlsP(i, true);
  FavoriteMenuUpdateP();
}

void TfrLasColorPropList::FavoriteLoadP(int n) {
  // Remembers the favourite last chosen, which is the one that FavoriteDelP removes; saving a new
  // one does not change it.
  iFavoriteIdx = n;
  acFavoriteDel->setEnabled(true);
  ColorImportFromP(sFavoriteFnF(sDataDirF(), n));
}

void TfrLasColorPropList::FavoriteDelP() {
  if (iFavoriteIdx < 1) return;
  FavoriteControlsP(iFavoriteIdx, false);
  FavoriteMenuUpdateP();
  QFile::remove(sFavoriteFnF(sDataDirF(), iFavoriteIdx));
  // Reset last, since the controls and the file name above still need the number. A further call
  // then returns at once until another favourite is loaded.
  iFavoriteIdx = -1;
  acFavoriteDel->setEnabled(false);
}

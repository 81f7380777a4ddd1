/*
 * Builds the 3D view's property panel: the layer list, the stored views' name row and one settings
 * page for each layer kind. Settings run both ways: ColorToGuiP shows a layer's values, and a
 * change by the user goes through ChangeForwardP to the view's layer list, with GuiToColorP
 * writing the edits into a point cloud's colourizer. The flag fChanging keeps the first way from
 * starting the second. List rows hold plain layer pointers and repeat two layer flags in their
 * text. The constructor makes the widgets, InitP sets ranges and handlers, and InitTimerP brings
 * in the named colour maps.
 */
#include "LasGL3dProp.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ColorButton.h"
#include "KqEditColor.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqVclEditNumTbrPntSize.h"
#include "KqVclGui.h"
#include "KqVclHist.h"
#include "KqVclMsg.h"
#include "KqVclPopup.h"
#include "LasColorMap.h"
#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasViewFileBmp.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "LasViewHost.h"
#include "LasViewStore.h"

namespace {

// The C-key cycle of the colour modes.
constexpr TLasViewColorMode aeCycle[] = {lcRgb,       lcClass,  lcCoordZ,   lcReturn,  lcIntensity,
                                         lcScanAngle, lcPntSrc, lcUserData, lcConstant};

// Point formats 2, 3, 5, 7, 8 and 10 carry colours; in the others every point reads
// black, which "RGB Wert" would draw invisibly on the view's black background.
bool fFormatHasRgbF(int iFormat) {
  return iFormat == 2 || iFormat == 3 || iFormat == 5 || iFormat == 7 || iFormat == 8 || iFormat == 10;
}

// Colour modes whose base item takes a colour map.
bool fModeHasMapF(TLasViewColorMode e) {
  // RGB, the constant colour and the X and Y coordinate modes fall to the default and get no map
  // button.
  switch (e) {
    case lcClass:
    case lcCoordZ:
    case lcReturn:
    case lcIntensity:
    case lcScanAngle:
    case lcUserData:
    case lcPntSrc:
      return true;
    default:
      return false;
  }
}

// Runs a panel handler; a missing selected layer ends it silently.
void GuardedP(const std::function<void()>& proc) {
  // Only EAbort is swallowed here; any other exception goes on to the caller.
  try {
    proc();
  } catch (const EAbort&) {
  }
}

// A Yes/No question with "don't ask again" kept in one of the host's settings.
bool fAskF(const QString& sMsg, bool (ILasViewHost::*fGet)() const, void (ILasViewHost::*xSet)(bool)) {
  ILasViewHost& h = xLasViewHostF();
  // The setting is read into a local that the question can change, and it is written back after a
  // Yes as well as after a No. Callers must therefore pass a getter and a setter of the same
  // setting.
  bool fAsk = (h.*fGet)();
  const bool fYes = fConfirmAskAgainF(fAsk, sMsg, QString(), true);
  (h.*xSet)(fAsk);
  return fYes;
}

// Draws a layer item: the shown flag's picture, the layer's icon with the
// property bar beside it, then the file name.
class TLayerItemDelegate : public QStyledItemDelegate {
 public:
  explicit TLayerItemDelegate(TfrLasGL3dProp* xPropIn) : QStyledItemDelegate(xPropIn), xProp(xPropIn) {}
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // The row height is fixed by the scaled 15 pixels, not by the font, and the list relies on
    // equal heights because it is set to uniform item sizes.
    return {QStyledItemDelegate::sizeHint(o, i).width(), iPpiScaleF(xProp, 15)};
  }
  void paint(QPainter* xC, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    const QString s = i.data(Qt::DisplayRole).toString();
    // The first two characters are the shown flag and the property flag, so a text without a third
    // character has no name to draw. The test also keeps s[0] and s[1] below within the text.
    if (s.size() <= 2) return;
    try {
      const bool fSel = o.state & QStyle::State_Selected;
      const QPalette& xPal = o.palette;
      xC->fillRect(o.rect, fSel ? xPal.highlight() : xPal.base());
      const int w = iPpiScaleF(xProp, 18), h = o.rect.height(), iL = o.rect.left(), iT = o.rect.top();
      // The icon never gets taller than the row, so at a row height of 15 it is drawn as 15 by 15
      // instead of 16 by 16.
      const int iIcon = std::min(16, h);
      if (fmRes)
        xC->drawPixmap(iL, iT, iIcon, iIcon, fmRes->iml16->xPixmapF(s[0] == u'1' ? imgLayerShown : imgLayerHidden));
      if (TLasViewFile* x = xProp->xLvfOfRowF(i.row()))
        x->DrawIconP(xC, iL + w, iT, iIcon, iIcon);
      else
        LogP(QStringLiteral("nil"), ltDebug);
      // The bar marks a layer whose property flag is set. It sits one pixel right of the icon and
      // is 3 pixels wide, so it falls between the icon and the name, which starts at two column
      // widths plus 3.
      if (s[1] == u'1') xC->fillRect(iL + w + iIcon + 1, iT, 3, h - 1, xPal.color(QPalette::ButtonText));
      xC->setPen(xPal.color(fSel ? QPalette::HighlightedText : QPalette::Text));
      xC->drawText(QRect(iL + 2 * w + 3, iT, o.rect.width() - 2 * w - 3, h), Qt::AlignVCenter | Qt::TextSingleLine,
                   s.mid(2));
    } catch (const std::exception& e) {
      // Painting repeats often, so an error is logged only when the failing text differs from the
      // last one that failed. The member is mutable because paint is const.
      if (sLastError != s) LogP(QStringLiteral("PropFileItemDraw: ") + QString::fromUtf8(e.what()), ltError);
      sLastError = s;
    }
  }

 private:
  TfrLasGL3dProp* xProp;
  mutable QString sLastError;
};

QRadioButton* xRadioF(QWidget* xParent, QLayout* xLay, const QString& sName, const QString& sCaption) {
  auto* x = new QRadioButton(sTranslateF(sCaption), xParent);
  x->setObjectName(sName);
  xLay->addWidget(x);
  return x;
}

QCheckBox* xCheckF(QWidget* xParent, const QString& sName, const QString& sCaption, const QString& sHint) {
  auto* x = new QCheckBox(sTranslateF(sCaption), xParent);
  x->setObjectName(sName);
  if (!sHint.isEmpty()) x->setToolTip(sTranslateF(sHint));
  return x;
}

QToolBar* xToolBarF(QWidget* xParent, const QString& sName) {
  auto* x = new QToolBar(xParent);
  x->setObjectName(sName);
  x->setIconSize({16, 16});
  x->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return x;
}

QHBoxLayout* xRowF(QWidget* x) {
  auto* l = new QHBoxLayout(x);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(3);
  return l;
}

// An edit row gives its caption a share of the width it has; laid out wide once,
// that share would become its least width and hold the panel wide. The row asks
// for the least width given instead and takes what the panel gives beyond it.
void RowLeastWidthP(QWidget* x, int iLeast) {
  // With the Ignored policy the layout takes no notice of the row's size hint, which leaves the
  // explicit minimum as the lower bound. The vertical policy is kept as it was.
  x->setSizePolicy(QSizePolicy::Ignored, x->sizePolicy().verticalPolicy());
  x->setMinimumWidth(iLeast);
}

// A colour row's least width: its caption whole in its share, and a swatch one can hit.
int iColorRowLeastF(const TfrKqEditColorPopup* x) {
  constexpr int iSwatch = 28;
  const int iSpacing = x->pnlEdit->layout()->spacing();
  if (x->CaptionHide()) return iSwatch;
  const int iCaption = x->lbValue->fontMetrics().horizontalAdvance(x->Caption()) + 2;
  // The share is held within 1 .. 99 because both it and its remainder to 100 are divisors below.
  const int iShare = std::clamp(x->WidthCaptionPerCent(), 1, 99);
  // Both terms are divisions rounded up. With a caption of 66 pixels, a share of 66 percent and a
  // spacing of 3, the caption needs (6600 + 65) / 66 = 100 pixels and the swatch (3100 + 33) / 34
  // = 92, so the row's least width is 100.
  return std::max((iCaption * 100 + iShare - 1) / iShare, ((iSwatch + iSpacing) * 100 + 99 - iShare) / (100 - iShare));
}

}  // namespace

TfrLasGL3dProp::TfrLasGL3dProp(QObject* AOwner) : TfrKq(AOwner), xView(dynamic_cast<TfrLasGL3dView*>(AOwner)) {
  // The default colourizers exist from the start, so every layer made later can copy them.
  // Until InitTimerP installs the colour-map frame as their provider they hold the
  // built-in default map.
  for (int e = 0; e < iLasViewColorModeCount; ++e) {
    axLasColorizerDefault[size_t(e)] = std::make_unique<TLasColorizer>();
    axLasColorizerDefault[size_t(e)]->OnColorMapByName = [](TLasColorizerItem*, const QString&, TColorMap32List*& x) {
      x = &TColorMap32List::xDefaultF();
    };
    // The reset comes after the provider is set, so that an item asking for its map by name gets
    // an answer.
    axLasColorizerDefault[size_t(e)]->ResetP(TLasViewColorMode(e));
  }
  auto xAction = [this](const QString& sName, const QString& sCaption, int iImage, const std::function<void()>& f) {
    // Each handler runs inside GuardedP, so an EAbort thrown by a command ends that command
    // without a message. The function is copied into the lambda because xAction's parameter is
    // gone by the time the action is triggered.
    return xActionCreateF(al, sName, sTranslateF(sCaption), iImage, [f] { GuardedP(f); });
  };
  acDataLoadAll = xAction(QStringLiteral("acDataLoadAll"), QStringLiteral("Alle Daten anzeigen"), -1, [this] {
    // The button takes its normal look before the loading starts.
    DataLoadAllStateP(false);
    xView->LoadLazFullNowP();
  });
  acFileSelAll = xAction(QStringLiteral("acFileSelAll"), QStringLiteral("Alle auswählen"), imgSelAll, [this] {
    // Each row goes through FlagSetP, which keeps the row text and the layer in step, but also
    // marks the project changed and refreshes the view once per row.
    for (int i = 0; i < xlbxFiles->count(); ++i) FlagSetP(i, 0, true);
  });
  acFileSelNone = xAction(QStringLiteral("acFileSelNone"), QStringLiteral("Keine auswählen"), imgSelNone, [this] {
    for (int i = 0; i < xlbxFiles->count(); ++i) FlagSetP(i, 0, false);
  });
  acFileRemoveThis = xAction(QStringLiteral("acFileRemoveThis"), QStringLiteral("Datei entfernen"), imgErase,
                             [this] { acFileRemoveThisExecute(); });
  acFileRemoveSel = xAction(QStringLiteral("acFileRemoveSel"), QStringLiteral("Dateien entfernen"), imgKill,
                            [this] { acFileRemoveSelExecute(); });
  acFileCenterSet = xAction(QStringLiteral("acFileCenterSet"), QStringLiteral("Datei fokussieren"), imgFocus,
                            [this] { xView->CamResetP(); });
  acFileLoadAll = xAction(QStringLiteral("acFileLoadAll"), QStringLiteral("Datei komplett laden"), -1, [this] {
    if (xlbxFiles->count() == 0) return;
    // Without a current row the first one is taken, so F6 works before anything was clicked. The
    // empty list was ruled out above, so row 0 exists.
    if (xlbxFiles->currentRow() < 0) xlbxFiles->setCurrentRow(0);
    xView->LoadLazFullThisP(xLvfOfRowF(xlbxFiles->currentRow()));
  });
  acFileLoadAll->setShortcut(Qt::Key_F6);
  acFileShowExclusive =
      xAction(QStringLiteral("acFileShowExclusive"), QStringLiteral("Exklusiv (X)"), imgShowExclusive, [this] {
        // Only switching the action on changes the flags. Switching it off leaves the layers as
        // they are and lets clicks in the flag columns work again, see ListMouseUpP.
        if (acFileShowExclusive->isChecked()) ExclusiveP();
      });
  acFileShowExclusive->setCheckable(true);
  acFileShowExclusive->setToolTip(sTranslateF(QStringLiteral("Gewählte Datei exklusiv anzeigen")));
  acMoveUp = xAction(QStringLiteral("acMoveUp"), QStringLiteral("Nach oben"), imgUp, [this] { MoveP(-1); });
  acMoveDown = xAction(QStringLiteral("acMoveDown"), QStringLiteral("Nach unten"), imgDown, [this] { MoveP(1); });
  acColorModeLock = xAction(QStringLiteral("acColorModeLock"), QStringLiteral("Sperren"), imgUnlocked, [this] {
    // The lock is read in ColorToGuiP: while it is on, the panel's colour mode is imposed on the
    // layer shown instead of being taken from it.
    acColorModeLock->setIcon(xImageF(acColorModeLock->isChecked() ? imgLocked : imgUnlocked));
  });
  acColorModeLock->setCheckable(true);
  acViewSelect = xAction(QStringLiteral("acViewSelect"), QStringLiteral("Auswahl"), imgDown,
                         [this] { xViewStoreHistF(false); });
  acViewAdd = xAction(QStringLiteral("acViewAdd"), QStringLiteral("Hinzufügen"), imgInsert, [this] {
    const QString s = edViewName->text().trimmed();
    // A name of blanks only counts as empty, and the trimmed text is the one looked up and stored.
    if (s.isEmpty()) return;
    if (xViewStoreHistF(true)->iIndexOfF(s) < 0)
      xView->xListViewStore->SetP(s, true);
    else  // the view of that name stays as it is
      xLasViewHostF().InfoP(sFormatSafeF(sTranslateF(QStringLiteral("Ansicht [%s] existiert bereits.")), {s}),
                            ltInfo, 10);
  });
  acViewDelete = xAction(QStringLiteral("acViewDelete"), QStringLiteral("Entfernen"), imgDelete,
                         [this] { xView->xListViewStore->DeleteP(edViewName->text().trimmed()); });

  // The panel is dark like its dock panel; texts light.
  QPalette xPal = palette();
  // Set for the active, inactive and disabled groups alike; the two disabled text colours must
  // follow this loop or it would overwrite them.
  for (const auto& [e, c] : {std::pair{QPalette::Window, QColor(37, 37, 38)}, {QPalette::WindowText, QColor(225, 225, 225)},
                             {QPalette::Base, QColor(30, 30, 30)}, {QPalette::AlternateBase, QColor(45, 45, 48)},
                             {QPalette::Text, QColor(225, 225, 225)}, {QPalette::Button, QColor(60, 60, 63)},
                             {QPalette::ButtonText, QColor(225, 225, 225)}, {QPalette::Light, QColor(90, 90, 95)},
                             {QPalette::Dark, QColor(20, 20, 20)}})
    xPal.setColor(e, c);
  xPal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
  xPal.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  setPalette(xPal);
  setAutoFillBackground(true);

  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(2, 2, 2, 2);
  xLay->setSpacing(2);

  // Files: sync, multiple files, stored views, the multiple-files tool bar and the background.
  pnlLayer = new QWidget(this);
  pnlLayer->setObjectName(QStringLiteral("pnlLayer"));
  auto* xLayLayer = new QVBoxLayout(pnlLayer);
  xLayLayer->setContentsMargins(0, 0, 0, 0);
  xLayLayer->setSpacing(1);
  pnlSync = new QWidget(pnlLayer);
  pnlSync->setObjectName(QStringLiteral("pnlSync"));
  pnlSync->setAutoFillBackground(true);
  QHBoxLayout* xLaySync = xRowF(pnlSync);
  xLaySync->setContentsMargins(2, 1, 2, 1);
  lbFilesT = new QLabel(sTranslateF(QStringLiteral("Dateien")), pnlSync);
  lbFilesT->setObjectName(QStringLiteral("lbFilesT"));
  cbxFileSync = xCheckF(pnlSync, QStringLiteral("cbxFileSync"), QStringLiteral("Sync."),
                        QStringLiteral("Mit Dateiliste abgleichen"));
  cbxFileSync->setChecked(true);
  cbxMultipleFiles = xCheckF(pnlSync, QStringLiteral("cbxMultipleFiles"), QStringLiteral("Mehrere"),
                             QStringLiteral("Mehrere Dateien anzeigen"));
  cbxViewStore = xCheckF(pnlSync, QStringLiteral("cbxViewStore"), QStringLiteral("Ansichten"),
                         QStringLiteral("Ansichten speicherbar"));
  xLaySync->addWidget(lbFilesT);
  xLaySync->addStretch(1);
  xLaySync->addWidget(cbxFileSync);
  xLaySync->addWidget(cbxMultipleFiles);
  xLaySync->addWidget(cbxViewStore);
  xLayLayer->addWidget(pnlSync);
  pnlViewMulti = new QWidget(pnlLayer);
  pnlViewMulti->setObjectName(QStringLiteral("pnlViewMulti"));
  pnlViewMulti->setFixedHeight(24);
  xlbListInfo = new QLabel(pnlViewMulti);
  xlbListInfo->setObjectName(QStringLiteral("xlbListInfo"));
  xlbListInfo->hide();
  tbrFiles = xToolBarF(pnlViewMulti, QStringLiteral("tbrFiles"));
  tbrFiles->addActions({acFileSelAll, acFileSelNone, acFileShowExclusive});
  tbrFiles->adjustSize();
  xLayLayer->addWidget(pnlViewMulti);
  frKqEditColorBgnd = xKqCreateF<TfrKqEditColorPopup>(pnlLayer);
  frKqEditColorBgnd->setObjectName(QStringLiteral("frKqEditColorBgnd"));
  frKqEditColorBgnd->SetCaption(sTranslateF(QStringLiteral("Hintergrund")));
  frKqEditColorBgnd->setFixedHeight(22);
  xLayLayer->addWidget(frKqEditColorBgnd);
  xLay->addWidget(pnlLayer);

  // Stored views: the name, the popup list, add and delete.
  pnlViewStore = new QWidget(this);
  pnlViewStore->setObjectName(QStringLiteral("pnlViewStore"));
  QHBoxLayout* xLayVs = xRowF(pnlViewStore);
  lbViewStore = new QLabel(sTranslateF(QStringLiteral("Ansichten")), pnlViewStore);
  lbViewStore->setObjectName(QStringLiteral("lbViewStore"));
  edViewName = new QLineEdit(pnlViewStore);
  edViewName->setObjectName(QStringLiteral("edViewName"));
  // The filter gives this edit its keys: up and down step through the stored views, and return
  // opens the view whose name was typed.
  edViewName->installEventFilter(this);
  tbrView = xToolBarF(pnlViewStore, QStringLiteral("tbrView"));
  tbrView->addActions({acViewSelect, acViewAdd, acViewDelete});
  xLayVs->addWidget(lbViewStore);
  xLayVs->addWidget(edViewName, 1);
  xLayVs->addWidget(tbrView);
  pnlViewStore->hide();
  xLay->addWidget(pnlViewStore);

  xlbxFiles = new QListWidget(this);
  xlbxFiles->setObjectName(QStringLiteral("xlbxFiles"));
  xlbxFiles->setItemDelegate(new TLayerItemDelegate(this));
  xlbxFiles->setUniformItemSizes(true);
  xlbxFiles->setMinimumHeight(50);
  xlbxFiles->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse events reach the viewport and key events the list widget itself, so both need the
  // filter.
  xlbxFiles->viewport()->installEventFilter(this);
  xlbxFiles->installEventFilter(this);
  ppmFile = new QMenu(this);
  ppmFile->setObjectName(QStringLiteral("ppmFile"));
  ppmFile->addActions({acFileCenterSet, acFileLoadAll, acDataLoadAll, acFileSelAll, acFileSelNone, acFileRemoveThis,
                       acFileRemoveSel, acFileShowExclusive, acMoveUp, acMoveDown});
  xLay->addWidget(xlbxFiles, 1);

  // The property pages of the three layer kinds; their tabs stay hidden.
  pc = new QTabWidget(this);
  pc->setObjectName(QStringLiteral("pc"));
  pc->setDocumentMode(true);
  tshLaz = new QWidget(pc);
  tshLaz->setObjectName(QStringLiteral("tshLaz"));
  tshBmp = new QWidget(pc);
  tshBmp->setObjectName(QStringLiteral("tshBmp"));
  tshShp = new QWidget(pc);
  tshShp->setObjectName(QStringLiteral("tshShp"));
  pc->addTab(tshLaz, QStringLiteral("LAZ"));
  pc->addTab(tshBmp, sTranslateF(QStringLiteral("Raster")));
  pc->addTab(tshShp, sTranslateF(QStringLiteral("Shape")));
  xLay->addWidget(pc);

  // Point clouds.
  auto* xLayLaz = new QVBoxLayout(tshLaz);
  xLayLaz->setContentsMargins(2, 2, 2, 2);
  xLayLaz->setSpacing(1);
  pnlLazTop = new QWidget(tshLaz);
  pnlLazTop->setObjectName(QStringLiteral("pnlLazTop"));
  QHBoxLayout* xLayTop = xRowF(pnlLazTop);
  btnDataLoadAll = new TColorButton(pnlLazTop);
  btnDataLoadAll->setObjectName(QStringLiteral("btnDataLoadAll"));
  // The button only triggers the action, so the menu entry and the button share one handler and
  // its guard.
  btnDataLoadAll->setText(acDataLoadAll->text());
  btnDataLoadAll->setFixedHeight(22);
  connect(btnDataLoadAll, &QPushButton::clicked, acDataLoadAll, &QAction::trigger);
  tbrColorMode = xToolBarF(pnlLazTop, QStringLiteral("tbrColorMode"));
  tbrColorMode->addAction(acColorModeLock);
  xLayTop->addWidget(btnDataLoadAll, 1);
  xLayTop->addWidget(tbrColorMode);
  xLayLaz->addWidget(pnlLazTop);
  auto* xGroup = new QButtonGroup(this);
  rbtColorByRgb = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorByRgb"), QStringLiteral("RGB Wert"));
  rbtColorClassify = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorClassify"), QStringLiteral("Klassifizierung"));
  rbtColorZ = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorZ"), QStringLiteral("Höhe"));
  rbtColorReturn = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorReturn"), QStringLiteral("Return"));
  rbtColorIntensity = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorIntensity"), QStringLiteral("Intensität"));
  rbtColorScanAngle = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorScanAngle"), QStringLiteral("Scan angle"));
  rbtColorPntSrc = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorPntSrc"), QStringLiteral("Point source"));
  rbtColorUserData = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorUserData"), QStringLiteral("Benutzerdaten"));
  rbtColorConstant = xRadioF(tshLaz, xLayLaz, QStringLiteral("rbtColorConstant"), QStringLiteral("Einfarbig"));
  xrbtOther = xRadioF(tshLaz, xLayLaz, QStringLiteral("xrbtOther"), QStringLiteral("other"));
  xrbtOther->hide();
  rbtColorByRgb->setChecked(true);
  const std::pair<TLasViewColorMode, QRadioButton*> axButtons[] = {
      {lcRgb, rbtColorByRgb},         {lcClass, rbtColorClassify},         {lcCoordZ, rbtColorZ},
      {lcReturn, rbtColorReturn},     {lcIntensity, rbtColorIntensity},    {lcScanAngle, rbtColorScanAngle},
      {lcPntSrc, rbtColorPntSrc},     {lcUserData, rbtColorUserData},      {lcConstant, rbtColorConstant},
      {lcCoordX, xrbtOther},          {lcCoordY, xrbtOther}};
  // Fills the table from mode to button that the check, place and toggle methods index by mode.
  // The two coordinate modes X and Y share one hidden button.
  for (const auto& [e, r] : axButtons) {
    arbtMode[e] = r;
    // The shared button was already grouped and connected in the round for lcCoordX; a second
    // connection would run the handler twice for each click.
    if (e == lcCoordY) continue;
    xGroup->addButton(r);
    r->installEventFilter(this);
    // The hidden "other" button stands for user data.
    const TLasViewColorMode eMode = r == xrbtOther ? lcUserData : e;
    // The signal is clicked, not toggled: setChecked in ColorToGuiP then only shows a mode and
    // does not send it back to the layers. The check boxes and shape buttons below rely on the
    // same rule.
    connect(r, &QRadioButton::clicked, this, [this, eMode] { ModeButtonClickP(eMode); });
  }
  btnColorMap = new TColorButton(tshLaz);
  btnColorMap->setObjectName(QStringLiteral("btnColorMap"));
  btnColorMap->setFixedSize(70, 18);
  btnColorMap->hide();
  // The button paints the colour map of the selected point cloud's base item. It can be drawn at a
  // time when no layer, no colourizer or no map is there, and then nothing is painted.
  btnColorMap->OnDrawButton = [this](QWidget*, QPainter& xC, const QRect& r, TOwnerDrawState) {
    TLasViewFileLas* l = nullptr;
    if (!xView || !xView->xListLasViewFile || !xView->xListLasViewFile->fLvfSelectedLasF(l)) return;
    TLasColorizer* c = l->xLcF();
    if (c && c->iCountF() > 0 && c->xLciBaseF().xListColorMap) c->xLciBaseF().xListColorMap->DrawP(&xC, r);
  };
  connect(btnColorMap, &QPushButton::clicked, this, [this] { GuardedP([this] { btnColorMapClick(); }); });
  frKqEditNumTbrPntSize = xKqCreateF<TfrKqEditNumTbrPntSize>(tshLaz);
  frKqEditNumTbrPntSize->setObjectName(QStringLiteral("frKqEditNumTbrPntSize"));
  frKqEditNumTbrPntSize->SetCaption(sTranslateF(QStringLiteral("Punktgröße")));
  frKqEditNumTbrPntSize->setMinimumWidth(120);
  frKqEditNumTbrPntSize->setMaximumWidth(240);
  frKqEditNumTbrPntSize->setFixedHeight(24);
  xLayLaz->addWidget(frKqEditNumTbrPntSize);
  auto* pnlAlpha = new QWidget(tshLaz);
  QHBoxLayout* xLayAlpha = xRowF(pnlAlpha);
  btnColorExtended = new QPushButton(QStringLiteral("+++"), pnlAlpha);
  btnColorExtended->setObjectName(QStringLiteral("btnColorExtended"));
  btnColorExtended->setToolTip(sTranslateF(QStringLiteral("Erweitert")));
  // At least 40 pixels, more where the font makes the text plus 12 pixels wider than that.
  btnColorExtended->setFixedWidth(std::max(40, btnColorExtended->fontMetrics().horizontalAdvance(btnColorExtended->text()) + 12));
  connect(btnColorExtended, &QPushButton::clicked, this, [this] { GuardedP([this] { btnColorExtendedClick(); }); });
  cbxAlpha = xCheckF(pnlAlpha, QStringLiteral("cbxAlpha"), QStringLiteral("Alpha"),
                     QStringLiteral("Darstellung mit Transparenz"));
  cbxShine = xCheckF(pnlAlpha, QStringLiteral("cbxShine"), QStringLiteral("Shine"), QString());
  cbxShine->setChecked(true);
  cbxShine->hide();
  xLayAlpha->addWidget(btnColorExtended);
  xLayAlpha->addWidget(cbxAlpha);
  xLayAlpha->addWidget(cbxShine);
  xLayAlpha->addStretch(1);
  xLayLaz->addWidget(pnlAlpha);
  frKqEditColorPt = xKqCreateF<TfrKqEditColorPopup>(tshLaz);
  frKqEditColorPt->setObjectName(QStringLiteral("frKqEditColorPt"));
  frKqEditColorPt->SetCaption(sTranslateF(QStringLiteral("Farbe:")));
  frKqEditColorPt->setFixedHeight(22);
  frKqEditColorPt->setEnabled(false);
  xLayLaz->addWidget(frKqEditColorPt);
  xLayLaz->addStretch(1);

  // Rasters.
  auto* xLayBmp = new QVBoxLayout(tshBmp);
  xLayBmp->setContentsMargins(2, 2, 2, 2);
  frRasterSize = xKqCreateF<TfrKqEditNum>(tshBmp);
  frRasterSize->setObjectName(QStringLiteral("frRasterSize"));
  frRasterSize->SetCaption(sTranslateF(QStringLiteral("Rastergröße")));
  frRasterSize->setFixedHeight(22);
  xLayBmp->addWidget(frRasterSize);
  xLayBmp->addStretch(1);

  // Shapefiles.
  auto* xLayShp = new QVBoxLayout(tshShp);
  xLayShp->setContentsMargins(2, 2, 2, 2);
  xLayShp->setSpacing(1);
  auto* pnlShpDraw = new QWidget(tshShp);
  QHBoxLayout* xLayDraw = xRowF(pnlShpDraw);
  rbtShpLine = xRadioF(pnlShpDraw, xLayDraw, QStringLiteral("rbtShpLine"), QStringLiteral("Linie"));
  rbtShpArea = xRadioF(pnlShpDraw, xLayDraw, QStringLiteral("rbtShpArea"), QStringLiteral("Fläche"));
  rbtShpWall = xRadioF(pnlShpDraw, xLayDraw, QStringLiteral("rbtShpWall"), QStringLiteral("Wand"));
  rbtShpLine->setChecked(true);
  xLayDraw->addStretch(1);
  xLayShp->addWidget(pnlShpDraw);
  frKqEditColorShp = xKqCreateF<TfrKqEditColorPopup>(tshShp);
  frKqEditColorShp->setObjectName(QStringLiteral("frKqEditColorShp"));
  frKqEditColorShp->SetCaption(sTranslateF(QStringLiteral("Farbe:")));
  frKqEditColorShp->SetCaptionHide(true);
  frKqEditColorShp->setFixedHeight(22);
  xLayShp->addWidget(frKqEditColorShp);
  frKqEditNumShpSize = xKqCreateF<TfrKqEditNumTbr>(tshShp);
  frKqEditNumShpSize->setObjectName(QStringLiteral("frKqEditNumShpSize"));
  frKqEditNumShpSize->SetCaption(sTranslateF(QStringLiteral("Größe")));
  frKqEditNumShpSize->setMaximumWidth(433);
  // This takes the point size row's minimum of 120 set above, so that row has to be built first.
  RowLeastWidthP(frKqEditNumShpSize, frKqEditNumTbrPntSize->minimumWidth());  // its edit panel takes two thirds
  frKqEditNumShpSize->setFixedHeight(24);
  xLayShp->addWidget(frKqEditNumShpSize);
  cbxShpFlat = xCheckF(tshShp, QStringLiteral("cbxShpFlat"), QStringLiteral("flach"), QString());
  xLayShp->addWidget(cbxShpFlat);
  xLayShp->addStretch(1);

  // Every appearance setting goes to the layers taking part.
  for (QCheckBox* x : {cbxAlpha, cbxShine, cbxShpFlat})
    connect(x, &QCheckBox::clicked, this, [this] { ChangeForwardP(); });
  for (QRadioButton* x : {rbtShpLine, rbtShpArea, rbtShpWall})
    connect(x, &QRadioButton::clicked, this, [this] { ChangeForwardP(); });
  connect(cbxMultipleFiles, &QCheckBox::clicked, this, [this] { GuardedP([this] { cbxMultipleFilesClick(); }); });
  // The box itself holds the state; the view is only told that it changed.
  connect(cbxFileSync, &QCheckBox::clicked, this, [this] { xView->SyncChangedP(); });
  connect(cbxViewStore, &QCheckBox::clicked, this, [this] {
    ViewStoreShowP(cbxViewStore->isChecked());
    xView->ProjChangedNotifyP();  // the project keeps whether its views are shown
  });
  connect(xlbxFiles, &QListWidget::itemClicked, this, [this] { GuardedP([this] { ListClickP(); }); });
  // The menu opens at the position given in viewport coordinates, so the viewport has to do the
  // mapping to the screen.
  connect(xlbxFiles, &QListWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { ppmFile->popup(xlbxFiles->viewport()->mapToGlobal(p)); });
}

TfrLasGL3dProp::~TfrLasGL3dProp() {
  // The view's stored views went before its panels.
  delete xPopupViewStore;  // its list holds this panel's views
  for (auto& x : axLasColorizerDefault) x.reset();
  // The colouring window is a child of this panel and its list frame points back to it. Deleting
  // it here takes it down before this class's members are gone; left to Qt, it would go later, in
  // the base class destructor.
  delete xFmColorEx;
}

// Sets start values first and attaches the change handlers afterwards, for the colours as well as
// for the numbers, so that setting up the panel cannot send its defaults to the layers. It also
// connects the stored views of the view to the popup list here.
void TfrLasGL3dProp::InitP() {
  TfrKq::InitP();
  LogP(QStringLiteral("  las 3d prop init"), ltDebug);
  // The page is chosen by the kind of the selected layer in ColorToGuiP, so the user needs no
  // tabs.
  TabsHideAllP(pc);
  pnlViewMulti->hide();
  pnlViewStore->hide();
  auto xForward = [this](QObject*) { ChangeForwardP(); };
  for (TfrKqEditColorPopup* x : {frKqEditColorPt, frKqEditColorShp}) {
    x->setEnabled(true);
    x->SetValueColor32(0xFFFF0000);
    x->OnChange = xForward;
    x->SetWidthCaptionPerCent(66);
    // The least width depends on the caption's share, so it is worked out after the share is set.
    RowLeastWidthP(x, iColorRowLeastF(x));
  }
  frKqEditColorPt->hide();
  frKqEditColorBgnd->SetValueColor32(0xFF000000);
  frKqEditColorBgnd->OnChange = [this](QObject*) {
    if (!xView || !xView->view) return;
    QColor c = xQColorOfF(frKqEditColorBgnd->ValueColor32());
    // The background is handed on with half opacity whatever alpha the chosen colour had.
    c.setAlphaF(0.5f);
    xView->view->BackgroundColorSetP(c);
  };
  // One row per number edit: the frame, its range, its start value and the caption's share of the
  // width. All three hold whole numbers and step by 1.
  struct TNum {
    TfrKqEditNum* x;
    double dMin, dMax, dValue;
    int iCaptionPerCent;
  } const axNum[] = {{frKqEditNumTbrPntSize, 1, 16, 1, 60}, {frRasterSize, 1, 500, 5, 70}, {frKqEditNumShpSize, 1, 160, 3, 50}};
  for (const TNum& n : axNum) {
    n.x->SetStepManual(true);
    n.x->MinMaxSetP(n.dMin, n.dMax, 0);
    n.x->SetDecimals(0);
    n.x->SetStep(1);
    n.x->SetValueNum(n.dValue);
    n.x->OnChangeNum = [this](QObject*, double&) { ChangeForwardP(); };
    n.x->SetWidthCaptionPerCent(n.iCaptionPerCent);
  }
  // Runs after the range and decimals are set for the raster size.
  frRasterSize->EditWidthAutoP();
  // Captions and boxes of the edit frames keep their own palettes: light texts on the dark panel.
  for (QWidget* x : findChildren<QWidget*>())
    if (qobject_cast<QLabel*>(x) || qobject_cast<QCheckBox*>(x) || qobject_cast<QRadioButton*>(x)) {
      QPalette xPal = x->palette();
      xPal.setColor(QPalette::Active, QPalette::WindowText, palette().color(QPalette::WindowText));
      xPal.setColor(QPalette::Inactive, QPalette::WindowText, palette().color(QPalette::WindowText));
      x->setPalette(xPal);
    }
  if (xView && xView->xListViewStore) {
    // The view owns the store, while the panel owns the list of names. These callbacks carry each
    // addition, removal or replacement of names into the popup list and the active name into the
    // edit.
    TListViewStore& s = *xView->xListViewStore;
    s.OnAdded = [this](const QString& sName) { ViewStoreAddP(sName); };
    s.OnRemoved = [this](const QString& sName) { ViewStoreRemoveP(sName); };
    s.OnNamesSet = [this](const QStringList& asNames) { xViewStoreHistF(true)->ValuesSetP(asNames); };
    s.OnNameShow = [this](const QString& sName) { edViewName->setText(sName); };
    // Asked by the store when a view is added, so the answer follows the box at that moment.
    s.fApplyOnAddF = [this] { return cbxViewStore->isChecked(); };
  }
}

void TfrLasGL3dProp::InitTimerP() {
  ColorMapSourceSetP();
}

void TfrLasGL3dProp::ColorMapSourceSetP() {
  // Runs once. A second pass would reset the default colourizers and lose what had been set in
  // them since.
  if (fColorMapSource) return;
  fColorMapSource = true;
  // Named colour maps come from the colour-map frame.
  const TOnColorMapByName xOnMap = [](TLasColorizerItem*, const QString& sName, TColorMap32List*& xLcm) {
    xLcm = TfrLasColorMap::xInstF()->xCmlByNameF(sName);
  };
  // Reset with the provider in place: each item takes the map named after its mode
  // (made before, they only had the built-in default).
  for (int e = 0; e < iLasViewColorModeCount; ++e) {
    TLasColorizer& x = *axLasColorizerDefault[size_t(e)];
    x.OnColorMapByName = xOnMap;
    x.ResetP(TLasViewColorMode(e));
  }
  // Stored views look up their maps by name too, so they get the same provider as the default
  // colourizers.
  if (xView && xView->xListViewStore) xView->xListViewStore->OnColorMapByName = xOnMap;
}

// ---------------------------------------------------------------- stored views

TfrKqHist* TfrLasGL3dProp::xViewStoreHistF(bool fPrepare) {
  // The names are no settings: not registered, not kept in the INI file.
  const bool fNoConf = fHistNoConf;
  // Both values live outside this method and are read while a history popup is made. They are
  // saved here and put back on the normal path and on an exception, because otherwise later
  // history lists would also be made without settings and under the name "View".
  const QString sAddon = sHistConfAddon;
  fHistNoConf = true;
  sHistConfAddon = QStringLiteral("View");
  TfrKqHist* fr = nullptr;
  try {
    TfrKqPopup::fPopupF<TfrKqPopup, TfrKqHist>(
        edViewName,
        [&](TfrKqPopup* x) {
          fr = qobject_cast<TfrKqHist*>(x->FrEdit());
          // The look is set only when the popup differs from the one remembered, so further calls
          // leave a size or palette already given alone.
          if (x != xPopupViewStore) {
            x->SetSizeAble(true);
            x->setMinimumSize(120, 50);
            QPalette xPal = x->palette();
            xPal.setColor(QPalette::Window, palette().color(QPalette::Dark));
            x->setPalette(xPal);
            fr->pnlSettings->hide();
            xPopupViewStore = x;
          }
          // Attached on every call, whether the popup is new or not. Choosing a name opens that
          // stored view, and an EAbort from it ends silently.
          fr->OnSelectValue = [this](QObject*, const QString& sName) {
            GuardedP([&] { xView->xListViewStore->SetP(sName, true); });
          };
        },
        [this](TfrKqPopup*) { xFrViewStore = nullptr; }, fPrepare, QStringLiteral("View"));
  } catch (...) {
    fHistNoConf = fNoConf;
    sHistConfAddon = sAddon;
    throw;
  }
  fHistNoConf = fNoConf;
  sHistConfAddon = sAddon;
  // Set after the call, once the frame has been taken from the popup inside the callback.
  xFrViewStore = fr;
  return fr;
}

void TfrLasGL3dProp::ViewStoreAddP(const QString& sName) {
  xViewStoreHistF(true)->AddP(sName);
}

void TfrLasGL3dProp::ViewStoreRemoveP(const QString& sName) {
  xViewStoreHistF(true)->DeleteP(sName, true);
}

// "Ansichten": the stored views' panel shown (in the expert mode, where the box is).
void TfrLasGL3dProp::ViewStoreShowP(bool f) {
  // Keeps the wish apart from what can be shown: in the simple mode the box is unchecked and the
  // row hidden, but the flag stays, and UserModeChangeP passes it in again to bring both back.
  fViewStoreShown = f;
  // isHidden tells whether the layer panel itself was hidden, not whether it is on screen, so the
  // answer also holds before the window is shown.
  cbxViewStore->setChecked(f && !pnlLayer->isHidden());
  pnlViewStore->setVisible(cbxViewStore->isChecked());
  ResizeP();
}

void TfrLasGL3dProp::UserModeChangeP(TLasUserMode eLum, bool fExpert) {
  // the active stored view is held as the expert mode left it and comes back whole
  if (eLum == lumSimple) xView->SimpleShowP();
  // The layer panel changes first because ViewStoreShowP below reads its state to decide on the
  // box and the row.
  pnlLayer->setVisible(fExpert);
  pnlLazTop->setVisible(fExpert);
  tbrColorMode->setVisible(fExpert);
  ViewStoreShowP(fViewStoreShown);
  // The stored view comes back last, when the expert controls are already in place.
  if (fExpert) xView->ExpertShowP();
}

// ---------------------------------------------------------------- changes

void TfrLasGL3dProp::ChangeForwardP(bool fMapReset) {
  // While ColorToGuiP fills the controls, their change handlers end up here and must not write
  // half-filled values back to the layers.
  if (fChanging || !xView || !xView->xListLasViewFile) return;
  GuardedP([&] { xView->xListLasViewFile->PropChangeAllP(this, fMapReset); });
}

void TfrLasGL3dProp::ModeButtonClickP(TLasViewColorMode e) {
  if (fChanging) return;
  // The panel's mode is set before the layers are told, so a ColorToGuiP that follows from the
  // change finds the new mode, also with the lock on.
  eLvcm = e;
  GuardedP([&] { xView->xListLasViewFile->LasViewColorModePropSetP(e); });
}

void TfrLasGL3dProp::ModeButtonCheckP(TLasViewColorMode e) {
  // Only shows the mode: setChecked raises no clicked signal, so nothing reaches the layers. Use
  // ColorModeSetP to show and apply it.
  if (QRadioButton* r = arbtMode[e]) r->setChecked(true);
}

void TfrLasGL3dProp::ColorMapButtonPlaceP() {
  QRadioButton* r = arbtMode[eLvcm];
  // A hidden map button needs no place. ResizeP calls this again on each size change, when the
  // radio buttons may have moved.
  if (!btnColorMap->isVisible() || !r) return;
  btnColorMap->move(tshLaz->width() - btnColorMap->width() - 2, r->y() - 1);
  btnColorMap->raise();
  btnColorMap->update();
  // The map button wanders from row to row, so the tab order has to follow it to the checked mode.
  setTabOrder(r, btnColorMap);
}

void TfrLasGL3dProp::ColorToGuiP(TLasViewFile* x, bool fUpdatePropList) {
  if (!x) return;
  // The former value is kept rather than assumed false, because this can be called while a change
  // is already running. That outer change must still find the flag set when this call returns,
  // also after an exception.
  const bool fWasChanging = fChanging;
  fChanging = true;
  try {
    auto* l = dynamic_cast<TLasViewFileLas*>(x);
    // a layer without a colourizer (raster, shapefile): the colouring window shows none
    if (!l && fUpdatePropList && frLasColorPropList) frLasColorPropList->DataToGuiP(nullptr);
    if (l) {
      pc->setCurrentWidget(tshLaz);
      // "RGB Wert" is offered only for a file whose points carry colours.
      const bool fRgb = fFormatHasRgbF(l->xVkdF().xHeader.point_data_format);
      rbtColorByRgb->setEnabled(fRgb);
      TLasColorizer* c = l->xLcF();
      // In a nested call the controls are the source of the change, so the colourizer is not read
      // back over them. Page, RGB button and list row are still brought up to date.
      if (!fWasChanging && c && c->iCountF() > 0) {
        TLasColorizerItem& xBase = c->xLciBaseF();
        frKqEditNumTbrPntSize->SetValueNum(c->bPntSize);
        cbxAlpha->setChecked(c->fAlpha);
        cbxShine->setChecked(c->fShine);
        frKqEditColorPt->SetValueColor32(xBase.xC32Const);
        // With the lock on, the layer is given the panel's mode, except RGB for a file without
        // colours: a layer of point format 1 then keeps its own mode and the panel switches to
        // that one. Without the lock the panel always follows the layer.
        if (acColorModeLock->isChecked() && (fRgb || eLvcm != lcRgb)) {
          // Reset only on a real difference, since a reset would discard the settings the base
          // item already has for this mode.
          if (xBase.eLvcm != eLvcm) xBase.ResetP(eLvcm);
        } else {
          eLvcm = xBase.eLvcm;
          ModeButtonCheckP(eLvcm);
        }
        // The constant mode is set by a colour, the mapped modes by a colour map, so at most one
        // of the two controls is shown.
        frKqEditColorPt->setVisible(eLvcm == lcConstant);
        btnColorMap->setVisible(fModeHasMapF(eLvcm));
        // Needs the final mode and the button's visibility, both settled just above.
        ColorMapButtonPlaceP();
        if (fUpdatePropList && frLasColorPropList) frLasColorPropList->DataToGuiP(c);
      }
    } else if (auto* b = dynamic_cast<TLasViewFileBmp*>(x)) {
      pc->setCurrentWidget(tshBmp);
      frRasterSize->SetValueNum(b->RasterSize());
    } else if (auto* s = dynamic_cast<TLasViewFileShp*>(x)) {
      pc->setCurrentWidget(tshShp);
      QRadioButton* const arbt[] = {rbtShpLine, rbtShpArea, rbtShpWall};
      // The shape's draw mode is used as the index, so the order line, area, wall must match the
      // values of that enumeration.
      arbt[s->eLasShpDraw]->setChecked(true);
      cbxShpFlat->setChecked(s->fFlat);
      frKqEditColorShp->SetValueColor32(s->xColor32);
      frKqEditNumShpSize->SetValueNum(s->iShpSize);
    }
    // Moves the highlight without a click signal, so ListClickP does not run and select the layer
    // again.
    if (const int i = iRowOfF(x); i >= 0) xlbxFiles->setCurrentRow(i);
    xlbxFiles->viewport()->update();
  } catch (...) {
    fChanging = fWasChanging;
    throw;
  }
  fChanging = fWasChanging;
}

void TfrLasGL3dProp::ColorizerFreeP(const TLasColorizer* x) {
  // The colouring window keeps a plain pointer to the colourizer it shows. This has to be called
  // before a colourizer is freed; the window is emptied only if it shows that very one.
  if (x && frLasColorPropList && frLasColorPropList->xLc == x) frLasColorPropList->DataToGuiP(nullptr);
}

void TfrLasGL3dProp::GuiToColorP(TLasViewFile* x) {
  if (auto* l = dynamic_cast<TLasViewFileLas*>(x); l && l->xLcF() && l->xLcF()->iCountF() > 0) {
    TLasColorizer* c = l->xLcF();
    // Held within 1 .. 255 before the cast to a byte, which would otherwise wrap: 256 would become
    // 0.
    c->bPntSize = uint8_t(std::clamp(frKqEditNumTbrPntSize->ValueInt(), 1, 255));
    c->fAlpha = cbxAlpha->isChecked();
    c->fShine = cbxShine->isChecked();
    c->xLciBaseF().xC32Const = frKqEditColorPt->ValueColor32();
    // Items carry their own transparency flag, so the box is copied into each of them, not only
    // into the colourizer.
    for (int i = 0; i < c->iCountF(); ++i) (*c)[i].fAlpha = c->fAlpha;
  }
  xlbxFiles->viewport()->update();
}

void TfrLasGL3dProp::DataLoadAllStateP(bool fPreview) {
  try {
    // A preview: black on salmon; all points: the normal look.
    QPalette p = btnDataLoadAll->palette();
    p.setColor(QPalette::ButtonText, fPreview ? QColor(Qt::black) : palette().color(QPalette::WindowText));
    btnDataLoadAll->setPalette(p);
    btnDataLoadAll->SetColor(fPreview ? QColor(250, 128, 114) : palette().color(QPalette::Window));
  } catch (const std::exception& e) {
    LogP(QStringLiteral("DataLoadAllState: ") + QString::fromUtf8(e.what()), ltWarning);
  }
}

void TfrLasGL3dProp::MultipleFilesSetP(bool f) {
  // Called to show a state set elsewhere; with the signals blocked no listener takes it for a
  // click by the user.
  const QSignalBlocker xBlock(cbxMultipleFiles);
  cbxMultipleFiles->setChecked(f);
}

void TfrLasGL3dProp::cbxMultipleFilesClick() {
  // The question comes only when more than one layer is listed, as with one nothing would be lost.
  // After a No the box is checked again, and the rest of the method then runs with the old state.
  if (!cbxMultipleFiles->isChecked() && xlbxFiles->count() > 1 &&
      !fAskF(sTranslateF(QStringLiteral("\"Mehrere Dateien\" Ansicht beenden?")), &ILasViewHost::fAskMultiFileOffF,
             &ILasViewHost::AskMultiFileOffSetP))
    cbxMultipleFiles->setChecked(true);
  // Must be worked out before SetMultiple, which changes the very state compared here.
  const bool fLeaving = xView->xListLasViewFile->Multiple() && !cbxMultipleFiles->isChecked();
  xView->xListLasViewFile->SetMultiple(cbxMultipleFiles->isChecked());
  // "Mehrere" turned Sync off: the one layer kept follows the file list again, which selects it first
  if (fLeaving && !cbxFileSync->isChecked()) {
    // The kept layer's file is selected in the host's list before the sync is switched on. In the
    // other order the sync would see the file that was selected there before and show that one
    // instead.
    if (TLasViewFile* x = xView->xListLasViewFile->LvfSelected()) xLasViewHostF().fFileSelectF(x->xFileData.sFnFull);
    cbxFileSync->setChecked(true);
    xView->SyncChangedP();
  } else if (fLeaving) {
    // Sync on: the file list's file is the one to show, also while it is still being read
    xView->SyncChangedP();
  }
}

// ---------------------------------------------------------------- colour modes

void TfrLasGL3dProp::rbtColorModeKeyPress(int iKey) {
  if (iKey == Qt::Key_C) ColorModeToggleP();
}

// Steps to the next mode of the cycle and wraps at the end: from the constant colour at index 8 it
// goes to (8 + 1) % 9 = 0, RGB. If RGB is disabled because the file has no colours, the next stop
// is classification at index 1.
void TfrLasGL3dProp::ColorModeToggleP() {
  constexpr int n = int(std::size(aeCycle));
  int iNext = 0;  // none of the cycle checked: RGB
  for (int i = 0; i < n; ++i)
    if (arbtMode[aeCycle[i]]->isChecked()) {
      iNext = (i + 1) % n;
      break;
    }
  // Disabled buttons are passed over (point source without data, RGB without colours).
  for (int k = 0; k < n && !arbtMode[aeCycle[iNext]]->isEnabled(); ++k) iNext = (iNext + 1) % n;
  // click raises the clicked signal, so the mode is checked, stored and sent to the layers exactly
  // as with the mouse. On a disabled button it does nothing.
  arbtMode[aeCycle[iNext]]->click();
}

void TfrLasGL3dProp::ColorModeSetP(TLasViewColorMode e) {
  // Checking the button raises no clicked signal, so the handler is called by hand after it.
  ModeButtonCheckP(e);
  ModeButtonClickP(e);
}

void TfrLasGL3dProp::AlphaBoxSetP(bool f) {
  cbxAlpha->setChecked(f);
  // Setting the box from code does not raise clicked either, so the change is sent on here.
  ChangeForwardP();
}

void TfrLasGL3dProp::ColorChangeApplyP(const std::function<void(TLasColorizer&)>&) {
  // Each layer taking part reads the list frame itself (the list frame is the sender).
  if (!xView || !xView->xListLasViewFile) return;
  GuardedP([&] { xView->xListLasViewFile->PropChangeAllP(frLasColorPropList, false); });
}

// Makes the colouring window on first use and keeps it; later calls return at once. Until then
// frLasColorPropList must be tested before use, as the other methods do.
void TfrLasGL3dProp::ColorExMakeP() {
  if (xFmColorEx) return;
  xFmColorEx = new QMainWindow(this, Qt::Tool);
  xFmColorEx->setObjectName(QStringLiteral("fmColorEx"));
  xFmColorEx->setWindowTitle(QStringLiteral("Einfärbung"));  // German source, translated below
  xFmColorEx->resize(520, 480);
  frLasColorPropList = xKqCreateF<TfrLasColorPropList>(xFmColorEx);
  frLasColorPropList->setObjectName(QStringLiteral("frLasColorPropList"));
  frLasColorPropList->xFrLasGL3dProp = this;
  xFmColorEx->setCentralWidget(frLasColorPropList);
  // Translation comes before the width is measured, because the translated texts decide how much
  // room the tool bar needs.
  if (xKqLang) xKqLang->TranslateOnInitP(xFmColorEx);
  // wide enough for the whole tool bar and the comparison's line (texts as translated)
  const int iW = std::max({frLasColorPropList->pnlTop->sizeHint().width(),
                           frLasColorPropList->pnlColorRef->sizeHint().width()}) + 8;
  // Held within 520 .. 1000: a widest part of 612 gives 612 + 8 = 620, while one of 400 stays at
  // 520.
  xFmColorEx->resize(std::clamp(iW, 520, 1000), 480);
  TLasViewFileLas* l = nullptr;
  // Filled at once with the selected point cloud, or emptied when the selected layer is of another
  // kind.
  frLasColorPropList->DataToGuiP(xView->xListLasViewFile->fLvfSelectedLasF(l) ? l->xLcF() : nullptr);
}

void TfrLasGL3dProp::btnColorExtendedClick() {
  ColorExMakeP();
  AlignToControlP(xFmColorEx, btnColorExtended, axLeft, ayBottom, true, false, 3, 0, 0, true, true);
  xFmColorEx->show();
  xFmColorEx->raise();
}

void TfrLasGL3dProp::btnColorMapClick() {
  TLasViewFileLas* l = xView->xListLasViewFile->GetLvfSelectedLas();
  // The map editor works directly on the base item, so a colourizer with at least one item is
  // needed.
  if (!l || !l->xLcF() || l->xLcF()->iCountF() == 0) return;
  ColorExMakeP();
  frLasColorPropList->ColorMapClickP(btnColorMap, eLvcm, &l->xLcF()->xLciBaseF(), [this] {
    // Runs when a map is chosen. Passing true tells the layers that the map itself changed, and
    // the button is then repainted with it.
    ChangeForwardP(true);
    btnColorMap->update();
  });
}

// ---------------------------------------------------------------- layer list

TLasViewFile* TfrLasGL3dProp::xLvfOfRowF(int i) const {
  QListWidgetItem* x = xlbxFiles->item(i);
  // A row outside the list has no item and gives null, so callers may pass -1 or the count. The
  // pointer is plain and not owned by the row, so the row must go no later than its layer.
  return x ? static_cast<TLasViewFile*>(x->data(Qt::UserRole).value<void*>()) : nullptr;
}

int TfrLasGL3dProp::iRowOfF(const TLasViewFile* x) const {
  for (int i = 0; i < xlbxFiles->count(); ++i)
    if (xLvfOfRowF(i) == x) return i;
  // -1 also stands for a layer not yet listed; FileSetP uses this to tell an update from a new
  // row.
  return -1;
}

QString TfrLasGL3dProp::sItemTextF(const TLasViewFile* x) const {
  // The text doubles as storage: "10a.laz" is a shown layer a.laz without the property flag. The
  // delegate, fFlagF and FlagSetP all depend on these two leading characters.
  return QString(x->MultiSel() ? u'1' : u'0') + QString(x->PropSel() ? u'1' : u'0') + x->xFileData.sFn;
}

int TfrLasGL3dProp::iColumnWidthF() const {
  // The same scaled 18 pixels as in the delegate's paint; changing one alone would make clicks
  // miss the pictures.
  return iPpiScaleF(xlbxFiles, 18);
}

int TfrLasGL3dProp::iColumnOfF(int x) const {
  // With columns 18 pixels wide, x = 17 is column 0 (shown), x = 20 is column 1 (icon and property
  // flag) and x = 40 is column 2, already in the name.
  return x / iColumnWidthF();
}

void TfrLasGL3dProp::CaptionSetP() {
  const int n = xlbxFiles->count();
  const QString s = sTranslateF(QStringLiteral("Dateien"));
  // The count stands before the word only from two layers on.
  lbFilesT->setText(n > 1 ? QString::number(n) + u' ' + s : s);
}

void TfrLasGL3dProp::FileSetP(TLasViewFile* x) {
  // A layer already listed only gets its text renewed, so calling this again after a change makes
  // no second row.
  if (const int i = iRowOfF(x); i >= 0) {
    xlbxFiles->item(i)->setText(sItemTextF(x));
    return;
  }
  auto* xItem = new QListWidgetItem(sItemTextF(x), xlbxFiles);
  xItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(x)));
  // The highlight stays on the view's selected layer: a new layer gets it
  // when the view selects it (ColorToGuiP).
  if (TLasViewFile* s = xView->xListLasViewFile->LvfSelected(); s && s != x)
    if (const int i = iRowOfF(s); i >= 0) xlbxFiles->setCurrentRow(i);
  CaptionSetP();
}

void TfrLasGL3dProp::FileOrderP(const std::vector<TLasViewFile*>& ax) {
  // The item is remembered, not its row, since taking rows out and putting them back shifts the
  // numbers and can move the current row.
  QListWidgetItem* xCurrent = xlbxFiles->currentItem();
  int iTo = 0;
  for (const TLasViewFile* x : ax) {
    const int i = iRowOfF(x);
    // A layer without a row takes no place. Rows not named in the order end up behind the named
    // ones: A, B, C ordered by C, A becomes C, A, B.
    if (i < 0) continue;
    if (i != iTo) xlbxFiles->insertItem(iTo, xlbxFiles->takeItem(i));
    ++iTo;
  }
  if (xCurrent) xlbxFiles->setCurrentItem(xCurrent);
}

void TfrLasGL3dProp::FileListRemoveP(TLasViewFile* x) {
  // takeItem hands the item over to the caller, so it is deleted here. The layer itself is left
  // alone.
  if (const int i = iRowOfF(x); i >= 0) delete xlbxFiles->takeItem(i);
  CaptionSetP();
}

bool TfrLasGL3dProp::fFlagF(int iRow, int iFlag) const {
  const QListWidgetItem* x = xlbxFiles->item(iRow);
  // Reads the flag from the row's text, not from the layer. A missing row or a text that is too
  // short counts as not set.
  return x && x->text().size() > iFlag && x->text()[iFlag] == u'1';
}

void TfrLasGL3dProp::FlagSetP(int iRow, int iFlag, bool f) {
  QListWidgetItem* xItem = xlbxFiles->item(iRow);
  TLasViewFile* x = xLvfOfRowF(iRow);
  // Only flags 0 (shown) and 1 (property) exist; any other index would overwrite a character of
  // the file name.
  if (!xItem || !x || iFlag < 0 || iFlag > 1) return;
  QString s = xItem->text();
  // Text and layer have to change together: toggling reads the text, while FileSetP builds the
  // text anew from the layer.
  s[iFlag] = f ? u'1' : u'0';
  xItem->setText(s);
  xlbxFiles->viewport()->update();
  if (iFlag == 0)
    x->SetMultiSel(f);
  else
    x->SetPropSel(f);
  xView->ProjChangedNotifyP();
  xView->RefreshViewP();
}

void TfrLasGL3dProp::FlagToggleP(int iRow, int iFlag) {
  FlagSetP(iRow, iFlag, !fFlagF(iRow, iFlag));
}

void TfrLasGL3dProp::ExclusiveP() {
  const int iSel = xlbxFiles->currentRow();
  // Goes by the current row, so that row must be set before the call. Without one, -1 matches no
  // row and all are switched off.
  for (int i = 0; i < xlbxFiles->count(); ++i) FlagSetP(i, 0, i == iSel);
}

void TfrLasGL3dProp::ListClickP() {
  TLasViewFile* x = xLvfOfRowF(xlbxFiles->currentRow());
  if (!x) return;
  // The load button's look belongs to the selected file, so it is renewed here: salmon if only a
  // preview of its points is loaded.
  if (auto* l = dynamic_cast<TLasViewFileLas*>(x); l && l->Lfl()) DataLoadAllStateP(l->Lfl()->fPreview);
  xView->xListLasViewFile->SetLvfSelected(x);
  // Comes after the selection, so the clicked layer stays as the only one shown.
  if (acFileShowExclusive->isChecked()) ExclusiveP();
}

void TfrLasGL3dProp::ListMouseDownP(QPoint xPt) {
  xPtDown = xPt;
}

void TfrLasGL3dProp::ListMouseUpP(QPoint xPt) {
  // Only a release on the very pixel of the press counts as a click, which leaves out drags. In
  // the exclusive mode the flags follow the selection, so a click must not toggle them as well.
  if (xPt != xPtDown || acFileShowExclusive->isChecked()) return;
  const int iCol = iColumnOfF(xPt.x()), iRow = xlbxFiles->currentRow();
  // The list has already handled the press, so the current row is the one clicked. itemAt rules
  // out a release on the empty space below the last row, where the current row stays as it was.
  if (iRow >= 0 && iCol <= 1 && xlbxFiles->itemAt(xPt) == xlbxFiles->item(iRow)) FlagToggleP(iRow, iCol);
}

void TfrLasGL3dProp::ListDblClickP() {
  // The event filter records the double click's position first, so the column is that of this
  // click.
  switch (iColumnOfF(xPtDown.x())) {
    case 0:
      ExclusiveP();
      break;
    case 1:
      btnColorExtended->click();
      break;
    default:
      acFileCenterSet->trigger();
  }
}

void TfrLasGL3dProp::MoveP(int iDelta) {
  const int i = xlbxFiles->currentRow();
  if (i < 0) return;
  // At either end the clamp gives back the same row and the method stops: row 0 moved by -1 stays
  // 0.
  const int j = std::clamp(i + iDelta, 0, xlbxFiles->count() - 1);
  if (j == i) return;
  QListWidgetItem* x = xlbxFiles->takeItem(i);
  xlbxFiles->insertItem(j, x);
  // Taking the item out moved the current row elsewhere, so it is set back to the moved layer.
  xlbxFiles->setCurrentRow(j);
  // the layers take the panel's order: it is the order a project stores
  QStringList asOrder;
  for (int r = 0; r < xlbxFiles->count(); ++r)
    if (const TLasViewFile* l = xLvfOfRowF(r)) asOrder << l->xFileData.sFnFull;
  // The order is passed as full file names, in the order of the rows from top to bottom.
  xView->xListLasViewFile->OrderByP(asOrder);
  ChangeForwardP();
}

void TfrLasGL3dProp::acFileRemoveThisExecute() {
  TLasViewFile* x = xLvfOfRowF(xlbxFiles->currentRow());
  // Without a current row there is nothing to remove, and no question is asked.
  if (!x) return;
  if (!fAskF(sTranslateF(QStringLiteral("Datei aus Ansicht entfernen?")), &ILasViewHost::fAsk3dViewRemoveF,
             &ILasViewHost::Ask3dViewRemoveSetP))
    return;
  delete x;  // leaves the view's list and this one
  xView->RefreshViewP();
}

void TfrLasGL3dProp::acFileRemoveSelExecute() {
  if (xlbxFiles->count() == 0) return;
  const int n = xView->xListLasViewFile->iFileMultiCntF();
  // With fewer than two layers flagged as shown, the command means the current row, which may be a
  // different layer from the flagged one.
  if (n < 2) return acFileRemoveThisExecute();
  if (!fAskF(sFormatSafeF(sTranslateF(QStringLiteral("[%d] Dateien aus Ansicht entfernen?")), {n}),
             &ILasViewHost::fAsk3dViewRemoveF, &ILasViewHost::Ask3dViewRemoveSetP))
    return;
  // Runs from the last row up because deleting a layer takes its row out of the list. Counting
  // upwards would skip the row that moves into the gap.
  for (int i = xlbxFiles->count() - 1; i >= 0; --i)
    if (fFlagF(i, 0)) delete xLvfOfRowF(i);
  xView->RefreshViewP();
}

TLasViewFile* TfrLasGL3dProp::xLvfRefF() const {
  if (!cbxMultipleFiles->isChecked()) return nullptr;
  const int i = xlbxFiles->currentRow();
  // The layer above the current one, or null for the first row and for no current row. With a
  // single layer shown there is nothing to refer to.
  return i > 0 ? xLvfOfRowF(i - 1) : nullptr;
}

TLasViewFile* TfrLasGL3dProp::xLvfNextF(const TLasViewFile* x) const {
  if (!cbxMultipleFiles->isChecked()) return nullptr;
  const int i = iRowOfF(x);
  // A layer that is not listed gives null. So does the last one, because the row after it has no
  // item.
  return i < 0 ? nullptr : xLvfOfRowF(i + 1);
}

bool TfrLasGL3dProp::eventFilter(QObject* xObj, QEvent* e) {
  // Press and release are only observed here and still go on to the list, which needs them to set
  // the current row and report clicks.
  if (xObj == xlbxFiles->viewport()) {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        ListMouseDownP(static_cast<QMouseEvent*>(e)->position().toPoint());
        break;
      case QEvent::MouseButtonRelease:
        ListMouseUpP(static_cast<QMouseEvent*>(e)->position().toPoint());
        break;
      case QEvent::MouseButtonDblClick:
        // Qt sends the double click in place of a second press, so the position has to be recorded
        // here too.
        ListMouseDownP(static_cast<QMouseEvent*>(e)->position().toPoint());
        GuardedP([this] { ListDblClickP(); });
        // The event ends here, so the list does not act on the double click itself.
        return true;
      default:
        break;
    }
  } else if (xObj == edViewName && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    // The keypad modifier is ignored because Qt can set it for the ordinary arrow keys, as on
    // macOS. With any other modifier the key keeps its usual meaning in the edit.
    const Qt::KeyboardModifiers eMods = k->modifiers() & ~Qt::KeypadModifier;
    if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && eMods == Qt::NoModifier) {
      GuardedP([&] { xView->xListViewStore->StepP(k->key() == Qt::Key_Up); });
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      const QString s = edViewName->text().trimmed();
      // Only a name already in the list opens a view; return on an unknown or empty name does
      // nothing, and a new view is made with the add action.
      if (!s.isEmpty() && xViewStoreHistF(true)->iIndexOfF(s) >= 0)
        GuardedP([&] { xView->xListViewStore->SetP(s, true); });
      return true;
    }
  } else if (e->type() == QEvent::KeyPress) {
    const int iKey = static_cast<QKeyEvent*>(e)->key();
    if (xObj == xlbxFiles && iKey == Qt::Key_Space) {
      if (xlbxFiles->currentRow() >= 0) FlagToggleP(xlbxFiles->currentRow(), 0);
      // Space is used up even without a current row, so the list's own handling of the key does
      // not run as well.
      return true;
    }
    // The table of mode buttons serves as the test whether the key came from one of them. Space
    // and C pressed elsewhere go on to the base class.
    if (iKey == Qt::Key_C && std::find(arbtMode.begin(), arbtMode.end(), xObj) != arbtMode.end()) {
      ColorModeToggleP();
      return true;
    }
  }
  return TfrKq::eventFilter(xObj, e);
}

// ---------------------------------------------------------------- size

void TfrLasGL3dProp::ResizeP() {
  // The tool bar stands at the right edge of its panel, but its left stays within 60 .. 120.
  tbrFiles->move(std::clamp(pnlViewMulti->width() - tbrFiles->width(), 60, 120), 0);
  // isVisibleTo asks whether a part would be seen once this panel is, so the height is also right
  // before the first show. Hidden parts take no height.
  const int h = height() - (pnlLayer->isVisibleTo(this) ? pnlLayer->height() : 0) -
                (pnlViewStore->isVisibleTo(this) ? pnlViewStore->height() : 0) - 80;
  // never lower than the shown page's controls, which would cut the last rows
  QWidget* xPage = pc->currentWidget();
  const int iPage = xPage && xPage->layout() ? xPage->layout()->minimumSize().height() : 0;
  // The page normally gets 200 .. 280 pixels. A page needing 250 raises the lower bound to 250,
  // and one needing 300 raises both to 300, which keeps the lower bound from passing the upper
  // one.
  pc->setFixedHeight(std::clamp(h, std::max(200, iPage), std::max(280, iPage)));
  // the background's caption takes the share of the line that holds it whole
  const int iBgnd = frKqEditColorBgnd->lbValue->fontMetrics().horizontalAdvance(frKqEditColorBgnd->Caption()) + 4;
  // With a caption of 80 pixels and a panel 208 wide this is 8000 / 200 + 1 = 41 percent. The
  // added 1 makes up for the division rounding down, and the result stays within 33 .. 60.
  frKqEditColorBgnd->SetWidthCaptionPerCent(std::clamp(iBgnd * 100 / std::max(1, width() - 8) + 1, 33, 60));
  // the point size's slider goes below where the line cannot hold its caption whole
  // (the edit's part of the line: its caption share, or the caption with the
  // picture, the value and the arrows, whichever is wider; the slider gets a third)
  TfrKqEditNumTbrPntSize* xPs = frKqEditNumTbrPntSize;
  const int iCaption = xPs->lbValue->fontMetrics().horizontalAdvance(xPs->Caption()) + 4;
  // What the line needs beside the caption: the layout's least width without the part that the
  // caption label claims in it.
  const int iOthers = xPs->pnlEdit->layout()->minimumSize().width() - xPs->lbValue->minimumWidth();
  const int iEdit = std::max(iCaption * 100 / std::max(1, xPs->WidthCaptionPerCent()), iCaption + iOthers);
  // The edit has two thirds of the line, so the line must be half as wide again. A caption of 70
  // at 60 percent needs 116, with 60 for the rest 130, so the limit is 130 * 3 / 2 + 1 = 196.
  xPs->SetAlignBottomWidth(iEdit * 3 / 2 + 1);
  ColorMapButtonPlaceP();
}

void TfrLasGL3dProp::resizeEvent(QResizeEvent* e) {
  TfrKq::resizeEvent(e);
  // Runs after the base class has handled the event, since the method works from the panel's new
  // width and height.
  ResizeP();
}
